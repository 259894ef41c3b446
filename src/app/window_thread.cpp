#include "app/window_thread.h"

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "platform/gui/gui.h"

namespace tolvana {

void StartWindowThread(std::atomic<bool>& open, ThreadProcedure procedure, int window, const std::string& what) {
  if (open.exchange(true)) {
    gui::HideWindow(window, false);
    gui::SetText(StatusBarMain, "The " + what + " is open already");
    return;
  }
  helperThread = StartThread(procedure, 1);
  if (helperThread == 0) {
    open = false;
    gui::SetText(StatusBarMain, "The " + what + " could not be started");
    return;
  }
  SetThreadWindow(helperThread, window);
  ThreadRunning(helperThread);
}

}  // namespace tolvana
