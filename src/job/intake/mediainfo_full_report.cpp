#include "job/intake/mediainfo_full_report.h"

#include "app/state/globals.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "platform/files/files.h"
#include "platform/process/process.h"

namespace tolvana {

std::string RunMediaInfoFullReport(const std::string& batchFile) {
  WriteTextLines(ThisJob().workDir + batchFile,
                 {"\"" + toolsDir + "encoder/MediaInfo.exe\" -full \"" + ThisJob().source.sourcePath + "\" >\"" +
                  ThisJob().workDir + "frame.txt\""});
  WriteHiddenBatchLauncher(batchFile);
  const int run = StartProgram(ThisJob().workDir + HiddenLauncherName(batchFile), "", ThisJob().workDir, programHide);
  if (run != 0) {
    WaitProgram(run);
    CloseProgram(run);
  }
  std::string report;
  for (const std::string& line : ReadTextLines(ThisJob().workDir + "frame.txt")) report += line + "\n";
  return report;
}

}  // namespace tolvana
