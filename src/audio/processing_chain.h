#pragma once
// The lines after the downmix section of a track's audio script: the
// addvideo function, Normalize, Trim, SSRC, TimeStretch and the user's line.
#include <string>
#include <vector>

#include "audio/audio_track_table.h"

namespace tolvana {

// The four lines of the function addvideo (a blank 100 fps video as long as
// the sound, so that Trim counts hundredths of a second).
void WriteAddVideoFunction();
// `addvideo()` and `Trim(0,n)` for trimEndFrame; none when it is "", nor,
// with a line in the job log, when it cannot be turned into time.
std::vector<std::string> TrimLines();
// Writes the TrimLines into the audio script.
void WriteTrimLines();
// The line that trimEndFrame gives, "" when nothing is trimmed or
// previewFps is not a usable rate.
std::string TrimLine(const std::string& endFrame, float fps);
// The whole chain of a track, addvideo function included.
void WriteProcessingChain(const AudioTrackNames& names);

}  // namespace tolvana
