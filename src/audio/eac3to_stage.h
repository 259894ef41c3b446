#pragma once
// eac3to on a track's input: its survey is read while it runs, and a track
// of a kind the scripts' sources do not read well (the DTS extensions, raw
// PCM, E-AC3) is decoded to FLAC; raw PCM whose parameters eac3to cannot
// tell is muxed as it is.
#include "audio/audio_track_table.h"

namespace tolvana {

// The decode word ("DTS", "RAW/PCM", "E-AC3") of the first text of the
// track's trigger list that a line of the survey holds; "" for none. Track 1
// tests DTS, RAW/PCM, E-AC3; track 2 DTS, E-AC3, RAW/PCM, and takes any line
// with "RAW/PCM".
std::string Eac3toDecodeWord(int track, const std::string& line);

// Surveys the input; decodes it to the track's FLAC once the survey has
// ended when a line asked for it (the FLAC then becomes the input). True
// when the track ends here: eac3to could not tell the parameters of raw PCM,
// so the input is the result.
bool ProbeAndDecodeWithEac3to(const AudioTrackNames& names);

}  // namespace tolvana
