#include "app/tool_folders.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/state/globals.h"
#include "app/state/path_text.h"
#include "job/services/job_record.h"
#include "platform/files/files.h"
#include "platform/process/process.h"
#include "platform/system/system.h"

namespace tolvana {

std::string CurrentDirectory() {
  std::error_code error;
  return std::filesystem::current_path(error).string();
}

bool IsProgramFolder(const std::string& folder) {
  if (folder.empty()) return false;
  const std::string base = FolderWithSeparator(folder);
  return IsDirectory(base + "exe") || IsDirectory(base + "profiles");
}

std::string ProgramFolderFor(const std::string& startFolder, const std::string& programFileFolder) {
  if (IsProgramFolder(startFolder) || !IsProgramFolder(programFileFolder)) return startFolder;
  return programFileFolder;
}

std::string EnterProgramFolder() {
  const std::string start = CurrentDirectory();
  const std::string folder = ProgramFolderFor(start, RunningProgramFolder());
  if (folder == start) return "";
  const std::string notStart = "started in " + start + ", which holds neither exe/ nor profiles/";
  if (chdir(folder.c_str()) != 0)
    return notStart + ", and the program's own folder " + folder + " cannot be entered (" + std::strerror(errno) +
           "): the program folder is " + FolderWithSeparator(start);
  return notStart + ": the program folder is " + FolderWithSeparator(folder);
}

void FixToolFolders(const std::string& programFolder) {
  appDir = programFolder;
  if (appDir.empty() || appDir.back() != '/') appDir += '/';
  toolsDir = appDir + "exe/";
  filterDir = toolsDir + "filter/";
  matroskaDir = toolsDir + "matroska/";
  beSweetDir = toolsDir + "BeSweet/";
  scriptDir = toolsDir + "Script/";
  ThisJob().workDir = appDir;
}

std::string ProgramFolderPath(const std::string& name) { return name.starts_with("/") ? name : appDir + name; }

void ExtendSearchPaths() {
  originalPath = GetEnvironmentVariable("PATH");
  // Lists are written with ";" as the program always has; the environment
  // layer turns them into ":" lists and drops empty entries.
  SetEnvironmentVariable("PATH", originalPath + ";" + toolsDir + "encoder/;" + beSweetDir + ";" + filterDir + ";" +
                                     toolsDir + "eac3to;" + toolsDir + "matroska;");
  SetEnvironmentVariable("LD_LIBRARY_PATH", appDir + "lib/;" + GetEnvironmentVariable("LD_LIBRARY_PATH"));
}

}  // namespace tolvana
