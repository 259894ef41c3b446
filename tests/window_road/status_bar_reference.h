#pragma once
// How the main window's status bar looks while it shows a text. The window
// toolkit of the program, run in the test, draws a status bar of the same
// width and font in a window of the test's own; its pixels, taken from the
// screen, are what the program's status bar shows for that text, so the
// status bar can be read by comparing pixels.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "window_road/x_display.h"

namespace tolvana::window_road {

// The status bar's strip: the window's bottom rows, as the toolkit lays it out.
constexpr int StatusBarHeight = 22;

using Pixels = std::vector<std::uint32_t>;

class StatusBarReference {
 public:
  StatusBarReference(XDisplay& x, int width);  // check ok()
  ~StatusBarReference();
  StatusBarReference(const StatusBarReference&) = delete;
  StatusBarReference& operator=(const StatusBarReference&) = delete;

  bool ok() const { return ok_; }
  const TopWindow& window() const { return window_; }
  // The strip (as StatusBarOf takes it) of a status bar of `width` showing `text`.
  const Pixels& Strip(const std::string& text);

 private:
  XDisplay& x_;
  int width_;
  TopWindow window_;
  bool ok_ = false;
  std::map<std::string, Pixels> strips_;
};

// The strip of the status bar of a window on the screen: the part its text
// has to itself, which the further fields (the tools' progress) never cover.
Pixels StatusBarOf(XDisplay& x, const TopWindow& window);
// The rest of that status bar, where the tools' progress shows.
Pixels ProgressPartOf(XDisplay& x, const TopWindow& window);

}  // namespace tolvana::window_road
