// Outside programs started at idle priority and waited for, so that the
// desktop stays responsive during encodes that last hours.
#include "job/services/job_globals.h"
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
  startupShowWindow = showWindow;
  idleProgram = StartProgram(programPath, parameters, workingDirectory, programIdle | ShowModeFlags(showWindow));
  if (idleProgram == 0) {
    LogLine("Cannot start " + programPath);
    return;
  }
  WaitProgram(idleProgram);
  CloseProgram(idleProgram);
}

}  // namespace tolvana
