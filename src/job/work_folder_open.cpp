// Taking the job's work folder: the checks of the output folder, the choice
// among "temp", "temp_1", "temp_2", ..., the making and marking of a new
// folder, and the record of the folder taken and of the job's source, by
// which the clean-ups know them again. Names in the output folder are looked
// at and made through the output folder's descriptor, never through a link.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/state/path_text.h"
#include "job/services/job_failure.h"
#include "job/services/job_record.h"
#include "job/work_folder.h"
#include "job/work_folder_internal.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"

namespace tolvana {

namespace {

constexpr const char* MarkerText =
    "This folder holds the files of Tolvana's jobs; a job deletes them. Keep nothing of your own in it.";

FileIdentity IdentityOf(const struct stat& info) { return {info.st_dev, info.st_ino, true}; }

bool Same(const FileIdentity& identity, const struct stat& info) {
  return identity.known && identity.device == info.st_dev && identity.inode == info.st_ino;
}

std::string ErrorText() { return std::strerror(errno); }

bool HasMarker(int folder) {
  struct stat marker;
  return ::fstatat(folder, WorkFolderMarker, &marker, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(marker.st_mode);
}

int OpenFolderNoFollow(int parent, const std::string& name) {
  return ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// A descriptor of the output folder, or -1 with the reason in `problem`.
int OpenOutputFolder(const std::string& folder, std::string& problem) {
  problem = OutputFolderTextProblem(folder);
  if (!problem.empty()) return -1;
  const std::string path = ResolvePath(WithoutTrailingSlash(folder));
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    problem = errno == ENOENT || errno == ENOTDIR
                  ? "the output folder does not exist: " + folder
                  : "the output folder cannot be read: " + folder + " (" + ErrorText() + ")";
    return -1;
  }
  if (!S_ISDIR(info.st_mode)) {
    problem = "the output folder is a file, not a folder: " + folder;
    return -1;
  }
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    problem = "the output folder cannot be written: " + folder + " (" + ErrorText() + ")";
    return -1;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) problem = "the output folder cannot be read: " + folder + " (" + ErrorText() + ")";
  return fd;
}

// Does the folder hold the job's source, at any depth?
bool HoldsJobSource(const std::string& folder) {
  if (ThisJob().source.sourcePath.empty()) return false;
  char* source = ::realpath(ResolvePath(ThisJob().source.sourcePath).c_str(), nullptr);
  char* inside = ::realpath(folder.c_str(), nullptr);
  const bool holds = source && inside && std::string(source).starts_with(std::string(inside) + "/");
  std::free(source);
  std::free(inside);
  return holds;
}

enum class Candidate { Free, EarlierJobs, Taken };

// What `name` is in the output folder: free, a work folder of an earlier
// job, or taken by something else (what, in `why`).
Candidate Examine(int output, const std::string& name, std::string& why) {
  struct stat info;
  if (::fstatat(output, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return Candidate::Free;
    why = "cannot be examined (" + ErrorText() + ")";
    return Candidate::Taken;
  }
  if (S_ISLNK(info.st_mode)) {
    why = "is a symbolic link";
    return Candidate::Taken;
  }
  if (!S_ISDIR(info.st_mode)) {
    why = "is a file";
    return Candidate::Taken;
  }
  const int folder = OpenFolderNoFollow(output, name);
  const bool marked = folder >= 0 && HasMarker(folder);
  if (folder >= 0) ::close(folder);
  if (!marked) {
    why = std::string("is a folder that no job made (it has no ") + WorkFolderMarker + ")";
    return Candidate::Taken;
  }
  if (HoldsJobSource(ResolvePath(JobChoices().outputDir + name))) {
    why = "holds the job's source";
    return Candidate::Taken;
  }
  return Candidate::EarlierJobs;
}

// Makes `name` in the output folder and marks it; its descriptor, or -1:
// with the reason in `error`, or with `error` empty when something took the
// name meanwhile.
int MakeMarkedFolder(int output, const std::string& name, std::string& error) {
  error.clear();
  if (::mkdirat(output, name.c_str(), 0777) != 0) {
    if (errno != EEXIST) error = ErrorText();
    return -1;
  }
  const int folder = OpenFolderNoFollow(output, name);
  if (folder >= 0 && WriteWorkFolderMarker(folder)) return folder;
  error = ErrorText();
  if (folder >= 0) ::close(folder);
  ::unlinkat(output, name.c_str(), AT_REMOVEDIR);
  return -1;
}

std::string CandidateName(int number) {
  return number == 0 ? std::string(WorkFolderName) : std::string(WorkFolderName) + "_" + std::to_string(number);
}

// A descriptor of `name` when the job takes it as its work folder (made and
// marked now, or an earlier job's), else -1 with what is in the way in
// `why`, or with `failure` set when the folder could not be made.
int TakeCandidate(int output, const std::string& name, std::string& why, std::string& failure) {
  switch (Examine(output, name, why)) {
    case Candidate::Free: {
      const int folder = MakeMarkedFolder(output, name, failure);
      if (folder < 0) why = "was made by something else meanwhile";
      return folder;
    }
    case Candidate::EarlierJobs: {
      const int folder = OpenFolderNoFollow(output, name);
      if (folder < 0) why = "cannot be opened (" + ErrorText() + ")";
      return folder;
    }
    case Candidate::Taken:
      break;
  }
  return -1;
}

bool FailToOpen(const std::string& reason) {
  FailRunningJob(reason);
  const std::string text = RunningJobFailureText();
  std::fprintf(stderr, "tolvana: %s\n", text.c_str());
  gui::SetText(StatusBarMain, text);
  return false;
}

void RememberJobSource() {
  if (ThisJob().source.sourcePath.empty()) return;
  const std::string path = ResolvePath(ThisJob().source.sourcePath);
  struct stat info;
  if (::stat(path.c_str(), &info) == 0) ThisJob().jobSource = IdentityOf(info);
  if (::lstat(path.c_str(), &info) == 0) ThisJob().jobSourceName = IdentityOf(info);
}

}  // namespace

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool WriteWorkFolderMarker(int folder) {
  const int marker = ::openat(folder, WorkFolderMarker, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (marker < 0) return false;
  const std::string text = std::string(MarkerText) + "\r\n";
  const bool written = ::write(marker, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return ::close(marker) == 0 && written;
}

bool OpenWorkFolder() {
  ThisJob().jobWorkFolder = {};
  ThisJob().jobSource = {};
  ThisJob().jobSourceName = {};
  ThisJob().workFolderNotice.clear();
  ChangeKeptChoice(&JobSettings::outputDir, FolderWithSeparator(JobChoices().outputDir));
  const std::string outputDir = JobChoices().outputDir;
  ThisJob().workDir = outputDir;
  std::string problem;
  const int output = OpenOutputFolder(outputDir, problem);
  if (output < 0) return FailToOpen(problem);
  RememberJobSource();

  std::string whyNotTemp;
  for (int number = 0; number <= LastWorkFolderNumber; ++number) {
    const std::string name = CandidateName(number);
    std::string why, failure;
    const int folder = TakeCandidate(output, name, why, failure);
    if (!failure.empty()) {
      ::close(output);
      return FailToOpen("the work folder " + outputDir + name + " cannot be made (" + failure + ")");
    }
    struct stat info;
    const bool taken = folder >= 0 && ::fstat(folder, &info) == 0;
    if (folder >= 0) ::close(folder);
    if (!taken) {
      if (number == 0) whyNotTemp = why;
      continue;
    }
    ::close(output);
    ThisJob().jobWorkFolder = IdentityOf(info);
    ThisJob().workDir = outputDir + name + "/";
    if (number > 0)
      ThisJob().workFolderNotice = "The folder " + outputDir + WorkFolderName + " " + whyNotTemp +
                                   ": the job works in " + ThisJob().workDir + " instead";
    return true;
  }
  ::close(output);
  return FailToOpen("no work folder can be made in " + outputDir + ": " + WorkFolderName + " and " + CandidateName(1) +
                    " to " + CandidateName(LastWorkFolderNumber) + " are all taken");
}

void MakeWorkFolderIfMissing(const std::string& outputFolder) {
  std::string problem;
  const int output = OpenOutputFolder(FolderWithSeparator(outputFolder), problem);
  if (output < 0) return;
  std::string why;
  if (Examine(output, WorkFolderName, why) == Candidate::Free) {
    const int folder = MakeMarkedFolder(output, WorkFolderName, why);
    if (folder >= 0) ::close(folder);
  }
  ::close(output);
}

int OpenJobWorkFolder(const std::string& folder) {
  if (!ThisJob().jobWorkFolder.known || folder.empty()) return -1;
  const int fd =
      ::open(ResolvePath(WithoutTrailingSlash(folder)).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !Same(ThisJob().jobWorkFolder, info) || !HasMarker(fd)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool IsJobWorkFolder(const std::string& folder) {
  const int fd = OpenJobWorkFolder(folder);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool IsJobSource(const struct stat& entry) {
  return Same(ThisJob().jobSource, entry) || Same(ThisJob().jobSourceName, entry);
}

void CloseJobWorkFolder() { ThisJob().jobWorkFolder = {}; }

std::string TakeWorkFolderNotice() {
  std::string notice;
  notice.swap(ThisJob().workFolderNotice);
  return notice;
}

}  // namespace tolvana
