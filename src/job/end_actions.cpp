#include "job/end_actions.h"

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "platform/gui/gui.h"

namespace tolvana {

namespace {

constexpr EndAction endActions[] = {
    {"Shutdown", PowerAction::Shutdown},
    {"Reboot", PowerAction::Reboot},
    {"LogOff", PowerAction::LogOff},
    {"Suspend", PowerAction::Suspend},
};

}  // namespace

std::span<const EndAction> EndActions() { return endActions; }

std::optional<PowerAction> EndActionFor(const std::string& choice) {
  for (const EndAction& row : endActions) {
    if (choice == row.choice) return row.action;
  }
  return std::nullopt;
}

void RunEndAction() {
  const std::string choice = gui::GetText(GadgetEndAction);
  if (batchMode == "y" || choice == "Stay ON") return;
  gui::SetText(StatusBarMain, "Tolvana - Shutdown. After 30 seconds Tolvana will shutdown your pc");
  if (const std::optional<PowerAction> action = EndActionFor(choice)) RunPowerAction(*action);
}

}  // namespace tolvana
