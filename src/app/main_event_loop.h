#pragma once
// The event loop of the main window, the tail of RunApplication: every event
// of WindowMain becomes a call of the procedure that owns the reaction, from
// the dispatch table; dropped files become the new source; Ctrl+F9 and
// Ctrl+F10 switch on the hidden VFW and HCenc support; closing the window
// ends the program.
#include <span>
#include <string>

#include "platform/gui/gui.h"

namespace tolvana {

// Runs until WindowMain is closed (or is gone). With no thread of ours still
// running it shuts the toolkit down and returns the exit code 0; otherwise
// the program ends at once with exit code 0, whatever those threads do.
int RunMainEventLoop();

// One turn of the loop: handles one event of WindowMain (a shortcut, a
// dropped file, a control's reaction from the dispatch table); false when the
// event closes the window (or the window is gone), which ends the loop.
bool HandleMainWindowEvent(const gui::Event& event);

// Which events of a control run its reaction.
enum class DispatchOn {
  AnyEvent,    // every event the control reports
  ItemChosen,  // only an item chosen from the list (event type 1)
};

// One row of the dispatch table. The reaction reads `eventType` where it
// needs more than the row says.
struct DispatchRow {
  int control;
  DispatchOn on;
  void (*reaction)();
};
std::span<const DispatchRow> MainWindowDispatchTable();

// The status bar text shown when the width is "Original" or the resizer "NONE".
inline constexpr const char* AnamorphicHintText =
    "Please consider if checking \"Anamorphic Encoding\" on Advanced Settings. On 16/9 movie is recommed";

// The status bar text of a "Start Encoding" refused while the queue runs (a
// start beside a running job shows JobAlreadyRunningText).
inline constexpr const char* QueueRunningText = "The queue is running: wait for its end before starting another job";

// The divisibility check of the manual width and height (controls 59 and 61):
// colours both fields and shows "NO!", "MOD2", "MOD4", "MOD8" or "MOD16".
void CheckManualSizeDivisibility();

// A drop of files on the window: the first file becomes the source.
void TakeDroppedSource(const std::string& droppedFiles);

// The hidden options of Ctrl+F9 and Ctrl+F10.
void EnableHiddenVfw();
void EnableHiddenHcenc();

}  // namespace tolvana
