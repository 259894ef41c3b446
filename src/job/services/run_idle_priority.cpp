// Outside programs started at idle priority and waited for, so that the
// desktop stays responsive during encodes that last hours.
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "platform/process/process.h"

namespace tolvana {

namespace {

// The start flags of a Windows show mode.
int ShowModeFlags(int showWindow) {
  switch (showWindow) {
    case ShowHidden:
      return programHide;
    case ShowMinimised:
    case ShowMinimise:
    case ShowMinimisedNoActivate:
      return programMinimise;
    default:
      return 0;
  }
}

}  // namespace

void RunAndWaitAtIdlePriority(const std::string& programPath, const std::string& parameters,
                              const std::string& workingDirectory, int showWindow) {
  JobRecord& job = ThisJob();
  job.startupShowWindow = showWindow;
  job.idleProgram = StartProgram(programPath, parameters, workingDirectory, programIdle | ShowModeFlags(showWindow));
  if (job.idleProgram == 0) {
    LogLine("Cannot start " + programPath);
    return;
  }
  WaitProgram(job.idleProgram);
  CloseProgram(job.idleProgram);
}

}  // namespace tolvana
