#pragma once
// The queue's log: appDir + "queue.log", one line a message as the job log
// writes its lines ("hh:mm:ss message"), appended run after run. Each line
// is also a new last line of the log tab, and printed on standard output
// when there is no window.
#include <string>

namespace tolvana {

inline constexpr const char* QueueLogName = "queue.log";

void QueueLogLine(const std::string& message);

}  // namespace tolvana
