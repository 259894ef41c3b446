#include "app/tool_folders.h"

#include "app/state/globals.h"
#include "platform/system/system.h"

namespace tolvana {

void FixToolFolders(const std::string& programFolder) {
  appDir = programFolder;
  if (appDir.empty() || appDir.back() != '/') appDir += '/';
  toolsDir = appDir + "exe/";
  filterDir = toolsDir + "filter/";
  matroskaDir = toolsDir + "matroska/";
  beSweetDir = toolsDir + "BeSweet/";
  scriptDir = toolsDir + "Script/";
  workDir = appDir;
}

void ExtendSearchPaths() {
  originalPath = GetEnvironmentVariable("PATH");
  // Lists are written with ";" as the program always has; the environment
  // layer turns them into ":" lists and drops empty entries.
  SetEnvironmentVariable("PATH", originalPath + ";" + toolsDir + "encoder/;" + beSweetDir + ";" + filterDir + ";" +
                                     toolsDir + "eac3to;" + toolsDir + "matroska;");
  SetEnvironmentVariable("LD_LIBRARY_PATH", appDir + "lib/;" + GetEnvironmentVariable("LD_LIBRARY_PATH"));
}

}  // namespace tolvana
