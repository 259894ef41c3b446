#include "job/work_folder.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/services/date_values.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"

namespace tolvana {

bool workFolderKept = false;

namespace {

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string LastFolderName(const std::string& folder) {
  const std::string path = WithoutTrailingSlash(folder);
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string LowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return text;
}

void CreateEmptyFile(const std::string& path) {
  if (std::FILE* file = CreateFileAnew(path)) std::fclose(file);
}

void DeleteFilesOf(const std::string& folder) {
  for (const DirectoryEntry& entry : ListDirectory(folder, "*.*")) {
    if (!entry.isDirectory) DeleteFile(folder + entry.name);
  }
}

bool CopyFolderTree(const std::string& from, const std::string& to) {
  if (!CreateDirectory(to)) return false;
  for (const DirectoryEntry& entry : ListDirectory(from, "*.*")) {
    const std::string source = from + "/" + entry.name;
    const std::string target = to + "/" + entry.name;
    const bool copied = entry.isDirectory ? CopyFolderTree(source, target) : CopyFile(source, target);
    if (!copied) return false;
  }
  return true;
}

}  // namespace

bool WorkFolderNamePassesGuard(const std::string& folder, bool ignoreCase) {
  const std::string name = LastFolderName(folder);
  return (ignoreCase ? LowerCase(name) : name).find("temp") != std::string::npos;
}

void CleanTempFolder() {
  gui::SetText(StatusBarMain, "Cleaning temporary directory");
  CreateEmptyFile(workDir + "dummy.log");
  if (WorkFolderNamePassesGuard(workDir, false)) DeleteFilesOf(workDir);
  CreateEmptyFile(workDir + "dummy.log");
}

void CleanUpAfterJob() {
  DeleteFile(appDir + "checkmedia.txt");
  DeleteFile(appDir + "dvdinfo.txt");
  for (const char* profile : {"x264profile.xml", "xvidprofile.xml", "wmvprofile.xml"}) DeleteFile(outputDir + profile);
  if (workFolderKept || !WorkFolderNamePassesGuard(workDir, true)) return;
  DeleteFilesOf(workDir);
  // Only an empty folder goes; the DVD rip folder keeps it.
  ::rmdir(ResolvePath(WithoutTrailingSlash(workDir)).c_str());
}

std::string KeptWorkFolderPath() {
  const std::string work = WithoutTrailingSlash(workDir);
  const std::size_t slash = work.rfind('/');
  const std::string parent = slash == std::string::npos ? "" : work.substr(0, slash + 1);
  return parent + gui::GetText(GadgetOutputName) + "_" + std::to_string(DateValueNow());
}

bool KeepWorkFolder(const std::string& keptPath) {
  if (!MoveFolder(WithoutTrailingSlash(workDir), keptPath)) return false;
  workDir = keptPath + "/";
  workFolderKept = true;
  return true;
}

bool MoveFolder(const std::string& from, const std::string& to) {
  if (RenameFile(from, to)) return true;
  if (!IsDirectory(from) || FileExists(to)) return false;
  if (!CopyFolderTree(ResolvePath(from), to)) {
    DeleteDirectory(to);
    return false;
  }
  DeleteDirectory(from);
  return true;
}

}  // namespace tolvana
