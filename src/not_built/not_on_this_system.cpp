// The VFW encoders and their AutoResize samples: each fails the job with
// VfwNotOnThisSystemText (ReportNotOnThisSystem).
#include "job/services/not_on_this_system.h"

#include "job/services/job_failure.h"
#include "video/pending_video_runners.h"

namespace tolvana {

void RunVfwOnePass() { ReportNotOnThisSystem("RunVfwOnePass", VfwNotOnThisSystemText); }
void RunVfwTwoPass() { ReportNotOnThisSystem("RunVfwTwoPass", VfwNotOnThisSystemText); }
void RunVfwSamples() { ReportNotOnThisSystem("VFW AutoResize samples", VfwNotOnThisSystemText); }

}  // namespace tolvana
