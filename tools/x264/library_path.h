#pragma once
// Where Debian's x264 finds our libavisynth.so: the lib/ folder of the
// program folder this shim runs from, put in front of LD_LIBRARY_PATH.
#include <string>

namespace tolvana::x264 {

// The program folder's lib/ for an executable in its bin/ folder ("" when
// the executable's own path cannot be read).
std::string LibraryFolderBeside(const std::string& executable_path);

// A ':' list such as LD_LIBRARY_PATH or LD_PRELOAD with `entry` in front,
// unless it is already one of its entries.
std::string WithEntryInFront(const std::string& current, const std::string& entry);

// Sets LD_LIBRARY_PATH of this process (and so of its children) to hold the
// lib/ folder beside the running executable.
void AddOwnLibraryFolder();

// In a build with AddressSanitizer, puts its runtime in front of LD_PRELOAD:
// libavisynth.so is built with it and x264 is not, and the runtime has to be
// loaded before every other library of the process. Nothing in other builds.
void PreloadSanitizerRuntime();

}  // namespace tolvana::x264
