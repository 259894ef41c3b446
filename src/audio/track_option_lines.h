#pragma once
// The lines of a track's advanced options: Normalize, SSRC, TimeStretch for
// the tempo and the pitch, and the user's own line. The audio script calls
// them on its last clip; the video script's WMV sound on its clip "audio",
// which every line assigns again.
#include <string>
#include <vector>

#include "audio/audio_track_table.h"

namespace tolvana {

// The option lines of the track in their order. `clip` "" gives calls on the
// last clip ("SSRC(48000)"), a name calls on that clip assigned to it
// ("audio=SSRC(audio,48000)"); the user's line is taken as typed either way.
// `trimLines` stand between Normalize and SSRC. Track 1 read through
// FFmpegSource is not normalised. A tempo preset of track 1 gives its formula
// ("tempo = (100.0*25.0)/(30000.0/1001.0)"), any other tempo "tempo=" + the
// text; the tempo "NONE" gives an empty line on track 1 and nothing on
// track 2. A typed option that is not one line is left out, and the job log
// says so.
std::vector<std::string> TrackOptionLines(const AudioTrackNames& names, const std::string& clip,
                                          const std::vector<std::string>& trimLines);

}  // namespace tolvana
