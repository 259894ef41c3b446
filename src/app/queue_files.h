#pragma once
// The queue on disk and in the "Queued Job" tab, kept in agreement: the job
// files queue<n>.ini of the program folder are the truth, and after every
// change queue.bat holds one line for each of them and GadgetJobList one
// item, both in the order of the jobs' numbers. Other names (queueABC.ini,
// queue03.ini, ...) are no jobs and are left alone.
#include <mutex>
#include <string>
#include <vector>

namespace tolvana {

struct QueuedJob {
  int number;
  std::string name;  // queue<n>.ini
};

// Held by whatever changes the queue's files or its list (the window's
// buttons and the queue runner's thread).
std::mutex& QueueLock();

// The job files of appDir, by number.
std::vector<QueuedJob> QueueJobsOnDisk();
// The number a new job takes: one above the highest job file there (in any
// spelling of its name); 0 when no number is left.
int NextQueueJobNumber();
// The line of queue.bat for a job file: the running program's full path in
// double quotes, then " " + name + " start kill".
std::string QueueBatchLine(const std::string& name);

// Writes queue.bat and the list anew from the job files on disk (queue.bat
// empty when there are none; deleted instead with `deleteEmptyBatch`). The
// selected item stays selected while its job is there. False when queue.bat
// could not be written.
bool SyncQueueWithDisk(bool deleteEmptyBatch = false);

// "Delete Job" and "Edit Job" act on the selected job: enabled only while
// one is selected. "Resave Job" is disabled once the job being edited is no
// longer queued.
void UpdateQueuedJobButtons();

}  // namespace tolvana
