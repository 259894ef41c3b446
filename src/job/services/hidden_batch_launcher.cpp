// The .vbs wrapper that runs a batch file of the work folder with its console
// minimised and waits for it to end.
#include <cstdio>

#include "app/state/globals.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "platform/files/files.h"

namespace tolvana {

std::string HiddenLauncherName(const std::string& batchFileName) {
  const std::size_t dot = batchFileName.rfind('.');
  if (dot == std::string::npos) return batchFileName + ".vbs";
  return batchFileName.substr(0, dot + 1) + "vbs";
}

void WriteHiddenBatchLauncher(const std::string& batchFileName) {
  // Written anew: a longer wrapper left from an earlier run must not leave
  // its tail behind the two lines.
  std::FILE* wrapper = CreateFileAnew(ThisJob().workDir + HiddenLauncherName(batchFileName));
  if (!wrapper) return;
  WriteTextLine(wrapper, "set objShell = CreateObject(\"WScript.Shell\")");
  WriteTextLine(wrapper, "objShell.Run \"\"\"" + ThisJob().workDir + batchFileName + "\"\"\",7,True");
  std::fclose(wrapper);
}

}  // namespace tolvana
