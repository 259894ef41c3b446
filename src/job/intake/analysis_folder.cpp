#include "job/intake/analysis_folder.h"

#include <filesystem>

#include "platform/files/cache_folder.h"
#include "platform/files/files.h"

namespace tolvana {

std::string FreshSourceAnalysisFolder(const std::string& source) {
  const std::string root = TolvanaCacheFolder();
  const std::string name = FileCacheName(ResolvePath(source));
  if (root.empty() || name.empty()) return "";
  const std::string folder = root + "analysis/" + name + "/";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!IsDirectory(folder)) return "";
  for (const DirectoryEntry& entry : ListDirectory(folder, "*.*"))
    if (!entry.isDirectory) DeleteFile(folder + entry.name);
  return folder;
}

}  // namespace tolvana
