#pragma once
// How a job fails, for every stage of every subsystem: a stage that is not
// built, a capability this system cannot have, or a stage that failed with
// its reason. The first failure of a job is the one told; the driver skips
// the remaining stages and ends the job with RunningJobFailureText. What a
// job's failure is lives in its record (the window's record on a thread
// without a job).
#include <string>

namespace tolvana {

// Ends the running job as failed, as a stage that is not available does: the
// remaining stages are skipped, and the log and the status bar say
// "Job FAILED: " + what. The first failure of a job is the one told.
void FailRunningJob(const std::string& what);
// Logs `what` as a line of its own and fails the running job with it.
void LogAndFailRunningJob(const std::string& what);
// What made the running job fail, other than a stage that is not available ("" = nothing).
std::string RunningJobFailure();
// True once the running job has failed in either way.
bool RunningJobFailed();
// "Job FAILED: ..." of the running job's first failure.
std::string RunningJobFailureText();
// Forgets the failures of the last job; the start of a job calls it.
void ClearJobFailure();

// A rescue: a stage whose tool failed was done another way (the ffmpeg
// re-encode), with what the rescue could not keep. The job goes on, and its
// end says the rescue in the log and the status bar.
void NoteJobRescue(const std::string& what);
// The rescues of the running job, "; " between them ("" = none).
std::string RunningJobRescues();

// The size verdict of a movie that is not broken but lies outside the
// accepted size window: its size, the target and the difference. The job
// finishes; its end says the verdict in the log, the status bar and the
// queue's log, the line after "Encoding finished".
void NoteJobSizeVerdict(const std::string& verdict);
// The running job's size verdict ("" = none).
std::string RunningJobSizeVerdict();

// The stage the driver runs now ("" outside the stages); a failure names it:
// "Job FAILED: <stage>: <what>".
void SetRunningStage(const std::string& stage);

// While a job runs, its thread watches the programs it starts: one that
// cannot be started fails the job ("cannot start <program>: <reason>").
void WatchJobProgramStarts(bool on);

// Where a procedure that is not built is called from.
enum class NotBuiltIn {
  Job,     // a stage on the job thread: logged, and the job fails
  Window,  // a reaction of the window: said on standard error and in the status bar
};

// The one report of a procedure that is not built yet; the stand-ins of
// src/not_built/ call it. In a job: logs "<what>: this stage is not
// available yet" and records `what` as the job's unavailable stage. In the
// window: "tolvana: <what> is not available yet" on standard error and
// "<what> is not available yet" in the status bar.
void ReportNotBuilt(NotBuiltIn where, const std::string& what);

// The one report of a capability that does not exist on this system (the
// VFW codecs; see src/not_built/not_on_this_system.cpp): logs
// "<what>: <reason>" and fails the job with it.
void ReportNotOnThisSystem(const std::string& what, const std::string& reason);

}  // namespace tolvana
