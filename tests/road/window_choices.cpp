#include "road/window_choices.h"

#include <strings.h>

#include <cstdlib>

#include "app/main_event_loop.h"
#include "app/settings_keys.h"
#include "app/state/gadgets.h"
#include "platform/gui/gui.h"

namespace tolvana::testing {
namespace {

// The item of that text, else (for a list that takes no typing) the only
// item that begins with it; -1 for none.
int ItemIndex(int control, const std::string& value) {
  const bool byBeginning = gui::ControlKind(control) == gui::Kind::Combo;
  const int count = gui::CountItems(control);
  int begins = -1, beginning = 0;
  for (int i = 0; i < count; ++i) {
    const std::string item = gui::GetItemText(control, i);
    if (strcasecmp(item.c_str(), value.c_str()) == 0) return i;
    if (byBeginning && !value.empty() && item.rfind(value, 0) == 0) begins = i, ++beginning;
  }
  return beginning == 1 ? begins : -1;
}

// The user's action on the control; false when the control took none.
bool Act(int control, const std::string& value, std::string& expected) {
  switch (gui::ControlKind(control)) {
    case gui::Kind::Combo:
    case gui::Kind::EditableCombo: {
      const int index = ItemIndex(control, value);
      if (index >= 0) {
        expected = gui::GetItemText(control, index);
        return gui::SimulateChoose(control, index);
      }
      return gui::ControlKind(control) == gui::Kind::EditableCombo && gui::SimulateTyping(control, value);
    }
    case gui::Kind::String:
    case gui::Kind::Spin:
      return gui::SimulateTyping(control, value);
    case gui::Kind::CheckBox:
      if (value != "0" && value != "1") return false;
      return gui::GetState(control) == std::atoi(value.c_str()) || gui::SimulateClick(control);
    case gui::Kind::TrackBar:
      return gui::SimulateMove(control, std::atoi(value.c_str()));
    default:
      return false;
  }
}

// The items of a list, quoted, for a message; "" for another control.
std::string ItemsText(int control) {
  std::string items;
  for (int i = 0; i < gui::CountItems(control); ++i)
    items += std::string(items.empty() ? "; its items: " : ", ") + "\"" + gui::GetItemText(control, i) + "\"";
  return items;
}

bool Holds(int control, const std::string& expected) {
  switch (gui::ControlKind(control)) {
    case gui::Kind::CheckBox:
    case gui::Kind::TrackBar:
      return gui::GetState(control) == std::atoi(expected.c_str());
    default:
      return gui::GetText(control) == expected;
  }
}

// The events the user's action raised, handled by the main window's loop.
void HandlePendingEvents() {
  while (gui::PendingEventCount(WindowMain) > 0)
    if (!HandleMainWindowEvent(gui::WaitEvent(WindowMain, 0))) break;
}

std::string PressShortcut(const std::string& keys) {
  int function = 0, menu = 0;
  if (keys == "Ctrl+F9") function = 9, menu = ShortcutHiddenVfw;
  if (keys == "Ctrl+F10") function = 10, menu = ShortcutHiddenHcenc;
  if (function == 0) return "the main window has no shortcut " + keys;
  // The main window's loop registers its shortcuts as it waits; this program runs no loop.
  gui::AddKeyboardShortcut(WindowMain, gui::ShortcutControl | gui::ShortcutF(function), menu);
  if (!gui::SimulateShortcut(WindowMain, gui::ShortcutControl | gui::ShortcutF(function)))
    return "the main window took no shortcut " + keys;
  HandlePendingEvents();
  return "";
}

}  // namespace

std::string MakeWindowChoice(const std::string& key, const std::string& value) {
  if (key == "Shortcut") return PressShortcut(value);
  const SettingsKey* found = FindSettingsKey(key);
  if (!found || found->control == 0) return "no control holds the setting \"" + key + "\"";
  const int control = found->control;
  std::string expected = value;
  if (!Act(control, value, expected))
    return "\"" + key + "\" does not take \"" + value + "\" (no such item, or the control is disabled or hidden)" +
           ItemsText(control);
  HandlePendingEvents();
  if (!Holds(control, expected))
    return "\"" + key + "\" holds \"" + gui::GetText(control) + "\" after the window's reactions, not \"" + expected +
           "\"";
  return "";
}

}  // namespace tolvana::testing
