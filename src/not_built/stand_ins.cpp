// What is not built yet, in one table: each line is the stand-in of one
// procedure and names what it reports (ReportNotBuilt), in a job or in the
// window. Building a procedure deletes its line here and its declaration in
// the header named above its group.
#include <string>

#include "audio/track_stage_calls.h"
#include "job/intake/intake_pending_stages.h"
#include "job/mux/mux_final_output.h"
#include "job/services/job_failure.h"
#include "job/services/stages_not_built.h"
#include "video/pending_video_runners.h"

namespace tolvana {

namespace {

constexpr NotBuiltIn Job = NotBuiltIn::Job;
constexpr NotBuiltIn Window = NotBuiltIn::Window;

}  // namespace

// ---- stages the driver calls (job/services/stages_not_built.h) ----
void RunZoneOptimizer() { ReportNotBuilt(Job, "RunZoneOptimizer"); }
void RunZoneOptimizerForSizeTest() { ReportNotBuilt(Job, "RunZoneOptimizerForSizeTest"); }

// ---- the video encoders and their samples (video/pending_video_runners.h) ----


}  // namespace tolvana
