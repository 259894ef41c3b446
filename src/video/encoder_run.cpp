#include "video/encoder_run.h"

#include "app/state/globals.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "platform/process/process.h"

namespace tolvana {

void RunEncoderLoggingOutput(const std::string& program, const std::string& arguments, int flags,
                             const std::string& progressPrefix) {
  const int started = StartProgram(program, arguments, ThisJob().workDir, flags | programReadOutput);
  if (started == 0) {
    LogLine("Cannot start " + program);
    return;
  }
  std::string line;
  while (ReadProgramLine(started, line))
    if (!line.empty() && (progressPrefix.empty() || line.rfind(progressPrefix, 0) != 0)) LogLine(line);
  WaitProgram(started);
  CloseProgram(started);
}

}  // namespace tolvana
