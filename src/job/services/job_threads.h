#pragma once
// Threads by number, as the window starts them: the job, the queue runner,
// the interlace test, the preview and the chapter editor. A thread is never
// stopped from outside; it ends by returning, and a thread that runs a
// window is asked to end by closing that window, as its user would.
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

// Notes the window that the thread numbered `thread` runs.
void SetThreadWindow(int thread, int window);
// Asks the thread to end by closing its window (a thread without a window
// is left to end by itself) and waits up to timeoutMs for its end. True
// once it has ended.
bool EndThreadThroughItsWindow(int thread, int timeoutMs);

}  // namespace tolvana
