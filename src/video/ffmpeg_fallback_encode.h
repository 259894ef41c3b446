#pragma once
// The last try of the video stage: the source file encoded again with ffmpeg
// when the encoder of the chosen codec left a broken file.
#include <string>

namespace tolvana {

// Recomputes the bitrate (fallback variant), probes the source and builds the
// picture switches; then, for a source that ffmpeg can read itself (source
// types 0, 2, 4, 6, 7 and 9), says in the log and the status bar that it
// switches to ffmpeg, why (`failure`, the failed encode's reason) and which
// choices of the video script movie.avs the re-encode cannot keep; writes
// ffmpeg_single.bat or ffmpeg_2pass.bat by the codec family (XviD, X264,
// WMV), the container and the profile's rate mode, logs and runs them, and
// gives the result the work-file name the muxer takes for the codec and
// container. Called by EncodeVideoStage only.
void RunFfmpegFallbackEncode(const std::string& failure);

}  // namespace tolvana
