#pragma once
// The source section of a track's audio script: which file the sound is read
// from, through which source function, and the delay in the file's name.
#include <cstdint>
#include <string>

#include "audio/audio_track_table.h"

namespace tolvana {

// The delay a demuxer wrote into a file name ("movie delay -80ms.ac3" gives
// -80): the number between "delay " (any case) and "ms." before the
// extension; 0 when the name lacks "delay" or "ms.".
std::int32_t DelayFromFileName(const std::string& name);

// The source line for a file by its extension (compared in lower case) with
// the path P as written: NicAC3Source, NicDTSSource, NicMPG123Source,
// NicLPCMSource, WavSource, bassAudioSource; `otherLine` for any other
// extension.
std::string SourceLineForExtension(const std::string& extension, const std::string& path, const std::string& otherLine);

// The DirectShow line for a whole-file source, timed at fpsText.
std::string TimedDirectShowLine(const std::string& path);

// Writes the source section by the rules of the source kind and the
// options, sets the track's input and delay, and `inputPath` where a rule
// names the file the clean-up may delete.
void WriteAudioSourceSection(const AudioTrackNames& names, std::string& inputPath);

}  // namespace tolvana
