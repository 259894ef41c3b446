// The job driver: the start of a job, its stages in the order of the stage
// table, the finish, the end action and the reset. A stage that is not
// available ends the job as failed: the remaining stages are skipped and the
// job goes straight to its finish.
#include <atomic>
#include <memory>
#include <mutex>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "audio/multi_file_audio.h"
#include "job/encoding_job.h"
#include "job/end_actions.h"
#include "job/job_stage_calls.h"
#include "job/job_stages.h"
#include "job/services/date_values.h"
#include "job/services/end_program.h"
#include "job/services/job_failure.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/job_threads.h"
#include "job/services/output_name.h"
#include "job/services/profile_working_copy.h"
#include "job/work_folder.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/system/system.h"

namespace tolvana {

namespace {

// The one job of the process: free, reserved for a thread about to start,
// running, or held by the interlace test, which works in the job's work
// folder and sets the job's interlace verdicts.
constexpr int JobFree = 0;
constexpr int JobReserved = 1;
constexpr int JobRunning = 2;
constexpr int JobInterlaceTest = 3;
std::atomic<int> jobSlot{JobFree};
std::atomic<ThreadProcedure> interlaceTest{nullptr};

// The record of the job reserved by StartEncodingJobThread, its settings
// taken on the starter's thread; the job's thread takes it over.
std::mutex reservedRecordLock;
std::unique_ptr<JobRecord> reservedRecord;

void ReserveRecord(std::unique_ptr<JobRecord> record) {
  std::lock_guard<std::mutex> hold(reservedRecordLock);
  reservedRecord = std::move(record);
}

// The reserved record, or a new one with the controls' settings of now and
// the window's source facts.
std::unique_ptr<JobRecord> TakeRecord() {
  std::unique_ptr<JobRecord> record;
  {
    std::lock_guard<std::mutex> hold(reservedRecordLock);
    record = std::move(reservedRecord);
  }
  if (!record) record = NewJobRecord();
  return record;
}

// Takes the job for this thread: the reservation of its starter, or a free job.
bool TakeJob() {
  int expected = JobReserved;
  if (jobSlot.compare_exchange_strong(expected, JobRunning)) return true;
  expected = JobFree;
  return jobSlot.compare_exchange_strong(expected, JobRunning);
}

void ReleaseJob() { jobSlot = JobFree; }

void RunInterlaceTestHoldingTheJob(int value) {
  interlaceTest.load()(value);
  ReleaseJob();
}

// A job started with "kill" tells its caller (queue.bat, a script) how it ended.
int ExitCodeOfJob() { return RunningJobFailed() ? 1 : 0; }

// Start steps 1 to 6: the output name, the profile copy, the work folder, the
// log. False when the job has no work folder: nothing more of it runs.
bool StartJob() {
  ClearJobFailure();
  ClearScriptSound();
  ThisJob().muxRefused = false;
  ThisJob().audioOnlyExitTaken = false;
  ThisJob().workFolderKept = false;

  ChangeJobChoice(GadgetOutputName, &JobSettings::outputName, SafeOutputName(JobChoices().outputName));
  ThisJob().qmtrimFlag = std::string("n");
  WriteProfileWorkingCopy();
  gui::SetText(StatusBarMain, "Let's get it Started!");
  ThisJob().passStartTime = DateValueNow();
  ThisJob().filmFlag = 0;
  jobFinished = 0;
  if (!OpenWorkFolder()) return false;
  LogLine(versionText + "  - - - - - - - - - - - - - START JOBS - - - - - - - - - - - - - -");
  return true;
}

// Start step 6 (the dump) and 7; false when one of them was not available.
bool PrepareJob() {
  SetRunningStage("settings dump");
  jobStageCalls.logSettingsDump();
  if (RunningJobFailed()) return false;
  ThisJob().savedWidthChoice = JobChoices().outputWidth;
  CleanTempFolder();
  SetRunningStage("target size");
  jobStageCalls.computeTargetSize();
  gui::SetText(GadgetOutputWidth, ThisJob().savedWidthChoice);
  return !RunningJobFailed();
}

// The rows of the stage table; false when a stage was not available.
bool RunStages() {
  for (const JobStage& stage : JobStageTable()) {
    if (stage.condition && !stage.condition()) continue;
    SetRunningStage(stage.stage);
    stage.run();
    if (ThisJob().audioOnlyExitTaken) return true;
    if (RunningJobFailed()) return false;
  }
  return true;
}

}  // namespace

bool EncodingJobRunning() {
  const int slot = jobSlot;
  return slot == JobReserved || slot == JobRunning;
}

bool InterlaceTestRunning() { return jobSlot == JobInterlaceTest; }

int StartInterlaceTestThread(ThreadProcedure test) {
  int expected = JobFree;
  if (!jobSlot.compare_exchange_strong(expected, JobInterlaceTest)) return 0;
  interlaceTest = test;
  const int thread = StartThread(RunInterlaceTestHoldingTheJob, 1);
  if (thread == 0) ReleaseJob();
  return thread;
}

int StartEncodingJobThread() {
  int expected = JobFree;
  if (!jobSlot.compare_exchange_strong(expected, JobReserved)) return 0;
  ReserveRecord(NewJobRecord());
  const int thread = StartThread(RunEncodingJob, 1);
  if (thread == 0) {
    ReserveRecord(nullptr);
    expected = JobReserved;
    jobSlot.compare_exchange_strong(expected, JobFree);
  }
  return thread;
}

void FinishJob(bool failed) {
  ThisJob().jobEndTime = DateValueNow();
  LogLine(std::string(failed ? "Encoding failed:         " : "Encoding finished:       ") +
          ElapsedClockText(ThisJob().jobEndTime - ThisJob().passStartTime) + " elapsed time");
  if (!failed && !RunningJobSizeVerdict().empty()) LogLine(RunningJobSizeVerdict());
  jobStageCalls.appendScriptsToLog();
  if (FileExists(appDir + "beep")) Beep(500, 800);
  const JobSettings& settings = JobChoices();
  if (settings.prepareOnly) jobStageCalls.writeFullBatch();
  // A work folder already kept by the MP4/AC3 refusal is not moved again.
  if (settings.keepTempNoMux && settings.ffmpegEncoding == "NONE" && !ThisJob().workFolderKept) {
    const std::string kept = KeptWorkFolderPath();
    if (!KeepWorkFolder(kept)) LogLine("Unable to move " + ThisJob().workDir + " to " + kept);
  }
  // The work folder of a failed job stays for inspection.
  if (settings.deleteTemp && !settings.prepareOnly) {
    if (failed)
      LogLine("The work folder " + ThisJob().workDir + " is kept: the job failed");
    else
      jobStageCalls.cleanUpAfterJob();
  }
  ThisJob().jobEndTime = DateValueNow();
}

void ResetAfterJob() {
  jobFinished = 1;
  ThisJob().workDir = JobChoices().outputDir;
  ThisJob().source.videoPidCount = 0;
  cqSplitSize = "";
  if (commandLineAfter == "kill") EndProgram(ExitCodeOfJob());
  if (commandLineAfter == "wait") gui::HideWindow(WindowMain, false);
  // Jobs queued while this one ran can still be started.
  gui::DisableControl(GadgetStartQueue, gui::CountItems(GadgetJobList) <= 0);
  gui::DisableControl(GadgetAddToQueue, false);
  gui::DisableControl(GadgetStartEncoding, false);
}

void RunEncodingJob(int /*value*/) {
  if (!TakeJob()) {
    gui::SetText(StatusBarMain, JobAlreadyRunningText);
    return;
  }
  // The job's record lives as long as the job: made here, gone at its end.
  const std::unique_ptr<JobRecord> record = TakeRecord();
  const RunningJobScope thisJob(*record);
  const bool started = StartJob();
  WatchJobProgramStarts(true);
  bool completed = started && PrepareJob() && RunStages();
  // Encodes started ahead for a stage that did not come (the job failed or
  // ended before it) are ended, and what they wrote goes.
  jobStageCalls.dropAnalysisRunsAhead();
  WatchJobProgramStarts(false);
  SetRunningStage("");
  if (!completed) LogLine(RunningJobFailureText());
  // A movie made by a rescue is told as such, with what the rescue could not keep.
  const std::string rescued = completed && !RunningJobRescues().empty() ? "Rescued: " + RunningJobRescues() : "";
  if (!rescued.empty()) LogLine(rescued);
  if (started) FinishJob(!completed);
  if (!completed) gui::SetText(StatusBarMain, RunningJobFailureText());
  // What the finish has to say besides: the rescue, and a size off its target.
  std::string told = rescued;
  if (completed && !RunningJobSizeVerdict().empty()) told += (told.empty() ? "" : " ") + RunningJobSizeVerdict();
  if (!told.empty()) gui::SetText(StatusBarMain, "Encoding finished. " + told);
  RunEndAction();
  ResetAfterJob();
  // The job thread ends here by returning; nothing else is stopped.
  ReleaseJob();
}

}  // namespace tolvana
