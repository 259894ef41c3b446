#pragma once
// The end of the program while threads may still run (closing the window
// during a job, or the "kill" argument at the end of a job): the process ends
// at once with the exit code; no thread is waited for or stopped, and outside
// programs a job started run on.

#include <mutex>

namespace tolvana {

[[noreturn]] void EndProgram(int exitCode);

// Held while start-up tells what it did about the job it has just started:
// a job that ends the program at once waits for that text to be printed.
std::mutex& EndProgramLock();

}  // namespace tolvana
