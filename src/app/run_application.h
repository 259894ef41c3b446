#pragma once
// The program's entry and main body.

namespace tolvana {

// JobNotStarted: the job asked for with "start" could not start (its job
// file was refused, or no job thread could be started), or the queue file
// named is not the program folder's queue.bat. Queue: a queue file was
// named, whose jobs are to run now.
enum class StartUpResult { Continue, End, JobNotStarted, Queue };

// The exit code of a program whose "start" job did not start.
constexpr int JobNotStartedExitCode = 2;

// Start-up before the event loop, in order: platform, version and fonts,
// language codes, pictures, start values, command line, main window, tool
// folders and search paths, checks of outside programs, settings, the "start"
// job, the tip and the queue. End when the program is to end at once (a help
// switch, or no main window).
StartUpResult PrepareApplication(int argc, char** argv);

// Runs start-up, then the event loop of the main window until it is closed;
// with a queue file, the queue's jobs (RunQueueJobs) and its exit code.
// Without a window it prints what start-up did, lets the job of "start" run
// to its end, and ends. Returns the process exit code: 0, or
// JobNotStartedExitCode when the job of "start" did not start and the
// program was to end after it ("kill") or has no window.
int RunApplication(int argc, char** argv);

}  // namespace tolvana
