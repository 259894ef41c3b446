#include "job/services/job_failure.h"

#include <cstdio>

#include "app/state/gadgets.h"
#include "job/services/job_services.h"
#include "platform/gui/gui.h"

namespace tolvana {

std::string unavailableStage;

namespace {

// What made the running job fail, other than a stage that is not available ("" = nothing).
std::string jobFailure;
// Why the unavailable stage cannot exist on this system ("" = it is not built yet).
std::string unavailableReason;

}  // namespace

void FailRunningJob(const std::string& what) {
  if (jobFailure.empty()) jobFailure = what;
}

std::string RunningJobFailure() { return jobFailure; }

bool RunningJobFailed() { return !unavailableStage.empty() || !jobFailure.empty(); }

std::string RunningJobFailureText() {
  if (!unavailableStage.empty()) {
    if (!unavailableReason.empty()) return "Job FAILED: " + unavailableStage + ": " + unavailableReason;
    return "Job FAILED: " + unavailableStage + " is not available yet";
  }
  return "Job FAILED: " + jobFailure;
}

void ClearJobFailure() {
  unavailableStage.clear();
  unavailableReason.clear();
  jobFailure.clear();
}

void ReportNotBuilt(NotBuiltIn where, const std::string& what) {
  if (where == NotBuiltIn::Window) {
    std::fprintf(stderr, "tolvana: %s is not available yet\n", what.c_str());
    gui::SetText(StatusBarMain, what + " is not available yet");
    return;
  }
  LogLine(what + ": this stage is not available yet");
  if (unavailableStage.empty()) unavailableStage = what;
}

void ReportNotOnThisSystem(const std::string& what, const std::string& reason) {
  LogLine(what + ": " + reason);
  if (unavailableStage.empty()) {
    unavailableStage = what;
    unavailableReason = reason;
  }
}

}  // namespace tolvana
