#pragma once
// A choice made at the main window as its user makes it: the control of a
// settings key (by the key's name, e.g. "Container" or "Audio Codec 1") gets
// the value through the toolkit's user actions, and the main window's loop
// handles the events that raised, so every reaction of the window runs.
#include <string>

namespace tolvana::testing {

// Lists pick the item of that text; a fixed list else the one item that
// begins with it (a source's track items), an editable list takes any other
// text as typed. Fields and spins are typed into, check boxes are clicked
// when "1" or "0" asks for the other state, track bars are moved to the
// position. Returns "" when the control holds the value afterwards, else
// why not (no such key, no such item, a disabled or hidden control, or a
// reaction that set another value). The key "Shortcut" presses a shortcut
// of the main window instead: "Ctrl+F9" or "Ctrl+F10", which turn on the
// hidden VFW and HCenc options.
std::string MakeWindowChoice(const std::string& key, const std::string& value);

}  // namespace tolvana::testing
