#pragma once
// The names of the queue's files, which the window, the queue runner and a
// queued job's own instance read alike: a job file is "queue" + n + ".ini" in
// the program folder, n a positive whole number in plain decimal, and each
// line of queue.bat starts the program with such a file, "start" and "kill".
#include <string>

namespace tolvana {

inline constexpr const char* QueueBatchName = "queue.bat";

// "queue" + n + ".ini".
std::string QueueJobFileName(int number);
// The number n of a file named exactly "queue" + n + ".ini" (n from 1 to the
// largest 32-bit number, without leading zeros); 0 for any other name, such
// as queueABC.ini, queue03.ini, queue0.ini or Queue3.ini.
int QueueJobNumberOfName(const std::string& fileName);

// True for the command line of a queue.bat line: a queue job file, "start"
// and "kill". Such an instance runs its one job unattended.
bool IsQueuedJobCommandLine(const std::string& file, const std::string& start, const std::string& after);

}  // namespace tolvana
