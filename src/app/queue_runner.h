#pragma once
// The queue runner: the jobs of queue.bat run one after another, each in an
// instance of the program of its own, started as its line says (the
// program's path, queue<n>.ini, "start" and "kill"), from the program folder,
// and waited for up to a time limit chosen from the size of its source. A
// job that fails, hangs past its limit or crashes does not stop the queue:
// how it ended is recorded and the next job runs. A job that made its movie
// leaves the queue at once; one that did not stays queued for another run.
// At the end the status bar and the queue's log say how many jobs made their
// movie and which did not, with the reason from each job's log, and the end
// action the jobs were saved with runs once.
#include <cstdint>

namespace tolvana {

// The longest a job may run, in seconds, for a source of `sourceBytes`: one
// hour, and six more for every GiB of the source.
std::int64_t QueueJobTimeLimitSeconds(std::int64_t sourceBytes);

// Exit codes of a run: every job made its movie (or there was none), some
// did not, queue.bat could not be run at all.
constexpr int QueueAllMade = 0;
constexpr int QueueSomeFailed = 1;
constexpr int QueueNotRun = 2;

// Runs the queue with the limit of each job from `limitSeconds`.
using QueueJobLimit = std::int64_t (*)(std::int64_t sourceBytes);
int RunQueueJobs(QueueJobLimit limitSeconds);

// The thread procedure of "Start Queue": RunQueueJobs with
// QueueJobTimeLimitSeconds; `value` is ignored.
void RunQueue(int value);
// Reserves the queue for a new thread and starts RunQueue on it: the
// thread's number, or 0 (nothing started) while the queue runs or when no
// thread could be started.
int StartQueueRunnerThread();
// True from StartQueueRunnerThread (or the start of RunQueueJobs) to the run's end.
bool QueueRunning();

inline constexpr const char* QueueAlreadyRunningText = "The queue is running already";

}  // namespace tolvana
