#pragma once
// A window that runs on a thread of its own and exists once: the chapter
// editor, the preview.
#include <atomic>
#include <string>

#include "job/services/job_threads.h"

namespace tolvana {

// Starts `procedure` as a thread (its number to helperThread) unless `open`
// says that the window is open already: then that window is brought up.
// `open` is set here and cleared by the procedure when its window is done.
// `what` names the window in the status bar ("chapter editor").
void StartWindowThread(std::atomic<bool>& open, ThreadProcedure procedure, int window, const std::string& what);

}  // namespace tolvana
