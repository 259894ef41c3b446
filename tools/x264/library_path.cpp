#include "library_path.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

namespace tolvana::x264 {

std::string LibraryFolderBeside(const std::string& executable_path) {
  if (executable_path.empty()) return "";
  std::filesystem::path bin = std::filesystem::path(executable_path).parent_path();
  return (bin.parent_path() / "lib").string();
}

std::string WithEntryInFront(const std::string& current, const std::string& entry) {
  if (entry.empty()) return current;
  std::size_t start = 0;
  while (start <= current.size()) {
    std::size_t end = current.find(':', start);
    if (end == std::string::npos) end = current.size();
    if (current.compare(start, end - start, entry) == 0 && end - start == entry.size()) return current;
    start = end + 1;
  }
  return current.empty() ? entry : entry + ":" + current;
}

void AddOwnLibraryFolder() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return;
  std::string folder = LibraryFolderBeside(std::string(buffer, std::size_t(n)));
  const char* current = std::getenv("LD_LIBRARY_PATH");
  std::string value = WithEntryInFront(current ? current : "", folder);
  setenv("LD_LIBRARY_PATH", value.c_str(), 1);
}

void PreloadSanitizerRuntime() {
#ifdef TOLVANA_ASAN_RUNTIME
  const char* current = std::getenv("LD_PRELOAD");
  std::string value = WithEntryInFront(current ? current : "", TOLVANA_ASAN_RUNTIME);
  setenv("LD_PRELOAD", value.c_str(), 1);
#endif
}

}  // namespace tolvana::x264
