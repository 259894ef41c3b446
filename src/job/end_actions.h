#pragma once
// What the computer does at the end of a job: the choice of GadgetEndAction.
#include <optional>
#include <span>
#include <string>

#include "platform/system/system.h"

namespace tolvana {

struct EndAction {
  const char* choice;  // text of GadgetEndAction
  PowerAction action;
};

// "Shutdown", "Reboot", "LogOff" and "Suspend"; "Stay ON" does nothing.
std::span<const EndAction> EndActions();
// The power action of a GadgetEndAction text; none for "Stay ON" or an unknown text.
std::optional<PowerAction> EndActionFor(const std::string& choice);

// Runs the end action of a GadgetEndAction text: nothing for "Stay ON",
// otherwise the status notice first, then the power action.
void RunEndActionChoice(const std::string& choice);
// Runs the chosen end action at the end of a job, unless the job runs in
// batch mode or in a queued job's own instance (a queue.bat line).
void RunEndAction();

}  // namespace tolvana
