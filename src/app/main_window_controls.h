#pragma once
// The controls of the main window as data: one row per control, in the order
// they are created, with kind, place, caption, items and start state.
// BuildMainWindow walks these tables tab by tab.
#include <span>
#include <string>
#include <vector>

#include "platform/gui/gui.h"

namespace tolvana {

// Start conditions and fonts of a row.
constexpr unsigned ControlHidden = 1;
constexpr unsigned ControlDisabled = 2;
constexpr unsigned ControlSmallFont = 4;
constexpr unsigned ControlLogFont = 8;

constexpr int NoState = -2;  // leave the toolkit's start state

struct ControlSpec {
  int number = -1;
  gui::Kind kind = gui::Kind::None;
  int x = 0, y = 0, w = 0, h = 0;
  const char* caption = "";                         // caption, or start text of a field
  const std::vector<std::string>* items = nullptr;  // item list filled in order
  int state = NoState;                              // start state (combo index, check, position)
  int flags = 0;                                    // toolkit creation flags
  int minimum = 0, maximum = 0;                     // track bar and spin range
  int picture = -1;                                 // image and image button
  int colour = gui::DefaultColour;                  // hyperlink colour
  unsigned options = 0;                             // ControlHidden, ControlDisabled, fonts
};

// One tab of the panel: its caption and its controls.
struct TabSpec {
  const char* caption;
  std::span<const ControlSpec> controls;
};

// The five tabs, index = tab state of GadgetMainPanel.
std::span<const TabSpec> MainWindowTabs();

// The built-in items of GadgetFilter (44, index 0 to 43).
const std::vector<std::string>& FilterItems();
// The items of GadgetAudioCodec1 and GadgetAudioCodec2.
const std::vector<std::string>& AudioCodecItems();

}  // namespace tolvana
