/*
 * Keeps how the calling thread's job fails, as texts in its record, and builds the line that tells
 * it. A failure is noted, not thrown: the calls return, and the stages go on until something asks
 * RunningJobFailed. ClearJobFailure has to run before a job's first stage, because a reason left
 * from before would block the new one.
 */
#include "job/services/job_failure.h"

#include <cstdio>

#include "app/state/gadgets.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "platform/gui/gui.h"
#include "platform/process/process.h"

namespace tolvana {

namespace {

void FailOnStartFailure(const std::string& programPath, const std::string& error) {
  FailRunningJob("cannot start " + programPath + ": " + error);
}

}  // namespace

void FailRunningJob(const std::string& what) {
  JobRecord& job = ThisJob();
  // A reason already noted stays, so a follow-up failure cannot hide the cause.
  if (!job.jobFailure.empty()) return;
  // A reason that names its stage already is not given the name twice.
  const bool named = job.runningStage.empty() || what.rfind(job.runningStage + ": ", 0) == 0;
  // With runningStage "Mux", "disk full" becomes "Mux: disk full", while "Mux: disk full" is kept
  // as it is.
  job.jobFailure = named ? what : job.runningStage + ": " + what;
}

void LogAndFailRunningJob(const std::string& what) {
  LogLine(what);
  FailRunningJob(what);
}

std::string RunningJobFailure() { return ThisJob().jobFailure; }

bool RunningJobFailed() { return !ThisJob().unavailableStage.empty() || !ThisJob().jobFailure.empty(); }

std::string RunningJobFailureText() {
  const JobRecord& job = ThisJob();
  if (!job.unavailableStage.empty()) {
    if (!job.unavailableReason.empty()) return "Job FAILED: " + job.unavailableStage + ": " + job.unavailableReason;
    return "Job FAILED: " + job.unavailableStage + " is not available yet";
  }
  return "Job FAILED: " + job.jobFailure;
}

void ClearJobFailure() {
  JobRecord& job = ThisJob();
  job.unavailableStage.clear();
  job.unavailableReason.clear();
  job.jobFailure.clear();
  job.runningStage.clear();
  job.jobRescues.clear();
  job.jobSizeVerdict.clear();
}

void NoteJobRescue(const std::string& what) {
  std::string& rescues = ThisJob().jobRescues;
  // Noting "a" and then "b" gives "a; b"; a rescue noted twice is listed twice.
  rescues += (rescues.empty() ? "" : "; ") + what;
}

std::string RunningJobRescues() { return ThisJob().jobRescues; }

void NoteJobSizeVerdict(const std::string& verdict) { ThisJob().jobSizeVerdict = verdict; }

std::string RunningJobSizeVerdict() { return ThisJob().jobSizeVerdict; }

void SetRunningStage(const std::string& stage) { ThisJob().runningStage = stage; }

void WatchJobProgramStarts(bool on) { SetStartFailureObserver(on ? FailOnStartFailure : nullptr); }

void ReportNotBuilt(NotBuiltIn where, const std::string& what) {
  // This branch returns before the record is touched, so a report from the window does not make a
  // job fail.
  if (where == NotBuiltIn::Window) {
    std::fprintf(stderr, "tolvana: %s is not available yet\n", what.c_str());
    gui::SetText(StatusBarMain, what + " is not available yet");
    return;
  }
  LogLine(what + ": this stage is not available yet");
  JobRecord& job = ThisJob();
  if (job.unavailableStage.empty()) job.unavailableStage = what;
}

void ReportNotOnThisSystem(const std::string& what, const std::string& reason) {
  LogLine(what + ": " + reason);
  JobRecord& job = ThisJob();
  // Stage and reason are set together, so a later reason does not end up beside a stage reported
  // earlier.
  if (job.unavailableStage.empty()) {
    job.unavailableStage = what;
    job.unavailableReason = reason;
  }
}

}  // namespace tolvana
