// The two helpers that follow the start of an outside console program: its
// priority lowered to idle, and its console window minimised. On this
// platform the "windows" are the console records the process layer keeps for
// the programs we started (titled with the program's path).
#include "job/services/job_globals.h"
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
  for (;;) {
    if (windowEnumStarted == 0) {
      windowEnumHandle = FirstTopLevelWindow();
      windowEnumStarted = 1;
    } else {
      windowEnumHandle = NextTopLevelWindow(windowEnumHandle);
    }
    if (windowEnumHandle == 0) {
      windowEnumStarted = 0;
      return "";
    }
    if (WindowVisible(windowEnumHandle) && !WindowIsToolWindow(windowEnumHandle)) {
      std::string title = WindowTitle(windowEnumHandle);
      if (title.size() > MaxWindowTitle) title.resize(MaxWindowTitle);
      if (!title.empty()) return title;
    }
  }
}

void MinimiseNextWindowIfTitleMatches(const std::string& titlePart) {
  SleepMilliseconds(10);
  windowTitle = NextVisibleWindowTitle();
  // The end of the list ("") is no window, whatever titlePart is.
  if (windowTitle.empty() || windowTitle.find(titlePart) == std::string::npos) return;
  matchedWindowTitle = windowTitle;
  windowMatched = 1;
  MinimiseWindow(FindWindowByTitle(windowTitle));
}

}  // namespace tolvana
