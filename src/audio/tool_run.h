#pragma once
// How the audio stages run an outside program whose exit code they read.
#include <string>

namespace tolvana {

// Starts the program with the start flags of platform/process/process.h and
// waits for it; its exit code, -1 when it could not be started (which the
// job's start-failure observer reports).
int RunAndWait(const std::string& program, const std::string& parameters, const std::string& folder, int flags);

}  // namespace tolvana
