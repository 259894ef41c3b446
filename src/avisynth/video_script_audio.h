#pragma once
// The sound of a video script, for the encoders that read picture and sound
// from one script (the WMV encoder): lines that assign the clip `audio`
// from the converted audio files of the work folder, or from the source
// through DirectShow, with the delay of the file name, normalisation,
// resampling, tempo and pitch of track 1.
namespace tolvana {

// Writes the audio lines into the video script being written; the caller
// dubs `audio` in. Sets audioDelayMs1 from each audio file's name.
void WriteAudioScriptLines();

}  // namespace tolvana
