#pragma once
// The shared globals of the encoding job and its source intake. The job
// thread writes most of them; the interlace test, the preview and the window
// read and write some of them too. Nothing locks them (one job at a time).
#include <cstdint>
#include <string>

namespace tolvana {

// ---- the job driver ----
extern int jobFinished;  // 1 once the last job has reached its reset

// ---- the job log ----
extern std::string logTimeText;  // "hh:mm:ss" of the line being written

// ---- console windows of outside programs ----
extern int windowEnumStarted;           // 0: the next step starts from the first window
extern int windowEnumHandle;            // the window the enumeration stands on
extern std::string windowTitle;         // title last returned by the enumeration
extern std::string matchedWindowTitle;  // title of the last window minimised
extern int windowMatched;               // 1 once a window was minimised

// ---- programs started at idle priority ----
extern int startupShowWindow;  // show mode of the next RunAndWaitAtIdlePriority start
extern int idleProgram;        // number of the program it started last (0 = none)

}  // namespace tolvana
