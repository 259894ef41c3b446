#pragma once
// MediaInfo's full report of the source, taken through a batch file of the
// work folder that redirects it to frame.txt, run hidden by its .vbs launcher.
#include <string>

namespace tolvana {

// Writes workDir + batchFile anew with the one line
//   "{toolsDir}encoder/MediaInfo.exe" -full "{sourcePath}" >"{workDir}frame.txt"
// wraps it with WriteHiddenBatchLauncher, runs the launcher in workDir and
// waits for it. Returns the text of frame.txt, its lines each ended by LF
// ("" when MediaInfo left nothing).
std::string RunMediaInfoFullReport(const std::string& batchFile);

}  // namespace tolvana
