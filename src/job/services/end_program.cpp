#include "job/services/end_program.h"

#include <cstdio>
#include <cstdlib>

namespace tolvana {

std::mutex& EndProgramLock() {
  static std::mutex lock;
  return lock;
}

void EndProgram(int exitCode) {
  // Never let go: the process ends while it is held.
  EndProgramLock().lock();
  // No destructors run: other threads may still be using the globals.
  std::fflush(nullptr);
  std::_Exit(exitCode);
}

}  // namespace tolvana
