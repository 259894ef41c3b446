#pragma once
// The check of a job file named on the command line before anything of it is
// loaded: a file that is not a settings file the program wrote (or could
// have written) runs no job.
#include <cstddef>
#include <string>

namespace tolvana {

// The most bytes read of a job file; the program's own are a few kilobytes.
constexpr std::size_t MaxJobFileBytes = 1 << 20;
// Room left in a file name for what the job adds to the movie name: the date
// of a kept work folder ("_" and ten digits), a slice number, an extension.
constexpr std::size_t MovieNameEndingBytes = 16;

// What is wrong with the job file `name` (relative to appDir), as it follows
// "settings file " in a message ("not found", "is empty", "lacks the key
// "Output Folder"", ...); "" when it can be loaded. A job file must be
// single-byte text whose last line is ended, with a [Tolvana] group that
// holds "Input File" and "Output Folder"; its source must be safe path text
// and its output folder a full path (OutputFolderTextProblem); no name in it
// may be longer than a file name can be; no value of its group may be
// followed by a line that is no setting (a value broken by a line break).
std::string JobFileProblem(const std::string& name);

}  // namespace tolvana
