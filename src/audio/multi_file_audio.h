#pragma once
// The multi-file audio stage: the chosen tracks (or all of them) copied out
// of a container with ffmpeg, then every loose audio file of the work folder
// converted with the settings of audio track 1 into audio1, audio2, ...
#include <string>

namespace tolvana {

// The whole stage, on the job thread. Afterwards audio1SizeBytes has gained
// the sizes of the "audio*" files of the work folder, and audioOutput1 and
// audioOutput2 name the first and second result ("" for none).
void ConvertExtractedAudioFiles();

// Encodes one loose file (its name in the work folder) into result number
// `fileNumber`, through the audio script the stage has opened for it.
void EncodeNumberedAudioFile(const std::string& audioFileName, int fileNumber);

}  // namespace tolvana
