#pragma once
// The run of an outside encoder in the work folder: started with its
// argument text, its console output copied into the job log line by line
// (without the progress lines that begin with `progressPrefix`), waited for.
#include <string>

namespace tolvana {

void RunEncoderLoggingOutput(const std::string& program, const std::string& arguments, int flags = 0,
                             const std::string& progressPrefix = "");

}  // namespace tolvana
