#pragma once
// The shared globals of the encoding job and its source intake. The job
// thread writes most of them; the interlace test, the preview and the window
// read and write some of them too. Nothing locks them (one job at a time).
#include <cstdint>
#include <string>

namespace tolvana {

// ---- the job driver ----
extern int jobFinished;  // 1 once the last job has reached its reset

}  // namespace tolvana
