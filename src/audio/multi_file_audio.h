#pragma once
// The multi-file audio stage: the chosen tracks (or all of them) copied out
// of a container with ffmpeg, then every loose audio file of the work folder
// converted with the settings of audio track 1 into audio1, audio2, ...
#include <string>

namespace tolvana {

// The whole stage, on the job thread. Afterwards audio1SizeBytes has gained
// the sizes of the "audio*" files of the work folder, and audioOutput1 and
// audioOutput2 name the first and second result ("" for none).
// With "All Audio Tracks" of the user's own script as the source, the
// script's own sound is copied out and converted too; a track that is the
// source's own file name (a source listed as its own only track) is its
// first audio stream, copied out. With no track chosen in either list no
// file is converted.
void ConvertExtractedAudioFiles();

// The audio streams of the script source that this job's stage took: what
// the movie must hold besides the listed tracks. 0 until the stage ran, and
// again after ClearScriptSound at the start of every job.
int ScriptSoundStreams();
void ClearScriptSound();

// Encodes one loose file (its name in the work folder) into result number
// `fileNumber`, through the audio script the stage has opened for it.
void EncodeNumberedAudioFile(const std::string& audioFileName, int fileNumber);

}  // namespace tolvana
