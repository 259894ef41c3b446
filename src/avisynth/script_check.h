#pragma once
// The check of a video script the moment it has been written ("Allow AVS
// check"): the script is opened in the program's own frameserver, and when
// it does not open the user quits, or lets the job go on with the ffmpeg
// encode of the video codec, which needs no script.
#include <string>

namespace tolvana {

// Checks the script `scriptFileName` (a bare name in workDir). On an error
// the "Avisynth failure!" box and its log lines come first, then the
// question whether to quit: Yes ends the program (the job fails), No, the
// default (what a job without a window takes), sets the ffmpeg encoding of
// the codec and 112 as the first track's audio value, and the job goes on.
void CheckAviSynthScript(const std::string& scriptFileName);

// The ffmpeg encoding that stands in for a codec whose script failed ("" for
// a codec that has none: nothing is switched).
std::string FfmpegEncodingForFailedScript(const std::string& codec);

}  // namespace tolvana
