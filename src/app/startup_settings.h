#pragma once
// The settings applied at start-up: the job named on the command line, or the
// defaults file tolvana.ini with its version check.
#include <string>

namespace tolvana {

// Command-line mode: checks the job file named by commandLineFile (relative
// to appDir, JobFileProblem) and, when it can be used, loads it and analyses
// its source; workDir becomes outputDir + "temp/". A file that cannot be
// used is neither loaded nor analysed, and nothing of the window changes:
// standard error and a message box say why. "" when the file was loaded,
// otherwise the refusal ("settings file not found: queue7.ini"), which
// start-up puts on the status bar once the later steps have written theirs.
std::string ApplyCommandLineJob();

enum class DefaultsOutcome { NoFile, Loaded, LoadedOtherVersion, Deleted };
// Interactive mode: loads appDir + "tolvana.ini" when it exists. When its
// "Tolvana version" is not versionText the user is asked whether to delete
// it: Yes deletes it and keeps the builder's defaults, No loads it.
DefaultsOutcome ApplyDefaultsFile();

}  // namespace tolvana
