#pragma once
// The job's work folder (workDir during a job): a folder of the output
// folder that a job made and marked as its own, "temp", or "temp_1",
// "temp_2", ... when "temp" is something else. It is emptied at the start of
// a job, removed after it on request, or kept under a new name beside the
// output. Only what jobs wrote there is ever deleted: nothing in a folder
// without the marker, nothing through a symbolic link, never the job's source.
#include <string>

namespace tolvana {

// The file that marks a folder as a work folder made by a job.
inline constexpr const char* WorkFolderMarker = ".tolvana-work";
// The work folder's name, and the stem of the names beside it.
inline constexpr const char* WorkFolderName = "temp";
// The last number tried beside "temp" ("temp_1" to "temp_99").
inline constexpr int LastWorkFolderNumber = 99;

// Start step 5. Gives the job's outputDir its final "/" when it lacks one
// (the window keeps its own), then takes the work folder of the job: "temp"
// when nothing has that name (it is made and marked) or when it is the work
// folder of an earlier job; otherwise
// (the user's own folder, a link, a file, or a folder that holds the source)
// the first of "temp_1", "temp_2", ... that is free or such a work folder,
// which the job log names (CleanTempFolder). workDir becomes the folder.
// False when the output folder cannot take one (its text is unusable, it is
// missing, no folder, or cannot be written) or when no name is left: the job
// fails with the reason (FailRunningJob), which standard error and the
// status bar tell at once (the log may be impossible to write), nothing is
// written, and workDir is outputDir.
bool OpenWorkFolder();

// Makes outputFolder + "temp" as a marked work folder when nothing of that
// name is there and the folder's text can take one (the defaults loader does
// so at start-up). Whatever is there already is left as it is.
void MakeWorkFolderIfMissing(const std::string& outputFolder);

// True when `folder` is the work folder OpenWorkFolder took for this job:
// the same folder (not a link to it, not another folder that took its
// name), its marker still in it.
bool IsJobWorkFolder(const std::string& folder);

// Empties the work folder: the files that jobs wrote there, and only in the
// job's work folder (IsJobWorkFolder) whose name holds "temp"
// (case-sensitive); subfolders (the DVD rip), the marker and the job's source
// stay. Leaves an empty dummy.log in it, and logs which folder the job works
// in when "temp" could not be taken.
void CleanTempFolder();
// Removes the job's leftovers: appDir's checkmedia.txt and dvdinfo.txt, and
// the job's work folder (its files as CleanTempFolder deletes them, then the
// folder when nothing else is left) when its name holds "temp" in any case.
// A work folder kept under a new name by this job is left alone, and so is
// every file of the output folder.
void CleanUpAfterJob();

// True when the last folder name of `folder` holds "temp" (any case when
// ignoreCase), the test both clean-ups make before they delete anything.
bool WorkFolderNamePassesGuard(const std::string& folder, bool ignoreCase);

// The name the work folder is kept under: the parent of workDir + the text of
// GadgetOutputName + "_" + the date value now (no trailing "/").
std::string KeptWorkFolderPath();
// Moves the job's work folder to KeptWorkFolderPath(); workDir follows it,
// and the folder, no longer marked, is the user's. False (workDir unchanged)
// when the move failed or workDir is not the job's work folder.
bool KeepWorkFolder(const std::string& keptPath);

// Moves a folder; never replaces anything at `to`. Where a rename is not
// possible (another file system) the folder is copied and then deleted; a
// failed copy is removed again and the original stays.
bool MoveFolder(const std::string& from, const std::string& to);

}  // namespace tolvana
