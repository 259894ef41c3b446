#pragma once
// The user's pointer and keyboard, through xdotool on the test's display.
// Without a window manager the keys go to the window under the pointer.
#include <string>

namespace tolvana::window_road {

// Each is false when xdotool failed.
bool MovePointer(int rootX, int rootY);
bool Click(int rootX, int rootY);
bool PressKeys(const std::string& keys);  // xdotool key names, e.g. "ctrl+a Return"
bool Type(const std::string& text);

}  // namespace tolvana::window_road
