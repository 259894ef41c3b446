// The real window on a virtual X server: every kind of control is shown where it was
// put, the user's clicks and keys come back as events, and a message box
// asked for by another thread is answered on the screen.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <thread>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include "platform/gui/fltk_internal.h"
#include "platform/gui/gui.h"
#include "platform/gui/own_xvfb.h"
#include "platform/process/work_bound.h"

namespace tolvana::gui {
namespace {

constexpr int Main = 0;
constexpr int WinX = 40, WinY = 30;
constexpr int ScreenPicture = 9000;

struct Rgb3 {
  int r, g, b;
};

const Rgb3 Yellow{255, 255, 0}, Blue{0, 0, 255}, Magenta{255, 0, 255}, Red{255, 0, 0}, Green{0, 204, 51},
    LineGreen{0, 255, 0};

int Colour(const Rgb3& c) { return Rgb(c.r, c.g, c.b); }

void Shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// The whole screen, as a picture of the toolkit.
bool Screenshot() {
  const std::string path = ::testing::TempDir() + "/tolvana_gui_screen_" + std::to_string(getpid()) + ".png";
  if (std::system(("import -window root " + path + " 2>/dev/null").c_str()) != 0) return false;
  const bool ok = LoadPicture(ScreenPicture, path);
  std::remove(path.c_str());
  return ok;
}

// Share of the pixels of a window rectangle that have colour `c`.
double ShareOf(int x, int y, int w, int h, const Rgb3& c) {
  const auto pixels = PicturePixels(ScreenPicture);
  const int sw = PictureWidth(ScreenPicture);
  int hits = 0;
  for (int yy = WinY + y; yy < WinY + y + h; ++yy)
    for (int xx = WinX + x; xx < WinX + x + w; ++xx) {
      const std::size_t at = (static_cast<std::size_t>(yy) * sw + xx) * 4;
      hits +=
          std::abs(pixels[at] - c.r) < 8 && std::abs(pixels[at + 1] - c.g) < 8 && std::abs(pixels[at + 2] - c.b) < 8;
    }
  return static_cast<double>(hits) / (w * h);
}

// Screenshots until `shown` holds; the window appears when the X server has
// mapped and exposed it, which takes a moment.
::testing::AssertionResult ScreenShows(const std::function<bool()>& shown) {
  return testing::Eventually(
      [&] {
        FlushDisplay();
        return Screenshot() && shown();
      },
      testing::WorkOfThisProcess(10), std::chrono::milliseconds(100));
}

void Click(int x, int y) {
  Shell("xdotool mousemove " + std::to_string(WinX + x) + " " + std::to_string(WinY + y) + " click 1");
}

// The next event of the main window that is not a focus change; none when
// no event came before this process and its X server used 10 s.
Event NextEvent() {
  for (const testing::WorkBound bound = testing::WorkOfThisProcess(10); !bound.Over();) {
    const Event e = WaitEvent(Main, 100);
    if (e.kind == EventNone || (e.kind == EventGadget && (e.type == TypeFocus || e.type == TypeLostFocus))) continue;
    return e;
  }
  return Event{};
}

// The virtual X server of this test process.
pid_t xvfb = -1;

class XvfbWindow : public ::testing::Test {
 protected:
  // A failure here must fail every case, not skip it: the cases check `ready`.
  static void SetUpTestSuite() {
    ready = (xvfb = testing::StartXvfb()) > 0 && InitGui(BackendChoice::Fltk) == Backend::Fltk && BuildWindow();
  }
  static void TearDownTestSuite() {
    ShutdownGui();
    testing::StopXvfb(xvfb);
  }
  void SetUp() override { ASSERT_TRUE(ready) << "no X server, or the window could not be opened"; }

  static inline bool ready = false;

