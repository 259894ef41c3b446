#pragma once
// Threads by number, as the window starts them: the job, the queue runner,
// the interlace test, the preview and the chapter editor. A thread is never
// stopped from outside; it ends by returning.
#include <string>

namespace tolvana {

using ThreadProcedure = void (*)(int value);

// Starts procedure(value) on a new thread; its number (above 0), or 0 when
// no thread could be started.
int StartThread(ThreadProcedure procedure, int value);
// A poll of zero length: true while the thread numbered `thread` runs.
bool ThreadRunning(int thread);
// How many of the threads started here still run.
int RunningThreadCount();

}  // namespace tolvana
