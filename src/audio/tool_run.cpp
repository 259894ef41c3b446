#include "audio/tool_run.h"

#include "job/services/job_services.h"
#include "platform/process/process.h"

namespace tolvana {

int RunAndWait(const std::string& program, const std::string& parameters, const std::string& folder, int flags) {
  const int started = StartProgram(program, parameters, folder, flags);
  if (started == 0) {
    LogLine("Cannot start " + program);
    return -1;
  }
  WaitProgram(started);
  const int code = ProgramExitCode(started);
  CloseProgram(started);
  return code;
}

}  // namespace tolvana
