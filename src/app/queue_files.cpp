/*
 * Rebuilds the queue's batch file, list and buttons from one reading of the program folder.
 * SyncQueueWithDisk passes the same sorted jobs to the batch writer and the list, then counts them
 * and sets the buttons from the resulting selection. No function here takes QueueLock itself: the
 * caller holds it around the whole change, and locking it again inside would not work, as a
 * std::mutex is not recursive.
 */
#include "app/queue_files.h"

#include <algorithm>
#include <climits>

#include "app/replace_file.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/state/queue_job_names.h"
#include "platform/files/ascii_case.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/process/process.h"

namespace tolvana {
namespace {

std::string LowerCase(std::string text) {
  for (char& c : text) c = ToLowerAscii(c);
  return text;
}

bool WriteQueueBatch(const std::vector<QueuedJob>& jobs, bool deleteEmpty) {
  const std::string path = appDir + QueueBatchName;
  if (jobs.empty() && deleteEmpty) return !FileExists(path) || DeleteFile(path);
  std::vector<std::string> lines;
  for (const QueuedJob& job : jobs) lines.push_back(QueueBatchLine(job.name));
  // The lines go to a new file first, so a failed write leaves the existing batch as it was and
  // only the new file is deleted.
  const std::string newPath = NewFileBeside(path);
  if (WriteTextLines(newPath, lines)) return ReplaceWithNewFile(newPath, path);
  DeleteFile(newPath);
  return false;
}

// The list made to show `jobs` item by item (both are in the order of the
// numbers), so that it never shows anything between the old and the new
// state, and the selection stays with its item.
void ShowQueuedJobs(const std::vector<QueuedJob>& jobs) {
  int row = 0;
  for (const QueuedJob& job : jobs) {
    // Rows numbered below this job have lost their file. With rows 1, 2, 4 and jobs 2, 4, 5, row 1
    // goes, 2 and 4 stay, and 5 is added last.
    while (row < gui::CountItems(GadgetJobList) &&
           QueueJobNumberOfName(gui::GetItemText(GadgetJobList, row)) < job.number)
      gui::RemoveItem(GadgetJobList, row);
    if (row < gui::CountItems(GadgetJobList) && gui::GetItemText(GadgetJobList, row) == job.name) {
      ++row;
      continue;
    }
    gui::AddItem(GadgetJobList, row++, job.name);
  }
  while (row < gui::CountItems(GadgetJobList)) gui::RemoveItem(GadgetJobList, row);
}

}  // namespace

std::mutex& QueueLock() {
  static std::mutex lock;
  return lock;
}

std::vector<QueuedJob> QueueJobsOnDisk() {
  std::vector<QueuedJob> jobs;
  for (const DirectoryEntry& entry : ListDirectory(appDir, "queue*.ini")) {
    const int number = QueueJobNumberOfName(entry.name);
    if (number > 0 && !entry.isDirectory) jobs.push_back({number, entry.name});
  }
  std::sort(jobs.begin(), jobs.end(), [](const QueuedJob& a, const QueuedJob& b) { return a.number < b.number; });
  return jobs;
}

// Names are lower-cased so that a file spelled Queue7.ini counts too: with 7 the highest, the
// result is 8.
int NextQueueJobNumber() {
  int highest = 0;
  for (const DirectoryEntry& entry : ListDirectory(appDir, "queue*.ini"))
    highest = std::max(highest, QueueJobNumberOfName(LowerCase(entry.name)));
  // An empty folder gives 1; INT_MAX is caught before the addition, which would overflow.
  return highest == INT_MAX ? 0 : highest + 1;
}

std::string QueueBatchLine(const std::string& name) {
  return "\"" + RunningProgramPath() + "\" " + name + " start kill";
}

bool SyncQueueWithDisk(bool deleteEmptyBatch) {
  const std::vector<QueuedJob> jobs = QueueJobsOnDisk();
  const bool written = WriteQueueBatch(jobs, deleteEmptyBatch);
  // The list follows the disk even when the batch could not be written.
  ShowQueuedJobs(jobs);
  queueJobTotal = static_cast<int>(jobs.size());
  UpdateQueuedJobButtons();
  return written;
}

void UpdateQueuedJobButtons() {
  const bool selected = gui::GetState(GadgetJobList) >= 0;
  gui::DisableControl(GadgetDeleteJob, !selected);
  gui::DisableControl(GadgetEditJob, !selected);
  if (queueJobNumber > 0 && !FileExists(appDir + QueueJobFileName(queueJobNumber)))
    gui::DisableControl(GadgetResaveJob, true);
}

}  // namespace tolvana
