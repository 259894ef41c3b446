#pragma once
// The buttons of the queue in the main window: "Add to Queue" on the Basic
// Settings tab, and "Clear Job List", "Delete Job", "Edit Job" and "Resave
// Job" on the Queued Job tab; and the list rebuilt from the job files at
// start-up. The job run itself is the queue runner's (app/queue_runner.h).
namespace tolvana {

// Writes the window's settings as a new job file, numbered one above the
// highest there, and lists it with its line in queue.bat; shows "Start Queue".
void AddJobToQueue();
// The list and queue.bat from the job files on disk; with jobs waiting, the
// status text, the "Queue" message and "Start Queue".
void RebuildQueue();
// The selected job's file deleted; nothing without a selection. With the
// list then empty, "Start Encoding" on, "Start Queue" off, "Deleted all queue jobs".
void DeleteQueuedJob();
// Every listed job's file deleted, queue.bat with them; "Start Encoding"
// on, "Start Queue" off.
void ClearJobList();
// The selected job loaded into the window for editing, "Resave Job <n>"
// enabled; nothing without a selection or while a job runs.
void EditQueuedJob();
// The window's settings written into the file of the job being edited,
// while it is still queued.
void ResaveQueuedJob();

}  // namespace tolvana
