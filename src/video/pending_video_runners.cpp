// Stand-ins for the encoders that are not built yet (see pending_video_runners.h).
#include "video/pending_video_runners.h"

#include "job/pending_stages.h"

namespace tolvana {

void RunXvidPasses() { ReportStageUnavailable("RunXvidPasses"); }
void RunDivxPasses() { ReportStageUnavailable("RunDivxPasses"); }
void RunDivx264Passes() { ReportStageUnavailable("RunDivx264Passes"); }
void RunWmvEncode() { ReportStageUnavailable("RunWmvEncode"); }
void RunVfwOnePass() { ReportStageUnavailable("RunVfwOnePass"); }
void RunVfwTwoPass() { ReportStageUnavailable("RunVfwTwoPass"); }
void RunHcencEncode() { ReportStageUnavailable("RunHcencEncode"); }

}  // namespace tolvana
