#include "job/intake/analysis_folder.h"

#include <filesystem>
#include <system_error>

#include "platform/files/files.h"

namespace tolvana {

std::string AnalysisFolderOf(const std::string& source) {
  const std::string key = FileStateKey(ResolvePath(source));
  const std::string cache = UserCacheFolder();
  if (key.empty() || cache.empty()) return "";
  return cache + "analysis/" + key + "/";
}

std::string FreshAnalysisFolderOf(const std::string& source, std::string& error) {
  const std::string folder = AnalysisFolderOf(source);
  if (folder.empty()) {
    error = "no folder for the analysis of " + source +
            " (the source cannot be read, or neither XDG_CACHE_HOME nor HOME names a cache folder)";
    return "";
  }
  namespace stdfs = std::filesystem;
  std::error_code failure;
  stdfs::create_directories(folder, failure);
  if (failure || !IsDirectory(folder)) {
    error = "cannot create the analysis folder " + folder + (failure ? ": " + failure.message() : "");
    return "";
  }
  for (const stdfs::directory_entry& entry : stdfs::directory_iterator(folder, failure)) {
    std::error_code ignored;
    stdfs::remove_all(entry.path(), ignored);
  }
  if (failure || !ListDirectory(folder, "*.*").empty()) {
    error = "cannot empty the analysis folder " + folder;
    return "";
  }
  return folder;
}

}  // namespace tolvana
