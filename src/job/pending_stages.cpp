// Stand-ins for the stages that are not built yet (see pending_stages.h).
#include "job/pending_stages.h"

#include "job/job_services.h"

namespace tolvana {

std::string unavailableStage;

void ReportStageUnavailable(const std::string& procedure) {
  LogLine(procedure + ": this stage is not available yet");
  // The first name stays: if RunQmtrimPass reports and RunZoneOptimizer reports after it, the text
  // is still "RunQmtrimPass", though both get their log line.
  if (unavailableStage.empty()) unavailableStage = procedure;
}

void RipDvdWithDecrypter() { ReportStageUnavailable("RipDvdWithDecrypter"); }
void RipVobSubSubtitles(int) { ReportStageUnavailable("RipVobSubSubtitles"); }
void PreRenderLossless() { ReportStageUnavailable("PreRenderLossless"); }
void RunQmtrimPass() { ReportStageUnavailable("RunQmtrimPass"); }
void RunQmtrimThresholdPass() { ReportStageUnavailable("RunQmtrimThresholdPass"); }
void RunZoneOptimizer() { ReportStageUnavailable("RunZoneOptimizer"); }
void RunZoneOptimizerForSizeTest() { ReportStageUnavailable("RunZoneOptimizerForSizeTest"); }

}  // namespace tolvana
