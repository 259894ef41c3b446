#pragma once
// What the work folder's sources share; not for the rest of the program.
#include <sys/stat.h>

#include <string>

namespace tolvana {

// `path` without its final "/" (a lone "/" stays).
std::string WithoutTrailingSlash(std::string path);

// An open descriptor of `folder` when it is the job's work folder
// (IsJobWorkFolder), -1 otherwise; the caller closes it. Every deletion goes
// through it, so a folder that took the name meanwhile is never touched.
int OpenJobWorkFolder(const std::string& folder);
// True when `entry` (as lstat sees it) is the job's source as it was at the
// start of the job, or the link by which the source was named.
bool IsJobSource(const struct stat& entry);
// Writes the marker into a folder that has none; false when it could not.
bool WriteWorkFolderMarker(int folder);
// Forgets the job's work folder (it was kept under a new name or removed).
void CloseJobWorkFolder();
// The line CleanTempFolder logs about the folder taken in place of "temp"
// ("" when "temp" was taken); taken once.
std::string TakeWorkFolderNotice();

}  // namespace tolvana
