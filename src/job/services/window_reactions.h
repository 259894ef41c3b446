#pragma once
// Reactions of the window that the source analysis starts when a source is
// chosen. The window defines them (app/container_codec_choice.cpp,
// app/source_output_selection.cpp); they are declared here, below the job's
// rooms, so that the analysis reaches them without reaching up into the window.
namespace tolvana {

// Rebuilds GadgetEncoder, GadgetAudioCodec1 and GadgetAudioCodec2 for the
// container shown, then refreshes the audio choices of both tracks.
void UpdateForContainer();
// The external audio requester.
void ChooseExternalAudioFiles();

}  // namespace tolvana
