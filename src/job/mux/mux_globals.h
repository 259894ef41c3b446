#pragma once
// The final mux reads the chapter editor's file and mark, which are the
// window's (app/state/globals.h) and which a job takes at its start; the
// aspect, title, subtitle, video, display size and device switches that the
// first stretch of MuxFinalOutput gathers and the container branches read
// are the job's record's (job/services/job_record.h).
#include <string>

// The external subtitles the window chose are the window's (app/state/globals.h).
#include "app/state/globals.h"

namespace tolvana {

// The web page named in the default title of a muxed file.
inline constexpr const char* ProgramWebPage = "https://tolvana.example.org";

}  // namespace tolvana
