// The preview window on a virtual X server of the test's own, with the
// user's clicks and keys given by xdotool and the screen read by its pixels:
// it opens on a source of three coloured parts and plays it to its last
// frame, "<", "Go To Frame" and ">" show the frames they name, a crop typed
// into its spin paints the cropped border over the picture, and Accept
// writes the crop into the main window.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/build_main_window.h"
#include "app/preview_window.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/tool_folders.h"
#include "avisynth/avisynth_globals.h"
#include "frameserver/io/io_test_support.h"
#include "job/intake/source_analysis.h"
#include "job/services/job_record.h"
#include "job/services/job_threads.h"
#include "platform/gui/gui.h"
#include "platform/gui/own_xvfb.h"
#include "platform/process/work_bound.h"

namespace tolvana {
namespace {

constexpr int ScreenPicture = 9100;
constexpr int W = 320, H = 240;

struct Rgb3 {
  int r, g, b;
};
constexpr Rgb3 Red{255, 0, 0}, Green{0, 255, 0}, Blue{0, 0, 255}, CropBlue{0, 0, 255};

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

bool Screenshot() {
  const std::string path = ::testing::TempDir() + "/tolvana_preview_screen_" + std::to_string(getpid()) + ".png";
  if (!Shell("import -window root " + path + " 2>/dev/null")) return false;
  const bool ok = gui::LoadPicture(ScreenPicture, path);
  std::remove(path.c_str());
  return ok;
}

// The screen's colour at (x, y) of the picture in the preview window.
bool PictureShows(int x, int y, const Rgb3& c) {
  const int sx = gui::WindowX(WindowPreview) + 200 + x, sy = gui::WindowY(WindowPreview) + 10 + y;
  const auto pixels = gui::PicturePixels(ScreenPicture);
  const std::size_t at = (std::size_t(sy) * std::size_t(gui::PictureWidth(ScreenPicture)) + std::size_t(sx)) * 4;
  if (at + 3 >= pixels.size()) return false;
  return std::abs(pixels[at] - c.r) < 12 && std::abs(pixels[at + 1] - c.g) < 12 && std::abs(pixels[at + 2] - c.b) < 12;
}

// Whether the window comes to show what `shown` looks for, before this
// process, which runs the window, and its X server have used `cpuSeconds`.
::testing::AssertionResult Eventually(const std::function<bool()>& shown, double cpuSeconds = 10) {
  return testing::Eventually(shown, testing::WorkOfThisProcess(cpuSeconds), std::chrono::milliseconds(100));
}
::testing::AssertionResult ScreenShows(const std::function<bool()>& shown) {
  return Eventually([&] {
    gui::FlushDisplay();
    return Screenshot() && shown();
  });
}

// A click at (x, y) of the preview window.
bool ClickIn(int x, int y) {
  return Shell("xdotool mousemove " + std::to_string(gui::WindowX(WindowPreview) + x) + " " +
               std::to_string(gui::WindowY(WindowPreview) + y) + " click 1");
}
bool TypeIn(int x, int y, const std::string& text) {
  return ClickIn(x, y) && Shell("xdotool key ctrl+a BackSpace") && Shell("xdotool type --delay 20 " + text);
}

pid_t xvfb = -1;

class PreviewXvfbTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ready = (xvfb = testing::StartXvfb()) > 0 && gui::InitGui(gui::BackendChoice::Fltk) == gui::Backend::Fltk;
  }
  static void TearDownTestSuite() {
    gui::ShutdownGui();
    testing::StopXvfb(xvfb);
  }
  void SetUp() override {
    ASSERT_TRUE(ready) << "no X server, or the toolkit could not open it";
    char pattern[] = "/tmp/tolvana-preview-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = std::string(pattern) + "/";
    ASSERT_EQ(chdir(folder_.c_str()), 0);
    SetGlobalStartValues();
    FixToolFolders(folder_);
    std::filesystem::create_directories(folder_ + "exe/filter");
    std::filesystem::create_directory_symlink(testing::DistPath("lib"), folder_ + "lib");
    ASSERT_TRUE(BuildMainWindow());
    // Without a window manager the main window would lie over the preview.
    gui::HideWindow(WindowMain, true);
    ThisJob().source.sourceAspect = "4:3";
    gui::SetText(GadgetDeinterlacer, "NONE");
    gui::SetText(GadgetFilter, "NONE");
    gui::SetText(GadgetLastAvsLine, "");
    ThisJob().source.sourcePath = folder_ + "source.avs";
    ThisJob().source.sourceExtension = "avs";
    ThisJob().source.sourceWidthText = std::to_string(W);
    ThisJob().source.sourceHeightText = std::to_string(H);
    const std::string part = "BlankClip(length=10, width=320, height=240, fps=25, color=";
    std::FILE* source = std::fopen(ThisJob().source.sourcePath.c_str(), "w");
    ASSERT_NE(source, nullptr);
    std::fprintf(source, "%s$FF0000) + %s$00FF00) + %s$0000FF)\n", part.c_str(), part.c_str(), part.c_str());
    std::fclose(source);
  }
  void TearDown() override {
    if (gui::IsWindow(WindowPreview)) gui::SimulateClose(WindowPreview);
    Eventually([] { return RunningThreadCount() == 0; });
    gui::CloseWindow(WindowMain);
    if (chdir("/") == 0) std::filesystem::remove_all(folder_);
  }

