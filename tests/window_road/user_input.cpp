/*
 * Builds xdotool command lines and waits while the shell runs each. Key names go unquoted, so that
 * the shell splits them into separate arguments; typed text stays one argument.
 */
#include "window_road/user_input.h"

#include <cstdlib>

namespace tolvana::window_road {
namespace {

// `text` as one word of the shell.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  // A quote closes the quoted part, stands escaped and opens the next: it's becomes 'it'\''s'.
  for (const char ch : text) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return quoted + "'";
}

bool Xdotool(const std::string& arguments) { return std::system(("xdotool " + arguments).c_str()) == 0; }

}  // namespace

bool MovePointer(int rootX, int rootY) {
  return Xdotool("mousemove " + std::to_string(rootX) + " " + std::to_string(rootY));
}

bool Click(int rootX, int rootY) {
  return Xdotool("mousemove " + std::to_string(rootX) + " " + std::to_string(rootY) + " click 1");
}

bool PressKeys(const std::string& keys) { return Xdotool("key --delay 30 " + keys); }

bool Type(const std::string& text) { return Xdotool("type --delay 30 " + Quoted(text)); }

}  // namespace tolvana::window_road
