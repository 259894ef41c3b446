#include "app/queue_runner.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "app/queue_files.h"
#include "app/queue_job_outcome.h"
#include "app/queue_log.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/state/path_text.h"
#include "app/state/queue_job_names.h"
#include "job/end_actions.h"
#include "job/services/date_values.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/job_threads.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/process/batch_line.h"
#include "platform/process/process.h"
#include "platform/system/system.h"

namespace tolvana {
namespace {

std::atomic<bool> queueRunning{false};

constexpr std::int64_t SecondsPerHour = 3600;
constexpr std::int64_t BytesPerGiB = std::int64_t{1} << 30;

// One job line of queue.bat: its program and arguments, the first of them
// the job file.
struct QueueLine {
  std::string program;
  std::vector<std::string> arguments;
  std::string job;
};

// The job lines of queue.bat; false with the reason when it cannot be read
// or holds a line that is no job line (then nothing of it runs, as the batch
// runner runs nothing of a file it does not understand).
bool ReadQueueBatch(std::vector<QueueLine>& lines, std::string& problem) {
  const std::string path = appDir + QueueBatchName;
  if (!FileExists(path) || IsDirectory(path)) {
    problem = "there is no " + std::string(QueueBatchName) + " in " + appDir;
    return false;
  }
  int number = 0;
  for (const std::string& text : ReadTextLines(path)) {
    ++number;
    BatchLine parsed;
    std::string error;
    if (!ParseBatchLine(text, parsed, error)) {
      problem = std::string(QueueBatchName) + " line " + std::to_string(number) + ": " + error;
      return false;
    }
    if (parsed.kind != BatchLineKind::Commands) continue;
    const BatchCommand& command = parsed.pipeline.front();
    QueueLine line{command.program, SplitWindowsCommandLine(command.argumentText), ""};
    if (parsed.pipeline.size() != 1 || command.isEcho || !command.redirections.empty() || line.arguments.empty() ||
        QueueJobNumberOfName(line.arguments.front()) == 0) {
      problem = std::string(QueueBatchName) + " line " + std::to_string(number) + " runs no queue job: " + text;
      return false;
    }
    line.job = line.arguments.front();
    lines.push_back(line);
  }
  return true;
}

// The window's job values, which the run empties ("NONE" for the external
// audio files, "" for the folders and the source) and gives back at its end
// wherever nothing has changed them meanwhile (an "Edit Job" during the run).
// The work folder is the window's record's: the queue's thread runs no job.
struct RunEmptied {
  std::string& (*value)();
  const char* runValue;
};
const RunEmptied runEmptied[] = {{[]() -> std::string& { return externalAudio1; }, "NONE"},
                                 {[]() -> std::string& { return externalAudio2; }, "NONE"},
                                 {[]() -> std::string& { return ThisJob().workDir; }, ""},
                                 {[]() -> std::string& { return outputDir; }, ""},
                                 {[]() -> std::string& { return ThisJob().source.sourcePath; }, ""}};

std::vector<std::string> EmptyWindowJobGlobals() {
  std::vector<std::string> kept;
  for (const RunEmptied& emptied : runEmptied) {
    kept.push_back(emptied.value());
    emptied.value() = emptied.runValue;
  }
  return kept;
}

void RestoreWindowJobGlobals(const std::vector<std::string>& kept) {
  for (std::size_t i = 0; i < kept.size(); ++i)
    if (runEmptied[i].value() == runEmptied[i].runValue) runEmptied[i].value() = kept[i];
}

thread_local std::string startFailure;
void NoteStartFailure(const std::string&, const std::string& error) { startFailure = error; }

// Passes on what the instance has printed, each line under its job's name,
// and keeps its last message of its own.
void PassOnOutput(int program, const std::string& job, QueueJobEnd& end) {
  std::string text;
  while (ProgramOutputAvailable(program) && ReadProgramLine(program, text)) {
    std::printf("%s: %s\n", job.c_str(), text.c_str());
    if (text.starts_with("tolvana: ")) end.lastMessage = text.substr(9);
  }
  std::fflush(stdout);
}

// Runs one job's instance and waits for its end, at most `limitSeconds`; a
// job still running then is ended, with all it started.
QueueJobEnd RunJobInstance(const QueueLine& line, std::int64_t limitSeconds) {
  QueueJobEnd end;
  startFailure.clear();
  const StartFailureObserver previous = SetStartFailureObserver(NoteStartFailure);
  const int program =
      StartProgramWithArguments(line.program, line.arguments, appDir, programReadOutput | programOwnGroup);
  SetStartFailureObserver(previous);
  if (program == 0) {
    end.startError = startFailure.empty() ? "it did not start" : startFailure;
    return end;
  }
  const std::int64_t deadline = ElapsedMilliseconds() + limitSeconds * 1000;
  while (ProgramRunning(program)) {
    PassOnOutput(program, line.job, end);
    if (end.hungAfter == 0 && ElapsedMilliseconds() >= deadline) {
      end.hungAfter = limitSeconds;
      StopProgramGroup(program);
    }
    SleepMilliseconds(50);
  }
  // What it printed last: its output ends with it, or is given up after two seconds.
  for (int wait = 0; wait < 40 && !ProgramOutputAvailable(program); ++wait) SleepMilliseconds(50);
  PassOnOutput(program, line.job, end);
  end.exitCode = ProgramExitCode(program);
  CloseProgram(program);
  return end;
}

// A job whose instance did not end by itself gets the reason at the end of its log.
void LogEndOfInstance(const std::string& logPath, const QueueJobEnd& end, const std::string& reason) {
  const bool byRunner = !end.startError.empty() || end.hungAfter > 0 || end.exitCode > 128;
  if (!byRunner || logPath.empty() || !IsDirectory(FolderOfPath(logPath))) return;
  if (std::FILE* log = OpenFileReadWrite(logPath)) {
    std::fseek(log, 0, SEEK_END);
    WriteTextLine(log, JobLogLine(LocalClockText(), "Job FAILED: queue: " + reason));
    std::fclose(log);
  }
}

std::string JobsText(std::size_t count) { return std::to_string(count) + (count == 1 ? " job" : " jobs"); }

// How the jobs of a run ended.
struct QueueRunEnds {
  std::size_t ran = 0;
  std::vector<std::string> failed, reasons;
  std::string endAction;  // of the last job that ran and asks for one ("Stay ON" asks for none)
};

// The line that sums the run up, in the status bar and the queue's log.
std::string QueueSummary(const QueueRunEnds& ends) {
  if (ends.ran == 0) return "Queue finished: no job was queued";
  std::string summary = "Queue finished: " + std::to_string(ends.ran - ends.failed.size()) + " of " +
                        JobsText(ends.ran) + " made their movie";
  if (ends.failed.empty()) return summary;
  summary += "; failed: ";
  for (std::size_t i = 0; i < ends.failed.size(); ++i) summary += (i ? ", " : "") + ends.failed[i];
  return summary + " (they stay queued; " + QueueLogName + " tells why)";
}

void SelectRunningJob(const std::string& job) {
  std::lock_guard<std::mutex> hold(QueueLock());
  gui::SetText(GadgetJobList, job);
  UpdateQueuedJobButtons();
}

// A job that made its movie leaves the queue; with the last one, queue.bat
// goes too.
void RemoveFinishedJob(const std::string& job) {
  std::lock_guard<std::mutex> hold(QueueLock());
  DeleteFile(appDir + job);
  SyncQueueWithDisk(true);
}

// The buttons once the run is over: jobs can be added again, and the queue
// started again while jobs that did not make their movie stay queued.
void ShowQueueButtonsAfterRun() {
  gui::DisableControl(GadgetAddToQueue, false);
  gui::DisableControl(GadgetStartEncoding, false);
  gui::DisableControl(GadgetStartQueue, gui::CountItems(GadgetJobList) <= 0);
}

// Runs job `index` of the run's `lines` and records how it ended.
void RunQueuedJob(const std::vector<QueueLine>& lines, std::size_t index, const QueueJobFacts& facts,
                  QueueJobLimit limitSeconds, QueueRunEnds& ends) {
  const std::string& job = lines[index].job;
  if (!FileExists(appDir + job)) {
    QueueLogLine(job + " is no longer queued: skipped");
    return;
  }
  ++ends.ran;
  if (const std::string text = gui::GetItemText(GadgetEndAction, facts.endActionChoice); EndActionFor(text))
    ends.endAction = text;
  const std::string place = "job " + std::to_string(index + 1) + " of " + std::to_string(lines.size());
  gui::SetText(StatusBarMain, "Queue: " + place + " running (" + job + ")");
  SelectRunningJob(job);
  QueueLogLine(job + " started (" + place + ")");
  const std::int64_t logOffset = JobLogSize(facts.logPath);
  const QueueJobEnd end = RunJobInstance(lines[index], limitSeconds(facts.sourceBytes));
  const std::string reason = JobFailureReason(end, facts.logPath, logOffset);
  if (reason.empty()) {
    const std::string verdict = JobSizeVerdict(facts.logPath, logOffset);
    QueueLogLine(job + " made its movie" + (verdict.empty() ? "" : ". " + verdict));
    RemoveFinishedJob(job);
    return;
  }
  LogEndOfInstance(facts.logPath, end, reason);
  QueueLogLine(job + " FAILED: " + reason);
  ends.failed.push_back(job);
  ends.reasons.push_back(reason);
}

}  // namespace

std::int64_t QueueJobTimeLimitSeconds(std::int64_t sourceBytes) {
  const std::int64_t bytes = sourceBytes > 0 ? sourceBytes : 0;
  return SecondsPerHour + (bytes / BytesPerGiB) * 6 * SecondsPerHour +
         (bytes % BytesPerGiB) * 6 * SecondsPerHour / BytesPerGiB;
}

int RunQueueJobs(QueueJobLimit limitSeconds) {
  queueRunning = true;
  const std::vector<std::string> kept = EmptyWindowJobGlobals();
  batchMode = "y";

  std::vector<QueueLine> lines;
  std::string problem;
  const bool readable = ReadQueueBatch(lines, problem);
  if (!readable) {
    QueueLogLine("Queue not started: " + problem);
    gui::SetText(StatusBarMain, "Queue not started: " + problem);
    lines.clear();
  }
  // What each job was saved with is read before any job file leaves the queue.
  std::vector<QueueJobFacts> facts;
  for (const QueueLine& line : lines) facts.push_back(ReadQueueJobFacts(appDir + line.job));
  if (readable) QueueLogLine("Queue started: " + JobsText(lines.size()));
  QueueRunEnds ends;
  for (std::size_t i = 0; i < lines.size(); ++i) RunQueuedJob(lines, i, facts[i], limitSeconds, ends);
  if (readable) {
    const std::string summary = QueueSummary(ends);
    QueueLogLine(summary);
    for (std::size_t i = 0; i < ends.failed.size(); ++i) QueueLogLine("  " + ends.failed[i] + ": " + ends.reasons[i]);
    gui::SetText(StatusBarMain, summary);
  }

  RestoreWindowJobGlobals(kept);
  batchMode = "n";
  ShowQueueButtonsAfterRun();
  queueRunning = false;
  // Once, when the whole queue is done: never in a queued job's own instance.
  if (!ends.endAction.empty()) {
    QueueLogLine("End of the queue: " + ends.endAction);
    RunEndActionChoice(ends.endAction);
  }
  if (!readable) return QueueNotRun;
  return ends.failed.empty() ? QueueAllMade : QueueSomeFailed;
}

void RunQueue(int /*value*/) { RunQueueJobs(QueueJobTimeLimitSeconds); }

int StartQueueRunnerThread() {
  bool expected = false;
  if (!queueRunning.compare_exchange_strong(expected, true)) return 0;
  const int thread = StartThread(RunQueue, 1);
  if (thread == 0) queueRunning = false;
  return thread;
}

bool QueueRunning() { return queueRunning; }

}  // namespace tolvana
