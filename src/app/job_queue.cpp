// The window's side of the queue: "Add to Queue", the list rebuilt at
// start-up, "Delete Job", "Clear Job List", "Edit Job" and "Resave Job".
// Each keeps the job files, queue.bat and GadgetJobList in agreement
// (app/queue_files.h).
#include "app/job_queue.h"

#include "app/queue_files.h"
#include "app/settings_loaders.h"
#include "app/settings_writers.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/state/path_text.h"
#include "app/state/queue_job_names.h"
#include "job/encoding_job.h"
#include "job/intake/source_analysis.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/process/process.h"

namespace tolvana {
namespace {

void ShowStatus(const std::string& text) { gui::SetText(StatusBarMain, text); }

// The selected job's file name; "" when no job is selected.
std::string SelectedJobName() {
  if (gui::GetState(GadgetJobList) < 0) return "";
  const std::string name = gui::GetText(GadgetJobList);
  return QueueJobNumberOfName(name) > 0 ? name : "";
}

void EnableStartEncodingOnly() {
  gui::DisableControl(GadgetStartEncoding, false);
  gui::DisableControl(GadgetStartQueue, true);
}

}  // namespace

void AddJobToQueue() {
  // Each line of queue.bat starts the program by its path in double quotes.
  if (!IsSafePathText(RunningProgramPath())) {
    gui::MessageBox("Queue", "The program's own path cannot stand in queue.bat:\n" + RunningProgramPath(),
                    gui::MessageOk | gui::IconError);
    return;
  }
  std::lock_guard<std::mutex> hold(QueueLock());
  gui::HideControl(GadgetStartQueue, false);
  // One above the highest job file there, written only where no file is: no
  // job is replaced, and none is listed twice.
  const int number = NextQueueJobNumber();
  if (number == 0) {
    ShowStatus("No job number is left for a new queue job");
    return;
  }
  if (!WriteQueueJobFile(number, QueueJobWrite::NewJob)) return;
  queueJobCount = number;
  if (!SyncQueueWithDisk()) ShowStatus("queue.bat could not be written");
}

void RebuildQueue() {
  std::lock_guard<std::mutex> hold(QueueLock());
  queueJobCount = 0;
  const bool written = SyncQueueWithDisk();
  queueJobCount = gui::CountItems(GadgetJobList);
  if (!written) ShowStatus("queue.bat could not be written");
  if (queueJobCount == 0) return;
  const std::string count = std::to_string(queueJobCount);
  if (written) ShowStatus("Verified queue: " + count + " queued works");
  gui::MessageBox("Queue",
                  "There are " + count + " queued job waiting. Click Start Queue or Clear Job List (or ignore this "
                  "message)",
                  gui::MessageOk | gui::IconInfo);
  gui::HideControl(GadgetStartQueue, false);
}

void DeleteQueuedJob() {
  std::lock_guard<std::mutex> hold(QueueLock());
  const std::string name = SelectedJobName();
  if (name.empty()) return;
  const bool deleted = DeleteFile(appDir + name) || !FileExists(appDir + name);
  SyncQueueWithDisk();
  if (!deleted) {
    ShowStatus("The job file " + name + " could not be deleted");
    return;
  }
  if (gui::CountItems(GadgetJobList) == 0) {
    EnableStartEncodingOnly();
    ShowStatus("Deleted all queue jobs");
  }
}

void ClearJobList() {
  std::lock_guard<std::mutex> hold(QueueLock());
  for (int row = 0; row < gui::CountItems(GadgetJobList); ++row) {
    const std::string name = gui::GetItemText(GadgetJobList, row);
    if (QueueJobNumberOfName(name) > 0) DeleteFile(appDir + name);
  }
  queueJobCount = 0;
  // A job file that could not be deleted stays listed, with its line.
  SyncQueueWithDisk(true);
  EnableStartEncodingOnly();
  if (gui::CountItems(GadgetJobList) > 0) ShowStatus("Some job files could not be deleted and stay queued");
}

void EditQueuedJob() {
  const std::string name = SelectedJobName();
  if (name.empty()) return;
  // The loaders set the controls that a running job reads.
  if (EncodingJobRunning()) {
    ShowStatus("A job is running: a queued job can be edited once it has ended");
    return;
  }
  if (!FileExists(appDir + name)) {
    std::lock_guard<std::mutex> hold(QueueLock());
    SyncQueueWithDisk();
    ShowStatus("The job file " + name + " is gone");
    return;
  }
  queueJobNumber = QueueJobNumberOfName(name);
  const std::string number = std::to_string(queueJobNumber);
  gui::DisableControl(GadgetResaveJob, false);
  gui::SetText(GadgetResaveJob, "Resave Job " + number);
  gui::ClearItems(GadgetAudioTrack1);
  gui::ClearItems(GadgetAudioTrack2);
  // The analysis refills the track lists; the second load puts the job's own
  // choices back on top.
  LoadJobSettings(name);
  AnalyseSource();
  LoadJobSettings(name);
  ShowStatus("Editing queue work " + number);
}

void ResaveQueuedJob() {
  if (queueJobNumber <= 0) return;
  const std::string number = std::to_string(queueJobNumber);
  // Only a job still queued is written: a file of its own would be a job
  // without its line in queue.bat.
  if (!FileExists(appDir + QueueJobFileName(queueJobNumber))) {
    gui::DisableControl(GadgetResaveJob, true);
    ShowStatus("Queue work " + number + " is no longer queued: nothing was saved");
    return;
  }
  if (!WriteQueueJobFile(queueJobNumber)) return;
  ShowStatus("Resaved queue work " + number);
  gui::DisableControl(GadgetResaveJob, true);
}

}  // namespace tolvana
