#pragma once
// The texts of the multi-file audio stage: which loose files it converts,
// the source line of each, the encoder line of a numbered result and the
// lines of its batch. Pure text; multi_file_audio.cpp writes and runs them.
#include <string>
#include <vector>

namespace tolvana {

// True for the extensions of the loose audio files the stage converts
// (exact case: "ac3", "mpa", "mp2", "dts", "wav", "lpcm", "pcm", "flac",
// "mp3", "ogg", "aac", "wma").
bool IsLooseAudioExtension(const std::string& extension);

// The loose files in the order they are converted, so that the results
// audio1 and audio2 (the movie's first and second track) are the tracks
// chosen first and second: the file of audio track 1's choice, then that of
// track 2's, then the others in the folder's order. A choice's file is the
// one named by the choice itself (a demuxer's file the analysis listed), or
// the one holding its PID (a transport stream's track demuxed by ProjectX).
std::vector<std::string> LooseFilesInChosenOrder(const std::vector<std::string>& names, const std::string& choice1,
                                                 const std::string& choice2);

// The source line of a loose file by its extension, with the path as written.
std::string LooseFileSourceLine(const std::string& extension, const std::string& path);

// The Soundout line that encodes into audio{n} with Lame (by mp3Mode), Ogg
// Vorbis, Nero AAC (quality mode) or AC3; "" for any other codec.
std::string NumberedEncoderLine(const std::string& codec, const std::string& value, const std::string& mp3Mode,
                                int number, const std::string& toolsDir);

// The log line of that encode of `workDir + fileName`; "" for a codec that logs none.
std::string NumberedEncoderLogLine(const std::string& codec, const std::string& workDir, const std::string& fileName,
                                   const std::string& value);

// The batch line that plays the script with VirtualDubMod.
std::string ScriptPlayerBatchLine(const std::string& matroskaDir, const std::string& workDir,
                                  const std::string& scriptName);

// The Coding Technologies AAC encode of a loose file: ffmpeg reads it and
// feeds enc_aacPlus, which writes {work}audio{n}.aac. "" for a channel mode
// other than "Original", "Stereo", "DPL", "DPL II" and "Mono".
std::string NumberedCctEncodeLine(const std::string& beSweetDir, const std::string& toolsDir,
                                  const std::string& workDir, const std::string& fileName, int number,
                                  const std::string& value, const std::string& channelMode);

// The name of the result the codec leaves for file number n: audio{n}.mp3,
// .ogg, .mp4 or .ac3; audio{n} + the file's own extension for "Copy Original"
// and "WMV"; "" for a codec that leaves none.
std::string NumberedResultName(const std::string& codec, const std::string& fileName, int number);

}  // namespace tolvana
