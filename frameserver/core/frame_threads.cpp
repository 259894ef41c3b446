#include "frameserver/core/frame_threads.h"

#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

namespace tolvana::fs {

int Processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

int FrameThreads() {
  if (const char* text = std::getenv("TOLVANA_FRAME_THREADS")) {
    const std::string value = text;
    if (!value.empty() && value.size() <= 2 && value.find_first_not_of("0123456789") == std::string::npos) {
      const int n = std::stoi(value);
      if (n >= 1 && n <= kMaxFrameThreads) return n;
    }
  }
  return std::clamp(Processors(), 1, kMaxFrameThreads);
}

}  // namespace tolvana::fs
