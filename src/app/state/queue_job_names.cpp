#include "app/state/queue_job_names.h"

#include <climits>

namespace tolvana {

std::string QueueJobFileName(int number) { return "queue" + std::to_string(number) + ".ini"; }

int QueueJobNumberOfName(const std::string& fileName) {
  const std::string prefix = "queue", suffix = ".ini";
  if (fileName.size() <= prefix.size() + suffix.size() || fileName.compare(0, prefix.size(), prefix) != 0 ||
      fileName.compare(fileName.size() - suffix.size(), suffix.size(), suffix) != 0)
    return 0;
  const std::string digits = fileName.substr(prefix.size(), fileName.size() - prefix.size() - suffix.size());
  if (digits[0] < '1' || digits[0] > '9') return 0;
  long long number = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
    if (number > INT_MAX) return 0;
  }
  return static_cast<int>(number);
}

bool IsQueuedJobCommandLine(const std::string& file, const std::string& start, const std::string& after) {
  return QueueJobNumberOfName(file) > 0 && start == "start" && after == "kill";
}

}  // namespace tolvana
