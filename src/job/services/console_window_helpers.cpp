// The two helpers that follow the start of an outside console program: its
// priority lowered to idle, and its console window minimised. On this
// platform the "windows" are the console records the process layer keeps for
// the programs we started (titled with the program's path).
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "platform/process/process.h"
#include "platform/system/system.h"

namespace tolvana {

namespace {

constexpr std::size_t MaxWindowTitle = 256;

}  // namespace

void SetProcessIdlePriority(const std::string& exeName) {
  // A program started just before needs a moment to show up in the list.
  SleepMilliseconds(10);
  const std::vector<int> processes = FindProcessesByName(exeName);
  if (processes.empty()) return;
  SetProcessPriorityIdle(processes.back());
}

std::string NextVisibleWindowTitle() {
  JobRecord& job = ThisJob();
  for (;;) {
    if (job.windowEnumStarted == 0) {
      job.windowEnumHandle = FirstTopLevelWindow();
      job.windowEnumStarted = 1;
    } else {
      job.windowEnumHandle = NextTopLevelWindow(job.windowEnumHandle);
    }
    if (job.windowEnumHandle == 0) {
      job.windowEnumStarted = 0;
      return "";
    }
    if (WindowVisible(job.windowEnumHandle) && !WindowIsToolWindow(job.windowEnumHandle)) {
      std::string title = WindowTitle(job.windowEnumHandle);
      if (title.size() > MaxWindowTitle) title.resize(MaxWindowTitle);
      if (!title.empty()) return title;
    }
  }
}

void MinimiseNextWindowIfTitleMatches(const std::string& titlePart) {
  SleepMilliseconds(10);
  JobRecord& job = ThisJob();
  job.windowTitle = NextVisibleWindowTitle();
  // The end of the list ("") is no window, whatever titlePart is.
  if (job.windowTitle.empty() || job.windowTitle.find(titlePart) == std::string::npos) return;
  job.matchedWindowTitle = job.windowTitle;
  job.windowMatched = 1;
  MinimiseWindow(FindWindowByTitle(job.windowTitle));
}

}  // namespace tolvana
