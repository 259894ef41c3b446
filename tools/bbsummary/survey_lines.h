#pragma once
// The lines of the stream survey, one per stream, in the layout the source
// analysis reads (job/intake/intake_stream_survey.h):
//   PID 0100, MPEG-2 Video, 720x576
//   PID 0110,  AC3 Audio Stream 0, 2ch 48kHz 448kbit ENG
//   PID 0111, MPEG Audio Stream 1, 2ch 48kHz 192kbit GER
//   PID 0112, DTS Audio Stream 2, 6ch 48kHz
//   PID 0120, Subpicture stream 0 = DVD subpicture
// The PID stands between the first blank and the first comma; an audio line
// holds no lower-case "m" before "Stream" (the digit after "Stream " is its
// number) and no lower-case "p" (the text before one is the track's name);
// only video lines hold "Video". Streams of other kinds (AAC, E-AC3, LPCM,
// DVB subtitles, data) are listed in words the analysis passes over.
#include <string>
#include <vector>

#include "mpeg_input.h"

namespace tolvana::bbsummary {

std::vector<std::string> SurveyLines(const std::vector<mpeg::StreamFacts>& streams);

}  // namespace tolvana::bbsummary
