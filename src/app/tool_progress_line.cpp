#include "app/tool_progress_line.h"

#include <atomic>
#include <chrono>
#include <string>
#include <system_error>
#include <thread>

#include "app/state/gadgets.h"
#include "platform/gui/gui.h"
#include "platform/process/process.h"

namespace tolvana {

namespace {

constexpr auto LookInterval = std::chrono::milliseconds(250);

std::atomic<bool> showing{false};

void ShowWhileRunning(bool (*running)()) {
  for (;;) {
    std::string shown;
    while (running()) {
      const std::string line = NewestConsoleLine();
      if (line != shown) gui::SetStatusField(StatusBarMain, ToolProgressField, line);
      shown = line;
      std::this_thread::sleep_for(LookInterval);
    }
    gui::SetStatusField(StatusBarMain, ToolProgressField, "");
    showing = false;
    // A job started just now found this thread still showing: it is shown too.
    if (!running() || showing.exchange(true)) return;
  }
}

}  // namespace

void ShowToolProgressWhile(bool (*running)()) {
  if (showing.exchange(true)) return;
  try {
    std::thread(ShowWhileRunning, running).detach();
  } catch (const std::system_error&) {
    showing = false;  // no thread: the status bar shows the stages alone
  }
}

}  // namespace tolvana
