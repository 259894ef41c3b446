#include "job/services/job_failure.h"

#include <cstdio>

#include "app/state/gadgets.h"
#include "job/services/job_services.h"
#include "platform/gui/gui.h"
#include "platform/process/process.h"

namespace tolvana {

std::string unavailableStage;

namespace {

// What made the running job fail, other than a stage that is not available ("" = nothing).
std::string jobFailure;
// Why the unavailable stage cannot exist on this system ("" = it is not built yet).
std::string unavailableReason;
// The stage the driver runs now.
std::string runningStage;
// The rescues of the running job.
std::string jobRescues;
// The size verdict of the running job's movie.
std::string jobSizeVerdict;

void FailOnStartFailure(const std::string& programPath, const std::string& error) {
  FailRunningJob("cannot start " + programPath + ": " + error);
}

}  // namespace

void FailRunningJob(const std::string& what) {
  if (!jobFailure.empty()) return;
  // A reason that names its stage already is not given the name twice.
  const bool named = runningStage.empty() || what.rfind(runningStage + ": ", 0) == 0;
  jobFailure = named ? what : runningStage + ": " + what;
}

void LogAndFailRunningJob(const std::string& what) {
  LogLine(what);
  FailRunningJob(what);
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
  runningStage.clear();
  jobRescues.clear();
  jobSizeVerdict.clear();
}

void NoteJobRescue(const std::string& what) { jobRescues += (jobRescues.empty() ? "" : "; ") + what; }

std::string RunningJobRescues() { return jobRescues; }

void NoteJobSizeVerdict(const std::string& verdict) { jobSizeVerdict = verdict; }

std::string RunningJobSizeVerdict() { return jobSizeVerdict; }

void SetRunningStage(const std::string& stage) { runningStage = stage; }

void WatchJobProgramStarts(bool on) { SetStartFailureObserver(on ? FailOnStartFailure : nullptr); }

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
