#include "platform/files/cache_folder.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace tolvana {

namespace {

std::uint64_t Fnv1a(const std::string& text) {
  std::uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace

std::string TolvanaCacheFolder() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && *xdg == '/') return std::string(xdg) + "/tolvana/";
  const char* home = std::getenv("HOME");
  if (!home || !*home) return "";
  return std::string(home) + "/.cache/tolvana/";
}

std::string FileCacheName(const std::string& path) {
  namespace stdfs = std::filesystem;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return "";
  std::error_code ec;
  stdfs::path full = stdfs::weakly_canonical(stdfs::absolute(path), ec);
  if (ec) full = stdfs::absolute(path);
  const std::string key = full.string() + '\0' + std::to_string(st.st_size) + '\0' +
                          std::to_string(std::int64_t(st.st_mtim.tv_sec)) + '.' + std::to_string(st.st_mtim.tv_nsec);
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a(key)));
  return full.filename().string() + "-" + hash;
}

}  // namespace tolvana