  static bool BuildWindow() {
    std::vector<std::uint8_t> magenta;
    for (int i = 0; i < 120 * 28; ++i) magenta.insert(magenta.end(), {255, 0, 255, 255});
    if (!CreatePicture(267, 120, 28, magenta)) return false;
    if (!OpenWindow(Main, WinX, WinY, 804, 489, "Tolvana test", WindowCloseBox | WindowSizeBox | WindowMinimizeBox))
      return false;
    const int panel = CreatePanel(999, Main, 5, 5, 790, 455);
    AddItem(panel, -1, "Basic Settings");
    AddItem(panel, -1, "Advanced Settings");
    OpenTabPage(panel, 0);
    CreateFrame(108, Main, 10, 35, 380, 60, "Select Input File");
    CreateString(1, Main, 20, 55, 300, 22, "");
    SetControlColour(1, ColourPart::Back, Colour(Yellow));
    EnableDrop(1, true);
    CreateButton(32, Main, 330, 55, 50, 22, "...   ");
    SetControlColour(32, ColourPart::Back, Colour(Blue));
    CreateCombo(30, Main, 20, 110, 150, 22);
    for (const char* item : {"Copy Original", "Nero AAC", "Lame"}) AddItem(30, -1, item);
    SetText(30, "LAME");
    CreateEditableCombo(18, Main, 180, 110, 150, 22);
    for (const char* item : {"Automatic", "720", "704"}) AddItem(18, -1, item);
    SetState(18, 0);
    CreateCheckBox(41, Main, 20, 140, 150, 20, "Del Temp File");
    CreateOption(240, Main, 20, 165, 150, 20, "DSS x A/V");
    CreateOption(241, Main, 20, 185, 150, 20, "DSS x A");
    CreateTrackBar(16, Main, 200, 140, 150, 30, 0, 20, TrackBarTicks);
    SetState(16, 7);
    CreateSpin(497, Main, 200, 180, 60, 22, 0, 256, SpinNumeric);
    SetState(497, 4);
    CreateList(71, Main, 400, 35, 150, 80);
    AddItem(71, -1, "queue1.ini");
    CreateEditor(42, Main, 400, 125, 300, 90, EditorVScroll);
    AddItem(42, -1, "10:00:00 Tolvana started");
    if (!LoadFont(1, "Courier New", 10)) return false;
    SetControlFont(42, 1);
    CreateImage(269, Main, 20, 220, 120, 28, 267, ImageBorder);
    CreateImageButton(143, Main, 160, 220, 124, 32, 267);
    CreateText(362, Main, 300, 220, 80, 20, "NO!", TextCentred | TextBorder);
    SetControlColour(362, ColourPart::Back, Colour(Red));
    CreateHyperlink(290, Main, 20, 260, 150, 20, "Open Tolvana Wiki", Rgb(0, 84, 227));
    CreateFrame(287, Main, 400, 240, 200, 60, "");
    CreateString(39, Main, 200, 260, 60, 22, "128", StringCentred);
    SetToolTip(32, "Choose the source file");
    CloseTabPage();
    OpenTabPage(panel, 1);
    CreateText(60, Main, 20, 300, 100, 20, "");
    SetControlColour(60, ColourPart::Back, Colour(Green));
    CloseTabPage();
    CreateStatusBar(393, Main);
    SetText(393, "Ready");
    AddKeyboardShortcut(Main, ShortcutControl | ShortcutF(9), 9999);
    return true;
  }
};

TEST_F(XvfbWindow, ControlsAreDrawnWhereTheyWerePut) {
  ASSERT_TRUE(ScreenShows([] { return ShareOf(25, 60, 290, 12, Yellow) > 0.9; })) << "the string field never showed";
  EXPECT_GT(ShareOf(335, 58, 40, 16, Blue), 0.6) << "button";
  EXPECT_GT(ShareOf(24, 224, 112, 20, Magenta), 0.95) << "image";
  EXPECT_GT(ShareOf(166, 226, 112, 20, Magenta), 0.9) << "image button";
  EXPECT_GT(ShareOf(303, 223, 74, 14, Red), 0.5) << "text with its background";
  EXPECT_LT(ShareOf(20, 300, 100, 20, Green), 0.05) << "a control of another tab shows";
  EXPECT_LT(ShareOf(0, 0, 804, 489, Yellow), 0.05) << "yellow beyond the field";
  // Not blank: the window holds many colours.
  const auto pixels = PicturePixels(ScreenPicture);
  std::set<int> colours;
  const int sw = PictureWidth(ScreenPicture);
  for (int y = WinY; y < WinY + 489; y += 3)
    for (int x = WinX; x < WinX + 804; x += 3) {
      const std::size_t at = (static_cast<std::size_t>(y) * sw + x) * 4;
      colours.insert(Rgb(pixels[at], pixels[at + 1], pixels[at + 2]));
    }
  EXPECT_GT(colours.size(), 20u);
}

TEST_F(XvfbWindow, TabsLinesAndHidingFollowTheStore) {
  SetState(999, 1);
  ASSERT_TRUE(ScreenShows([] { return ShareOf(22, 302, 96, 16, Green) > 0.9; })) << "tab 1 never showed";
  EXPECT_LT(ShareOf(25, 60, 290, 12, Yellow), 0.05) << "tab 0 still shows";
  SetState(999, 0);
  DrawLine(Main, 10, 420, 700, 420, Colour(LineGreen));
  ASSERT_TRUE(ScreenShows([] { return ShareOf(20, 420, 600, 1, LineGreen) > 0.95; })) << "line";
  ClearDrawing(Main);
  ASSERT_TRUE(ScreenShows([] { return ShareOf(20, 420, 600, 1, LineGreen) < 0.05; })) << "line kept";
  HideControl(269, true);
  ASSERT_TRUE(ScreenShows([] { return ShareOf(24, 224, 112, 20, Magenta) < 0.05; })) << "hidden image";
  HideControl(269, false);
  ASSERT_TRUE(ScreenShows([] { return ShareOf(24, 224, 112, 20, Magenta) > 0.95; }));
}

TEST_F(XvfbWindow, ClicksAndKeysComeBackAsEvents) {
  ASSERT_TRUE(ScreenShows([] { return ShareOf(25, 60, 290, 12, Yellow) > 0.9; }));
  while (WaitEvent(Main, 0).kind != EventNone) {
  }
  Click(355, 66);
  Event e = NextEvent();
  EXPECT_EQ(e.kind, EventGadget);
  EXPECT_EQ(e.control, 32);
  EXPECT_EQ(e.type, TypeClick);

  Click(30, 150);
  e = NextEvent();
  EXPECT_EQ(e.control, 41);
  EXPECT_EQ(GetState(41), 1);

  Click(30, 195);
  e = NextEvent();
  EXPECT_EQ(e.control, 241);
  EXPECT_EQ(GetState(241), 1);
  Click(30, 175);
  e = NextEvent();
  EXPECT_EQ(e.control, 240);
  EXPECT_EQ(GetState(240), 1);
  EXPECT_EQ(GetState(241), 0) << "the group";

  Click(100, 66);
  Shell("xdotool type --delay 20 abc");
  std::string typed;
  for (int i = 0; i < 3; ++i) {
    e = NextEvent();
    EXPECT_EQ(e.control, 1);
    EXPECT_EQ(e.type, TypeChange);
  }
  EXPECT_EQ(GetText(1), "abc");

  Shell("xdotool key ctrl+F9");
  e = NextEvent();
  EXPECT_EQ(e.kind, EventMenu);
  EXPECT_EQ(e.menuId, 9999);
}

// Presses `key` until the dialog that `answer` waits for has been answered.
template <class T>
bool AnswerWithKey(std::future<T>& answer, const std::string& key) {
  for (const testing::WorkBound tries = testing::WorkOfThisProcess(10); !tries.Over();) {
    if (answer.wait_for(std::chrono::milliseconds(100)) == std::future_status::ready) return true;
    Shell("xdotool key " + key);
  }
  return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

TEST_F(XvfbWindow, AMessageBoxOfAnotherThreadIsAnsweredOnTheScreen) {
  // The box is modal and takes the keys: Enter presses its first button, Escape the other.
  Shell("xdotool mousemove " + std::to_string(WinX + 400) + " " + std::to_string(WinY + 300));
  auto yes = std::async(std::launch::async, [] {
    return MessageBox("Chapter Load", "Chapter file found. Allow To LOAD IT ?", MessageYesNo | IconQuestion);
  });
  ASSERT_TRUE(AnswerWithKey(yes, "Return"));
  EXPECT_EQ(yes.get(), ResultYes);
  auto no = std::async(std::launch::async, [] { return MessageBox("Tolvana", "Overwrite?", MessageYesNo); });
  ASSERT_TRUE(AnswerWithKey(no, "Escape"));
  EXPECT_EQ(no.get(), ResultNo);
  auto cancel = std::async(std::launch::async, [] { return MessageBox("Tolvana", "Go on?", MessageOkCancel); });
  ASSERT_TRUE(AnswerWithKey(cancel, "Escape"));
  EXPECT_EQ(cancel.get(), ResultCancel);
}

TEST_F(XvfbWindow, RequestersAnswerAndLeaveTheCurrentDirectory) {
  const std::string dir = ::testing::TempDir();
  const auto before = std::filesystem::current_path();
  auto saved = std::async(std::launch::async, [&] {
    return SaveFileRequester("Save Cofiguration", dir + "Sample.ini", "Ini (*.ini)|*.ini");
  });
  ASSERT_TRUE(AnswerWithKey(saved, "Return"));
  EXPECT_EQ(std::filesystem::path(saved.get()), std::filesystem::path(dir) / "Sample.ini");
  auto cancelled = std::async(std::launch::async, [&] {
    return OpenFileRequester("Open File to Encode", dir + "*", "Video|*.avi;*.mkv|All, (*.*)|*.*", 1);
  });
  ASSERT_TRUE(AnswerWithKey(cancelled, "Escape"));
  EXPECT_EQ(cancelled.get(), "");
  EXPECT_EQ(std::filesystem::current_path(), before);
}

TEST_F(XvfbWindow, ThreadsSetControlsWhileTheWindowMirrorsThem) {
  while (WaitEvent(Main, 0).kind != EventNone) {
  }
  const int linesBefore = CountItems(42);
  auto setter = [](int id) {
    for (int i = 0; i < 400; ++i) {
      SetText(1, "/movies/" + std::to_string(id) + "/" + std::to_string(i) + ".avi");
      AddItem(42, -1, "line " + std::to_string(id) + " " + std::to_string(i));
      AddItem(71, -1, std::to_string(i));
      SetState(16, i % 21);
      SetText(30, i % 2 ? "lame" : "nero aac");
      SetControlColour(362, ColourPart::Back, Colour(i % 2 ? Blue : Red));
      SetText(393, std::to_string(i));
      if (i % 50 == 0) RemoveItem(71, 0);
    }
  };
  std::thread a(setter, 1), b(setter, 2);
  a.join();
  b.join();
  SetControlColour(362, ColourPart::Back, Colour(Green));
  ASSERT_TRUE(ScreenShows([] { return ShareOf(303, 223, 74, 14, Green) > 0.5; })) << "the last colour never showed";
  EXPECT_EQ(CountItems(42), linesBefore + 800);
  EXPECT_EQ(WaitEvent(Main, 0).kind, EventNone) << "the program's changes raised an event";
}

// A window that the program lays out as soon as it has opened it (the preview
// opens as a small strip and then takes its size) ends where the program put
// it. The window system's report of where the window shows, which FLTK hands
// on as a resize to the geometry the window already has (its map and
// configure events), may reach the GUI thread after the program's new layout
// and before the window takes it: that report is no move by the user.
TEST_F(XvfbWindow, AWindowLaidOutAsItOpensKeepsTheLayout) {
  constexpr int Strip = 50, StripBack = 501;
  constexpr int X = 120, Y = 560, W = 600, H = 400;
  const auto shows = [](int x, int y, int w, int h) {
    // Screen coordinates, as ShareOf counts from the main window.
    return ScreenShows([=] { return ShareOf(x - WinX + 5, y - WinY + 5, w - 10, h - 10, Green) > 0.9; });
  };
  ASSERT_TRUE(OpenWindow(Strip, 0, 0, 400, 40, "Preview", WindowCloseBox | WindowScreenCentred | WindowSizeBox));
  CreateText(StripBack, Strip, 0, 0, W, H, "");
  SetControlColour(StripBack, ColourPart::Back, Colour(Green));
  const int stripX = WindowX(Strip), stripY = WindowY(Strip);
  ASSERT_TRUE(shows(stripX, stripY, 400, 40)) << "the strip never showed";
  ASSERT_TRUE(detail::fltk::RunOnGui([&] {
    ResizeWindow(Strip, X, Y, W, H);
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
      if (std::string(w->label()) == "Preview") w->resize(w->x(), w->y(), w->w(), w->h());
  }));
  EXPECT_TRUE(shows(X, Y, W, H)) << "the window never showed at its layout";
  EXPECT_EQ(WindowX(Strip), X);
  EXPECT_EQ(WindowY(Strip), Y);
  EXPECT_EQ(WindowWidth(Strip), W);
  EXPECT_EQ(WindowHeight(Strip), H);
  // A size the window system gives it, as the user's sizing border does, is
  // still recorded.
  Shell("xdotool search --name '^Preview$' windowsize 500 300");
  EXPECT_TRUE(testing::Eventually(
      [] {
        FlushDisplay();
        return WindowWidth(Strip) == 500 && WindowHeight(Strip) == 300;
      },
      testing::WorkOfThisProcess(10), std::chrono::milliseconds(100)))
      << WindowWidth(Strip) << "x" << WindowHeight(Strip);
  CloseWindow(Strip);
}

TEST_F(XvfbWindow, AProgramEndingWithExitWhileTheWindowLivesEndsCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        for (int i = 0; i < 500; ++i) {
          SetText(1, std::to_string(i));
          AddItem(42, -1, std::to_string(i));
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(XvfbWindow, LosingTheXServerEndsTheProgramWithAMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child of the death test runs the suite's set-up again: the server it
  // stops is its own.
  EXPECT_EXIT(
      {
        kill(xvfb, SIGTERM);
        for (int i = 0; i < 400; ++i) {
          SetText(1, std::to_string(i));
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "connection to the X server was lost");
}

}  // namespace
}  // namespace tolvana::gui