  static inline bool ready = false;
  std::string folder_;
};

TEST_F(PreviewXvfbTest, StepsGoToCropAndAccept) {
  StartPreviewWindow();
  ASSERT_TRUE(Eventually([] { return gui::GetText(GadgetPreviewFrameNumber) == "29"; }, 20))
      << "the preview did not play to its last frame";
  ASSERT_TRUE(ScreenShows([] { return PictureShows(W / 2, H / 2, Blue); })) << "the last frame is not shown";

  ASSERT_TRUE(ClickIn(300 + 20, H + 60));  // "<"
  ASSERT_TRUE(Eventually([] { return gui::GetText(GadgetPreviewFrameNumber) == "28"; }));
  ASSERT_TRUE(TypeIn(605 + 20, H + 60, "5"));
  ASSERT_TRUE(Eventually([] { return gui::GetText(GadgetPreviewGoToFrame) == "5"; }));
  ASSERT_TRUE(ClickIn(520 + 40, H + 60));  // "Go To Frame"
  ASSERT_TRUE(Eventually([] { return gui::GetText(GadgetPreviewFrameNumber) == "5"; }));
  EXPECT_TRUE(ScreenShows([] { return PictureShows(W / 2, H / 2, Red); })) << "frame 5 is not shown";
  for (int step = 6; step <= 10; ++step) {
    ASSERT_TRUE(ClickIn(350 + 20, H + 60));  // ">"
    ASSERT_TRUE(Eventually([step] { return gui::GetText(GadgetPreviewFrameNumber) == std::to_string(step); }));
  }
  EXPECT_TRUE(ScreenShows([] { return PictureShows(W / 2, H / 2, Green); })) << "frame 10 is not shown";

  // The left crop paints its columns over the picture.
  ASSERT_TRUE(TypeIn(45 + 10, 85 + 10, "8"));
  ASSERT_TRUE(Eventually([] { return gui::GetText(GadgetPreviewCropLeft) == "8"; }));
  EXPECT_TRUE(ScreenShows([] { return PictureShows(4, H / 2, CropBlue) && PictureShows(20, H / 2, Green); }))
      << "the crop overlay is not shown";

  ASSERT_TRUE(ClickIn(10 + 37, 290 + 15));  // "Accept"
  ASSERT_TRUE(Eventually([] { return !gui::IsWindow(WindowPreview); })) << "Accept did not close the preview";
  EXPECT_EQ(gui::GetText(GadgetCropLeft), "8");
  EXPECT_EQ(gui::GetState(GadgetManualCropResize), 1);
}

}  // namespace
}  // namespace tolvana
