// The toolkit's header comes before X11's, whose macros clash with its names.
// clang-format off
#include "platform/gui/gui.h"
// clang-format on
#include "window_road/status_bar_reference.h"

#include <chrono>
#include <thread>

namespace tolvana::window_road {
namespace {

constexpr int ReferenceWindow = 1;
constexpr int ReferenceBar = 1;
constexpr int ReferenceFont = 1;
constexpr const char* ReferenceTitle = "Status bar reference";

// The font start-up loads for the main window's controls and status bar.
constexpr const char* ControlFontName = "Tahoma";
constexpr int ControlFontSize = 8;

}  // namespace

Pixels StatusBarOf(XDisplay& x, const TopWindow& window) {
  // The division rounds down, so a leftover pixel goes to the text. ProgressPartOf repeats the
  // same sum, so that the two strips meet without gap or overlap.
  const int textPart = window.w - window.w * gui::StatusFieldsPercent / 100;
  return x.Capture(window.x, window.y + window.h - StatusBarHeight, textPart, StatusBarHeight);
}

Pixels ProgressPartOf(XDisplay& x, const TopWindow& window) {
  const int textPart = window.w - window.w * gui::StatusFieldsPercent / 100;
  return x.Capture(window.x + textPart, window.y + window.h - StatusBarHeight, window.w - textPart, StatusBarHeight);
}

StatusBarReference::StatusBarReference(XDisplay& x, int width) : x_(x), width_(width) {
  if (gui::InitGui(gui::BackendChoice::Fltk) != gui::Backend::Fltk) return;
  // Twice the bar's height, 44 rows, of which StatusBarOf takes the lowest 22. A return before the
  // last line leaves ok_ false.
  if (!gui::OpenWindow(ReferenceWindow, 0, 0, width, 2 * StatusBarHeight, ReferenceTitle,
                       gui::WindowCloseBox | gui::WindowMinimizeBox | gui::WindowSizeBox))
    return;
  gui::CreateStatusBar(ReferenceBar, ReferenceWindow);
  if (!gui::LoadFont(ReferenceFont, ControlFontName, ControlFontSize)) return;
  gui::SetControlFont(ReferenceBar, ReferenceFont);
  gui::FlushDisplay();
  // Strips of a window of another width could not be compared with the program's.
  ok_ = x.WaitForWindow(ReferenceTitle, testing::WorkOfThisProcess(20), window_) && window_.w == width_;
}

StatusBarReference::~StatusBarReference() { gui::ShutdownGui(); }

const Pixels& StatusBarReference::Strip(const std::string& text) {
  const auto known = strips_.find(text);
  // A known text is not drawn again, so the bar may go on showing a later one. Map entries stay in
  // place, so references given out hold while more texts are added.
  if (known != strips_.end()) return known->second;
  gui::SetText(ReferenceBar, text);
  // Drawn once two looks in a row agree.
  Pixels strip, before;
  // The first look has nothing to agree with. After 100 looks, 20 ms apart, the last one is kept
  // as it is.
  for (int look = 0; look < 100; ++look) {
    gui::FlushDisplay();
    strip = StatusBarOf(x_, window_);
    if (look > 0 && strip == before) break;
    before = strip;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return strips_[text] = strip;
}

}  // namespace tolvana::window_road
