#pragma once
// The texts of the multi-file audio stage: which loose files it converts,
// the source line of each, the encoder line of a numbered result and the
// lines of its batch. Pure text; multi_file_audio.cpp writes and runs them.
#include <string>

namespace tolvana {

// True for the extensions of the loose audio files the stage converts
// (exact case: "ac3", "mpa", "mp2", "dts", "wav", "lpcm", "pcm", "flac",
// "mp3", "ogg", "aac").
bool IsLooseAudioExtension(const std::string& extension);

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
