#pragma once
// The test's own connection to the X server, for what a user sees and does
// that xdotool does not cover: the top-level windows by title, the pixels of
// a part of the screen, the text on the clipboard, and closing a window the
// way a window manager's close box does.
// The test framework's header comes before X11's, whose macros clash with its names.
// clang-format off
#include "platform/process/work_bound.h"
// clang-format on
#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tolvana::window_road {

struct TopWindow {
  Window id = 0;
  std::string title;
  int x = 0, y = 0, w = 0, h = 0;  // the inner area, in screen coordinates
};

class XDisplay {
 public:
  XDisplay();  // the display of DISPLAY; check ok()
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  bool ok() const { return display_ != nullptr; }
  Display* display() const { return display_; }
  Window root() const { return root_; }

  // The mapped top-level windows whose title starts with `prefix`.
  std::vector<TopWindow> Windows(const std::string& prefix);
  // Waits for such a window that `fits` (any, when it is empty); a failure
  // when none showed before `bound` was over.
  ::testing::AssertionResult WaitForWindow(const std::string& prefix, const testing::WorkBound& bound, TopWindow& found,
                                           const std::function<bool(const TopWindow&)>& fits = {});
  // Waits until no such window is mapped.
  ::testing::AssertionResult WaitForNoWindow(const std::string& prefix, const testing::WorkBound& bound);

  // The screen's pixels of a rectangle, as 0xRRGGBB, row by row.
  std::vector<std::uint32_t> Capture(int x, int y, int w, int h);

  // The clipboard's text once `copy` has made another client its owner (the
  // test owns it until then, so a copy that did not happen is told apart
  // from an old one). False with `failure` set when nothing was copied
  // before `copied` was over, as when there was nothing to copy, or when the
  // new owner did not give its text before `answered` was over.
  bool CopiedText(const std::function<void()>& copy, std::string& text, std::string& failure,
                  const testing::WorkBound& copied, const testing::WorkBound& answered);

  // Asks the window to close, as the close box of its title bar does.
  void AskToClose(Window window);

  // Hands every event of this connection to `handle` until `done` holds or
  // `bound` is over; true when `done` held. A selection request that
  // `handle` does not take (returns false for) is refused.
  bool Pump(const std::function<bool(const XEvent&)>& handle, const std::function<bool()>& done,
            const testing::WorkBound& bound);
  // A reply that the selection asked for could not be given.
  void Refuse(const XSelectionRequestEvent& request);

  Atom AtomOf(const char* name) { return XInternAtom(display_, name, False); }

 private:
  std::string TitleOf(Window window);

  Display* display_ = nullptr;
  Window root_ = 0;
  Window helper_ = 0;  // an unmapped window of ours: owner and requestor of selections
};

}  // namespace tolvana::window_road
