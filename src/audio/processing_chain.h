#pragma once
// The lines after the downmix section of a track's audio script: the
// addvideo function, Normalize, Trim, SSRC, TimeStretch and the user's line.
#include <string>

#include "audio/audio_track_table.h"

namespace tolvana {

// The four lines of the function addvideo (a blank 100 fps video as long as
// the sound, so that Trim counts hundredths of a second).
void WriteAddVideoFunction();
// `addvideo()` and `Trim(0,n)` for trimEndFrame; nothing when it is "".
void WriteTrimLines();
// The line that trimEndFrame gives, "" when nothing is trimmed or
// previewFps is not a usable rate.
std::string TrimLine(const std::string& endFrame, float fps);
// A typed option goes into a script only as one line; otherwise the job log
// says that the option `what` ("tempo", "pitch", ...) is not used.
bool TypedTextFits(const std::string& text, const char* what);
// The TimeStretch arguments of a tempo: the formula of a frame-rate preset
// on track 1 ("tempo = (100.0*25.0)/(30000.0/1001.0)"), else "tempo=" + the text.
std::string TempoArguments(int track, const std::string& tempo);
// The tempo line of a track ("" writes an empty line on track 1, nothing on
// track 2); `hasLine` false when nothing is written.
std::string TempoLine(int track, const std::string& tempo, bool& hasLine);
// The whole chain of a track, addvideo function included.
void WriteProcessingChain(const AudioTrackNames& names);

}  // namespace tolvana
