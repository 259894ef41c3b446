#pragma once
// DelayCut, the repair of a track's delay ("Use DelayCut"): the corrected
// file takes the input's place; an input DelayCut left uncorrected is used
// as it is and kept.
#include <string>

#include "audio/audio_track_table.h"

namespace tolvana {

// The kinds DelayCut repairs, by the extension as written: "ac3", "dts",
// "mp2", "mpa", "mp3", "wav", "lpcm", "pcm".
bool IsDelayCutExtension(const std::string& extension);

// Runs DelayCut on the file `inputPath`, writing `fixedPath`, hidden and
// waited for, after the log line "Applying DelayCut to audio file: " +
// `logName`. True when the corrected file is there; otherwise (DelayCut
// missing from the tools, or no corrected file) the log says that the file
// is used as it is.
bool RunDelayCutOn(const std::string& logName, const std::string& inputPath, const std::string& fixedPath);

// The track's DelayCut: on its input in workDir, whose corrected file
// "{input}_fixed_.{ext}" replaces it, and independently on a file chosen by
// the user as the track, corrected into workDir.
void RunDelayCut(const AudioTrackNames& names);

}  // namespace tolvana
