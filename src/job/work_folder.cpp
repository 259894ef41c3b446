#include "job/work_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/services/date_values.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/work_folder_internal.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"

namespace tolvana {

namespace {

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

// The names in the open work folder other than "." and "..".
std::vector<std::string> EntryNames(int folder) {
  std::vector<std::string> names;
  // A descriptor of its own, so that every listing starts at the top.
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return names;
  DIR* entries = ::fdopendir(listing);
  if (entries == nullptr) {
    ::close(listing);
    return names;
  }
  while (const dirent* entry = ::readdir(entries)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(entries);
  return names;
}

// Deletes what jobs wrote into the open work folder: every entry that is no
// folder, but the marker and the job's source. A link is deleted as a link.
void DeleteJobFiles(int folder) {
  for (const std::string& name : EntryNames(folder)) {
    struct stat info;
    if (name == WorkFolderMarker || ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISDIR(info.st_mode) && !IsJobSource(info)) ::unlinkat(folder, name.c_str(), 0);
  }
}

void CreateEmptyFileIn(int folder, const char* name) {
  const int file = ::openat(folder, name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (file >= 0) ::close(file);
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
  const std::string notice = TakeWorkFolderNotice();
  if (!notice.empty()) LogLine(notice);
  if (!WorkFolderNamePassesGuard(ThisJob().workDir, false)) return;
  const int folder = OpenJobWorkFolder(ThisJob().workDir);
  if (folder < 0) return;
  DeleteJobFiles(folder);
  CreateEmptyFileIn(folder, "dummy.log");
  ::close(folder);
}

void CleanUpAfterJob() {
  DeleteFile(appDir + "checkmedia.txt");
  DeleteFile(appDir + "dvdinfo.txt");
  if (ThisJob().workFolderKept || !WorkFolderNamePassesGuard(ThisJob().workDir, true)) return;
  const int folder = OpenJobWorkFolder(ThisJob().workDir);
  if (folder < 0) return;
  DeleteJobFiles(folder);
  // Only an empty folder goes; one that holds the DVD rip stays marked for the next job.
  const std::vector<std::string> left = EntryNames(folder);
  if (left.size() == 1 && left[0] == WorkFolderMarker && ::unlinkat(folder, WorkFolderMarker, 0) == 0) {
    if (::rmdir(ResolvePath(WithoutTrailingSlash(ThisJob().workDir)).c_str()) == 0)
      CloseJobWorkFolder();
    else
      WriteWorkFolderMarker(folder);
  }
  ::close(folder);
}

std::string KeptWorkFolderPath() {
  const std::string work = WithoutTrailingSlash(ThisJob().workDir);
  const std::size_t slash = work.rfind('/');
  const std::string parent = slash == std::string::npos ? "" : work.substr(0, slash + 1);
  return parent + JobChoices().outputName + "_" + std::to_string(DateValueNow());
}

bool KeepWorkFolder(const std::string& keptPath) {
  if (!IsJobWorkFolder(ThisJob().workDir) || !MoveFolder(WithoutTrailingSlash(ThisJob().workDir), keptPath))
    return false;
  // The folder is the user's now: no later job empties it.
  DeleteFile(keptPath + "/" + WorkFolderMarker);
  CloseJobWorkFolder();
  ThisJob().workDir = keptPath + "/";
  ThisJob().workFolderKept = true;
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
