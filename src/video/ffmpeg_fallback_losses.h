#pragma once
// What the ffmpeg re-encode of the source cannot keep of the job's video
// script. ffmpeg reads the source itself: of all that the script does to the
// picture, only the crop, the size and the deinterlacing go onto its command
// line, as picture switches.
#include <string>
#include <vector>

namespace tolvana {

// The user's choices that left their lines in the video script `scriptLines`
// and that the picture switches `pictureOptions` do not carry, in the order
// of the script's sections. Each is "the <choice>", with the script's
// functions in brackets where the choice has several ("the deinterlacer
// (TDeint, EEDI2)"), or the text of a choice typed or picked in the window
// ("the filter (RemoveGrain(mode=2))"). The filter, the frame-rate change,
// the colour conversion and the last script line are recognised by the
// lines the window's choices give; comment lines count for nothing.
std::vector<std::string> ChoicesTheReEncodeDrops(const std::vector<std::string>& scriptLines,
                                                 const std::string& pictureOptions);

// The line of the log and the status bar that tells of the switch to ffmpeg:
// "Switched to FFmpeg for Video Encoding! Reason: " + failure + ". Not kept: "
// + the choices dropped, separated by ", " ("nothing" for none) + ".".
std::string SwitchedToFfmpegText(const std::string& failure, const std::vector<std::string>& dropped);

}  // namespace tolvana
