// The preview window on the program folder's frameserver: opened on a clip
// of three coloured parts, played once, stepped, sent to a frame and sought
// by the slider (the frame number, the slider and the picture agree), closed
// while it plays, and without the frameserver; the crop and size tools with
// their arithmetic, and Accept writing crop, size, trim and Tweak into the
// main window, where the next video script takes them.
#include "app/preview_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/preview_tools.h"
#include "avisynth/avisynth_bridge.h"
#include "avisynth/script_check.h"
#include "avisynth/script_test_fixture.h"
#include "avisynth/write_avisynth_script.h"
#include "frameserver/io/io_test_support.h"
#include "job/services/job_record.h"
#include "job/services/job_threads.h"

namespace tolvana {
namespace {

using Rgb = std::array<int, 3>;

// Polls every 5 ms for at most 20 seconds, for results that come from another thread. The check
// after the loop still counts a condition that came true during the last sleep.
bool Eventually(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return condition();
}

// Ten red frames, ten green, ten blue: 64 x 48 at 100 frames a second.
constexpr const char* kThreeParts =
    "BlankClip(length=10, width=64, height=48, fps=100, color=$FF0000) + "
    "BlankClip(length=10, width=64, height=48, fps=100, color=$00FF00) + "
    "BlankClip(length=10, width=64, height=48, fps=100, color=$0000FF)";
constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

// Runs the window against the real frameserver. The test plays the part of the window's event
// loop: a simulated action queues an event, and Handle passes it on to the preview's handler.
class PreviewWindowTest : public testing::ScriptFolderTest {
 protected:
  void SetUp() override {
    ScriptFolderTest::SetUp();
    // The preview finds the frameserver library through this link in the program folder, so a test
    // can take the frameserver away by removing the link.
    std::filesystem::create_directory_symlink(testing::DistPath("lib"), Folder() + "lib");
    UseSource(kThreeParts, "64", "48");
    gui::SetText(GadgetDeinterlacer, "NONE");
    gui::SetText(GadgetFilter, "NONE");
    gui::SetText(GadgetLastAvsLine, "");
    // These are globals and outlive a test, so values left by the one before must not reach the
    // next.
    previewFrame = 0;
    previewOpenCount = 0;
  }
  void TearDown() override {
    // A test may end with its window open. It is closed before the base class clears up the
    // folder, which holds the clip's script.
    if (gui::IsWindow(WindowPreview)) ClosePreview();
    ScriptFolderTest::TearDown();
  }

  // The size is handed in as text and not read from the script, so a caller that changes the
  // clip's size has to change both.
  void UseSource(const std::string& script, const char* width, const char* height) {
    ThisJob().source.sourcePath = Folder() + "source.avs";
    testing::WriteWholeFile(ThisJob().source.sourcePath, script + "\n");
    ThisJob().source.sourceExtension = "avs";
    ThisJob().source.sourceWidthText = width;
    ThisJob().source.sourceHeightText = height;
  }

  // The user's actions on the window, each handled as its loop would; false
  // once the preview is done.
  static bool Handle() {
    bool open = true;
    // Takes all the events waiting, since one action may queue several, but stops at the one that
    // ends the preview and leaves the rest unhandled. With nothing queued the answer is true.
    while (open && gui::PendingEventCount(WindowPreview) > 0)
      open = HandlePreviewEvent(gui::WaitEvent(WindowPreview, 0));
    return open;
  }
  static bool Click(int control) {
    EXPECT_TRUE(gui::SimulateClick(control));
    return Handle();
  }
  static bool Type(int control, const std::string& text) {
    EXPECT_TRUE(gui::SimulateTyping(control, text));
    return Handle();
  }

  // Reads the pixel in the middle of the picture on the control, which is enough because each part
  // of the clip is one flat colour.
  static Rgb Shown() {
    const int picture = gui::GetControlPicture(GadgetPreviewImage);
    const std::vector<std::uint8_t> rgba = gui::PicturePixels(picture);
    // Four bytes a pixel, row by row: for 64 x 48 the middle is (24 * 64 + 32) * 4 = 6272.
    const std::size_t at = (std::size_t(gui::PictureHeight(picture) / 2) * std::size_t(gui::PictureWidth(picture)) +
                            std::size_t(gui::PictureWidth(picture) / 2)) * 4;
    // Without a picture there are no bytes to read. The answer then fails against red, green and
    // blue alike, as each has a channel of 255.
    if (at + 3 >= rgba.size()) return {-1, -1, -1};
    return {rgba[at], rgba[at + 1], rgba[at + 2]};
  }
  static void ExpectShown(const Rgb& colour) {
    const Rgb got = Shown();
    // The script turns RGB into YV12, and the way back to RGB may round a channel by a little.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], colour[i], 4) << "channel " << i;
  }
};

TEST_F(PreviewWindowTest, OpensOnTheClipAndPlaysItOnce) {
  // Opening also plays the clip through, so on return the last frame is already on show and the
  // checks below need no waiting.
  ASSERT_TRUE(OpenPreview());
  EXPECT_EQ(gui::GetWindowTitle(WindowPreview), "Tolvana Preview");
  // A picture of 64 x 48 would ask for less than this: by the sums of the halved picture further
  // down, 64 + 220 = 284 wide and 48 + 80 = 128 high. The window keeps its least size instead.
  EXPECT_EQ(gui::WindowWidth(WindowPreview), 825) << "as wide as the player's row";
  EXPECT_EQ(gui::WindowHeight(WindowPreview), 460) << "as high as the tools beside the picture";
  EXPECT_EQ(gui::ControlWidth(GadgetPreviewImage), 64);
  EXPECT_EQ(gui::ControlY(GadgetPreviewPlay), 48 + 50);
  EXPECT_EQ(gui::ControlWidth(GadgetPreviewSlider), 64 + 20);
  EXPECT_EQ(gui::GetText(GadgetPreviewBuffering), "");
  EXPECT_TRUE(gui::IsControlDisabled(GadgetPreviewBuffering));
  EXPECT_EQ(previewOpenCount, 1);
  EXPECT_EQ(previewFrameCount, 30);
  EXPECT_FLOAT_EQ(previewFps, 100.0f);
  // Played to its last frame, which is shown with its number.
  EXPECT_EQ(gui::GetText(GadgetPreviewFrameNumber), "29");
  // Playing to the end sets the slider to its full 100, where the frame's own percentage would be
  // 29 * 100 / 30 = 96.
  EXPECT_EQ(gui::GetState(GadgetPreviewSlider), 100);
  EXPECT_EQ(gui::GetControlPicture(GadgetPreviewImage), AvsFramePicture);
  ExpectShown(kBlue);
  // The tools start from the picture.
  EXPECT_EQ(gui::GetText(GadgetPreviewWidth), "64");
  EXPECT_EQ(gui::GetText(GadgetPreviewHeight), "48");
  EXPECT_EQ(gui::GetText(GadgetPreviewModLabel), "MOD16");
  EXPECT_EQ(testing::CrLfLines(appDir + "preview.avs").back(), "return last");
}

TEST_F(PreviewWindowTest, StepsGoesToAFrameAndSeeksByTheSlider) {
  ASSERT_TRUE(OpenPreview());
  ASSERT_TRUE(Click(GadgetPreviewNext));
  EXPECT_EQ(gui::GetText(GadgetPreviewFrameNumber), "29") << "no frame after the last";
  ASSERT_TRUE(Click(GadgetPreviewPrevious));
  EXPECT_EQ(gui::GetText(GadgetPreviewFrameNumber), "28");
  // Whole-number division by the count of frames: 2800 / 30 gives 93.
  EXPECT_EQ(gui::GetState(GadgetPreviewSlider), 28 * 100 / 30);
  ExpectShown(kBlue);

  ASSERT_TRUE(Type(GadgetPreviewGoToFrame, "5"));
  ASSERT_TRUE(Click(GadgetPreviewGoTo));
  EXPECT_EQ(gui::GetText(GadgetPreviewFrameNumber), "5");
  EXPECT_EQ(previewFrame, 5);
  EXPECT_EQ(gui::GetState(GadgetPreviewSlider), 16);
  ExpectShown(kRed);
  ASSERT_TRUE(Click(GadgetPreviewNext));
  EXPECT_EQ(gui::GetText(GadgetPreviewFrameNumber), "6");

  // The slider's percent of the clip; the number read is the frame shown.
  ASSERT_TRUE(gui::SimulateMove(GadgetPreviewSlider, 50));
  ASSERT_TRUE(Handle());
  EXPECT_EQ(gui::GetText(GadgetPreviewFrameNumber), "15");
  EXPECT_EQ(previewFrame, 15);
  ExpectShown(kGreen);
  ASSERT_TRUE(gui::SimulateMove(GadgetPreviewSlider, 1));
  ASSERT_TRUE(Handle());
  EXPECT_EQ(gui::GetText(GadgetPreviewFrameNumber), "0");
  ExpectShown(kRed);

  // "Trim from here" takes the frame shown.
  ASSERT_TRUE(Click(GadgetPreviewTrimHere));
  EXPECT_EQ(gui::GetText(GadgetPreviewTrimFrame), "0");
  // Frame 0 is kept as the text "0", which differs from the empty text that stands for no trim.
  EXPECT_EQ(trimEndFrame, "0");
}

TEST_F(PreviewWindowTest, PlayStartsFromTheFrameGoneToAndPauseStopsIt) {
  ASSERT_TRUE(OpenPreview());
  ASSERT_TRUE(Type(GadgetPreviewGoToFrame, "12"));
  ASSERT_TRUE(Click(GadgetPreviewGoTo));
  // Pause waits in the queue: playing shows the first frame, then stops.
  ASSERT_TRUE(gui::SimulateClick(GadgetPreviewPlay));
  ASSERT_TRUE(gui::SimulateClick(GadgetPreviewPause));
  // One call handles "Play", and the playing itself takes the waiting "Pause" from the queue. That
  // is why no event is left at the end, though only one was fetched here.
  ASSERT_TRUE(HandlePreviewEvent(gui::WaitEvent(WindowPreview, 0)));
  EXPECT_EQ(gui::GetText(GadgetPreviewFrameNumber), "12");
  ExpectShown(kGreen);
  EXPECT_EQ(gui::PendingEventCount(WindowPreview), 0);
}

TEST_F(PreviewWindowTest, ClosingWhilePlayingEndsThePreviewAndLetsTheBridgeGo) {
  // A clip long enough to be playing when the window is closed.
  UseSource("BlankClip(length=100000, width=320, height=240, fps=25, color=$808080).Blur(1.0)", "320", "240");
  // Closing has to carry this value into the main window's trim field, as checked below.
  trimEndFrame = "77";
  // Unlike OpenPreview, this runs the window on a thread of its own, so the results have to be
  // waited for.
  StartPreviewWindow();
  // A frame number on show means that playing has begun; a close sent earlier would test something
  // else.
  ASSERT_TRUE(Eventually([] { return !gui::GetText(GadgetPreviewFrameNumber).empty(); }));
  ASSERT_TRUE(gui::SimulateClose(WindowPreview));
  // The thread must have ended before the window, the open count and the bridge are looked at,
  // since it changes them on its way out.
  ASSERT_TRUE(Eventually([] { return RunningThreadCount() == 0; }));
  EXPECT_FALSE(gui::IsWindow(WindowPreview));
  EXPECT_EQ(previewOpenCount, 0);
  EXPECT_EQ(gui::GetText(GadgetTrimOrModText), "77");
  EXPECT_EQ(AvsGetVideoFrame(1, 1, 0), -1) << "the bridge is shut down";
  // And it opens again.
  UseSource(kThreeParts, "64", "48");
  ASSERT_TRUE(OpenPreview());
  EXPECT_EQ(gui::GetText(GadgetPreviewFrameNumber), "29");
  // False is the handler's sign that the preview is done; the window itself is left to TearDown.
  ASSERT_FALSE(Click(GadgetPreviewCancel));
}

TEST_F(PreviewWindowTest, AScriptCheckOfAJobBesideThePreviewLeavesItsClipAlone) {
  ASSERT_TRUE(OpenPreview());
  // BlankClip is black unless told otherwise. Frame 3 exists in both clips, so the red expected
  // below tells the preview's clip from the checked one.
  testing::WriteWholeFile(ThisJob().workDir + "movie.avs", "BlankClip(length=5)\r\n");
  CheckAviSynthScript("movie.avs");
  ASSERT_TRUE(Type(GadgetPreviewGoToFrame, "3"));
  ASSERT_TRUE(Click(GadgetPreviewGoTo));
  EXPECT_EQ(gui::GetText(GadgetPreviewFrameNumber), "3");
  ExpectShown(kRed);
  ClosePreview();
  EXPECT_EQ(AvsGetVideoFrame(1, 1, 0), -1) << "the bridge is shut down";
}

// The preview opening its clip on its own thread (here the test's, which
// runs no job) while a job checks its scripts on the job's: each keeps the
// bridge's handles and the text it opened in the record of its thread.
TEST_F(PreviewWindowTest, AJobsChecksAndThePreviewBesideThemKeepTheHandlesOfTheirOwnThread) {
  ASSERT_TRUE(OpenPreview());
  JobRecord job;
  // The settings are taken here, before the second thread starts, so that it works from its own
  // copy in the record.
  job.settings = TakeJobSettings();
  job.workDir = ThisJob().workDir;
  testing::WriteWholeFile(job.workDir + "movie.avs", "BlankClip(length=5)\r\n");
  std::thread checks([&job] {
    // Within this scope ThisJob() on the checking thread means `job`, while on the test's thread
    // it goes on meaning the preview's record.
    const RunningJobScope thisJob(job);
    for (int i = 0; i < 10; ++i) CheckAviSynthScript("movie.avs");
  });
  // Opens the clip again and again while the checks run, so that handles shared by the two threads
  // would get mixed up.
  for (int i = 0; i < 3; ++i) OpenPreviewClip(previewScriptPath);
  // `job` belongs to the other thread until it has ended; read earlier, its fields would be a data
  // race.
  checks.join();
  EXPECT_EQ(ThisJob().avsImportText, "Import(\"" + previewScriptPath + "\")");
  EXPECT_NE(ThisJob().avsClip, 0);
  EXPECT_EQ(job.avsImportText, "Import(\"" + job.workDir + "movie.avs\")");
  EXPECT_EQ(job.avsEnvironment, 0) << "the check keeps nothing open";
  EXPECT_EQ(job.avsClip, 0);
  // Intact handles are not enough: the clip opened last must still deliver its frames, and frame
  // 12 lies in the green part.
  ASSERT_TRUE(Type(GadgetPreviewGoToFrame, "12"));
  ASSERT_TRUE(Click(GadgetPreviewGoTo));
  ExpectShown(kGreen);
}

TEST_F(PreviewWindowTest, WithoutTheFrameserverNoWindowOpens) {
  // Removes the link alone; std::filesystem::remove does not follow it into the library folder.
  std::filesystem::remove(Folder() + "lib");
  EXPECT_FALSE(OpenPreview());
  EXPECT_FALSE(gui::IsWindow(WindowPreview));
  EXPECT_EQ(previewOpenCount, 0);
  EXPECT_NE(gui::GetText(StatusBarMain).find("lib/libavisynth.so"), std::string::npos);
}

TEST_F(PreviewWindowTest, WithoutASourceNoWindowOpens) {
  UseSource("BlankClip(length=2, width=64, height=48)", "64", "48");
  // Only the path is emptied, while extension and size stay set, so the refusal rests on the path.
  ThisJob().source.sourcePath = "";
  EXPECT_FALSE(OpenPreview());
  EXPECT_FALSE(gui::IsWindow(WindowPreview));
  EXPECT_EQ(previewOpenCount, 0);
  EXPECT_FALSE(std::filesystem::exists(appDir + "preview.avs")) << "no script of an empty source";
  EXPECT_NE(gui::GetText(StatusBarMain).find("needs a source"), std::string::npos);
}

TEST_F(PreviewWindowTest, AScriptTheFrameserverRejectsLeavesTheWindowWithoutAPicture) {
  // An unknown function fails in the frameserver and not before it. The window therefore opens and
  // reports the failure, unlike the two cases above, where no window comes up.
  UseSource("NoSuchFilter(3)", "64", "48");
  ASSERT_TRUE(OpenPreview());
  EXPECT_TRUE(gui::IsWindow(WindowPreview));
  EXPECT_EQ(gui::GetControlPicture(GadgetPreviewImage), -1);
  // back() on an empty list is undefined, so this has to stop the test first.
  ASSERT_FALSE(gui::ShownMessages().empty());
  EXPECT_NE(gui::ShownMessages().back().find("Avisynth failure!"), std::string::npos);
  ASSERT_TRUE(Click(GadgetPreviewNext)) << "stepping without a clip shows nothing";
  // Closed by its close box, it opens again on a script that plays.
  ASSERT_TRUE(gui::SimulateClose(WindowPreview));
  // The close box only makes the handler answer false. Taking the window down and letting the
  // bridge go is the work of ClosePreview, which the loop's owner calls next.
  ASSERT_FALSE(Handle());
  ClosePreview();
  EXPECT_EQ(previewOpenCount, 0);
  UseSource("BlankClip(length=2, width=64, height=48)", "64", "48");
  ASSERT_TRUE(OpenPreview());
  EXPECT_NE(gui::GetControlPicture(GadgetPreviewImage), -1);
}

TEST_F(PreviewWindowTest, APictureLargerThanTheDesktopIsHalved) {
  // 1920 pixels do not fit into 1280, so the picture is shown at 960 x 540.
  gui::SetHeadlessDesktopSize(1280, 1024);
  UseSource("BlankClip(length=2, width=1920, height=1080, fps=25)", "1920", "1080");
  ASSERT_TRUE(OpenPreview());
  EXPECT_EQ(previewReduced, 1);
  EXPECT_EQ(previewPictureWidth, 960);
  EXPECT_EQ(gui::WindowWidth(WindowPreview), 960 + 220);
  EXPECT_EQ(gui::WindowHeight(WindowPreview), 540 + 80);
  // Its crop goes to the main window doubled.
  ASSERT_TRUE(Type(GadgetPreviewCropLeft, "10"));
  ASSERT_FALSE(Click(GadgetPreviewAccept));
  EXPECT_EQ(gui::GetText(GadgetCropLeft), "20");
  // The desktop size is not part of the fixture, so it is put back for the tests that follow.
  gui::SetHeadlessDesktopSize(1920, 1080);
}

TEST_F(PreviewWindowTest, PreviewResizedPlaysTheCroppedAndResizedScriptInAWindowOfItsOwn) {
  ASSERT_TRUE(OpenPreview());
  // Right and bottom stay at 0 and are written with their minus sign all the same, hence the
  // "-0,-0" in the resize line.
  ASSERT_TRUE(Type(GadgetPreviewCropLeft, "8"));
  ASSERT_TRUE(Type(GadgetPreviewCropTop, "4"));
  // Set and not typed: typing a width or a height works out the other one from the aspect, which
  // would replace one of these two numbers.
  gui::SetText(GadgetPreviewWidth, "32");
  gui::SetText(GadgetPreviewHeight, "24");
  ASSERT_TRUE(Click(GadgetPreviewTweak));
  ASSERT_TRUE(Click(GadgetPreviewResized));
  // The resized preview plays on its own thread, with window 6 and picture 3001, so its picture
  // turns up some time after the click.
  ASSERT_TRUE(Eventually([] { return gui::PictureWidth(3001) == 32; }));
  EXPECT_EQ(gui::PictureHeight(3001), 24);
  EXPECT_EQ(gui::GetWindowTitle(6), "Resized Preview");
  EXPECT_EQ(gui::WindowWidth(6), 32);
  // The second script imports the first and adds only the resize and Tweak lines, so it shows the
  // same source and filters as the preview.
  EXPECT_EQ(testing::CrLfLines(appDir + "preview2.avs"),
            (std::vector<std::string>{"Import(\"" + appDir + "preview.avs\")", "LanczosResize(32,24,8,4,-0,-0)",
                                      "Tweak(hue=0.0,sat=1.0,bright=0.0,cont=1.0)"}));
  EXPECT_EQ(gui::PictureWidth(AvsFramePicture), 64) << "the preview keeps its own picture";
  ASSERT_TRUE(gui::SimulateClose(6));
  ASSERT_TRUE(Eventually([] { return RunningThreadCount() == 0; }));
  EXPECT_FALSE(gui::IsWindow(6));
  // The script file goes away as the thread ends, so it may only be looked for once the thread
  // count is back at 0.
  EXPECT_FALSE(std::filesystem::exists(appDir + "preview2.avs"));
  ASSERT_TRUE(Click(GadgetPreviewNext)) << "the preview goes on";
}

// The smaller step of the two sides decides: 400 divides by 16 but 700 only by 4, so the pair is
// MOD4. 712 is 8 * 89 and gives MOD8, 722 is 2 * 361 and gives MOD2, and one odd side gives "NO!".
// Zero divides by every step, so an empty size counts as MOD16. Green marks 16, blue the smaller
// steps and red none.
TEST(PreviewModLabelTest, TheLargestStepDividingBoth) {
  const struct {
    int width, height;
    const char* text;
    int colour;
  } cases[] = {{700, 400, "MOD4", gui::Rgb(0, 153, 255)},  {720, 576, "MOD16", gui::Rgb(0, 204, 51)},
               {721, 576, "NO!", gui::Rgb(255, 0, 0)},     {704, 396, "MOD4", gui::Rgb(0, 153, 255)},
               {720, 580, "MOD4", gui::Rgb(0, 153, 255)}, {722, 576, "MOD2", gui::Rgb(0, 153, 255)},
               {712, 576, "MOD8", gui::Rgb(0, 153, 255)}, {0, 0, "MOD16", gui::Rgb(0, 204, 51)}};
  for (const auto& c : cases) {
    const ModLabel label = ModLabelOf(c.width, c.height);
    // Compares the characters; the labels are C strings, and == would compare their addresses.
    EXPECT_STREQ(label.text, c.text) << c.width << " x " << c.height;
    EXPECT_EQ(label.colour, c.colour) << c.width << " x " << c.height;
  }
}

// The tools on a 720 x 576 picture, without a clip.
class PreviewToolsTest : public testing::ScriptFolderTest {
 protected:
  void SetUp() override {
    ScriptFolderTest::SetUp();
    // These globals are normally filled when a clip is opened. The layout and the arithmetic read
    // them, so they are set before the window is made.
    previewPictureWidth = 720;
    previewPictureHeight = 576;
    previewReduced = 0;
    previewFrameImage = -1;
    ThisJob().source.sourceAspect = "16:9";
    CreatePreviewWindow();
    LayOutPreviewTools();
  }
  void TearDown() override {
    gui::CloseWindow(WindowPreview);
    ScriptFolderTest::TearDown();
  }
  // Performs one action and handles what it queues. Each event must leave the preview open, so an
  // action that ends it, such as Accept, cannot go through these helpers.
  static void Act(bool (*action)(int, const std::string&), int control, const std::string& text) {
    ASSERT_TRUE(action(control, text));
    while (gui::PendingEventCount(WindowPreview) > 0) ASSERT_TRUE(HandlePreviewEvent(gui::WaitEvent(WindowPreview, 0)));
  }
  static void Type(int control, const std::string& text) { Act(gui::SimulateTyping, control, text); }
  static void Click(int control) {
    ASSERT_TRUE(gui::SimulateClick(control));
    while (gui::PendingEventCount(WindowPreview) > 0) ASSERT_TRUE(HandlePreviewEvent(gui::WaitEvent(WindowPreview, 0)));
  }
};

TEST_F(PreviewToolsTest, TheWidthForTheHeightAndTheAspectError) {
  // The two crops leave 576 - 144 = 432 rows. The aspect grows by 576 / 432, from 16/9 to about
  // 2.37, and 432 * 2.37037 gives the width of 1024.
  Type(GadgetPreviewCropTop, "72");
  Type(GadgetPreviewCropBottom, "72");
  Type(GadgetPreviewHeight, "432");
  EXPECT_EQ(previewAspectText, "2.370369");
  EXPECT_EQ(gui::GetText(GadgetPreviewWidth), "1024");
  EXPECT_EQ(gui::GetText(GadgetPreviewActualAspect), "2.370369");
  EXPECT_EQ(gui::GetText(GadgetPreviewAspectError), "-0.000");
  EXPECT_EQ(previewCroppedHeightText, "432");
  EXPECT_EQ(previewCroppedWidthText, "720");
  // The box raises the aspect to 2.431145. For 432 rows that asks for about 1050 columns, which
  // becomes 1056, a multiple of 16.
  Click(GadgetPreviewItu);
  EXPECT_EQ(previewAspectText, "2.431145");
  EXPECT_EQ(gui::GetText(GadgetPreviewWidth), "1056");
  EXPECT_EQ(gui::GetState(GadgetForceItu), 1) << "the main window follows the box";
  // The overlay paints the cropped rows: 72 lines at the top and 72 at the bottom.
  EXPECT_EQ(gui::DrawnLineCount(WindowPreview), 144);
}

TEST_F(PreviewToolsTest, TheHeightForTheWidth) {
  Type(GadgetPreviewCropTop, "72");
  Type(GadgetPreviewCropBottom, "72");
  // The same sum the other way round: 1024 / 2.37037 = 432.
  Type(GadgetPreviewWidth, "1024");
  EXPECT_EQ(gui::GetText(GadgetPreviewHeight), "432");
  EXPECT_EQ(gui::GetText(GadgetPreviewModLabel), "MOD16");
  // Anamorphic: the picture keeps its rows and is shown wider.
  Click(GadgetPreviewAnamorphic);
  EXPECT_EQ(gui::GetState(GadgetPreviewNonAnamorphic), 0);
  EXPECT_EQ(gui::GetText(GadgetPreviewWidth), "768");  // 432 x 16/9
  // In this mode the height no longer follows the width: by the aspect of 2.37 it would have
  // dropped to about 304.
  Type(GadgetPreviewWidth, "720");
  EXPECT_EQ(gui::GetText(GadgetPreviewHeight), "432");
  Click(GadgetPreviewAnamorphic);
  EXPECT_EQ(gui::GetState(GadgetPreviewNonAnamorphic), 1) << "the two options stay exclusive";
}

TEST_F(PreviewToolsTest, CropSpinsShowTheirParityAndResetClearsThem) {
  // An odd crop turns the field red and an even one green. The overlay draws one line for each
  // cropped column, 7 + 8 = 15.
  Type(GadgetPreviewCropLeft, "7");
  Type(GadgetPreviewCropRight, "8");
  EXPECT_EQ(gui::GetControlColour(GadgetPreviewCropLeft, gui::ColourPart::Back), gui::Rgb(255, 0, 0));
  EXPECT_EQ(gui::GetControlColour(GadgetPreviewCropRight, gui::ColourPart::Back), gui::Rgb(0, 204, 51));
  EXPECT_EQ(gui::DrawnLineCount(WindowPreview), 15);
  EXPECT_EQ(previewCropLeft, 7);
  // Reset has to clear the trim as well as the crop, so it is given something to clear.
  trimEndFrame = "300";
  Click(GadgetPreviewReset);
  EXPECT_EQ(gui::GetText(GadgetPreviewCropLeft), "0");
  EXPECT_EQ(gui::GetText(GadgetPreviewHeight), "576");
  EXPECT_EQ(gui::DrawnLineCount(WindowPreview), 0);
  EXPECT_EQ(trimEndFrame, "");
}

TEST_F(PreviewToolsTest, AcceptWritesCropSizeTrimAndTweakIntoTheNextScript) {
  gui::SetText(GadgetFilter, "NONE");
  // Values that differ from those Accept writes, so that each change below is seen to come from
  // it. The resizer's name also decides the resize call in the script.
  gui::SetText(GadgetOutputWidth, "Automatic");
  gui::SetText(GadgetResizer, "SimpleResize (neutral soft)");
  gui::SetText(GadgetInputAspect, "1.25");
  Type(GadgetPreviewCropTop, "72");
  Type(GadgetPreviewCropBottom, "72");
  Type(GadgetPreviewCropLeft, "8");
  Type(GadgetPreviewCropRight, "8");
  Type(GadgetPreviewHeight, "432");
  // Cropping 16 columns narrows the aspect to 2.37037 * 704 / 720 = 2.3177. With 432 rows that
  // asks for about 1001 columns, which becomes 1008, a multiple of 16.
  const std::string width = gui::GetText(GadgetPreviewWidth);  // for the height and the cropped aspect
  EXPECT_EQ(width, "1008");
  // Field and global are set together, as "Trim from here" would leave them; no clip is open whose
  // frame it could take.
  gui::SetText(GadgetPreviewTrimFrame, "499");
  trimEndFrame = "499";
  Click(GadgetPreviewTweak);
  Type(GadgetPreviewHue, "10.0");
  // Sent without the Click helper, which expects the preview to stay open.
  ASSERT_TRUE(gui::SimulateClick(GadgetPreviewAccept));
  EXPECT_FALSE(HandlePreviewEvent(gui::WaitEvent(WindowPreview, 0))) << "Accept ends the preview";

  EXPECT_EQ(gui::GetState(GadgetManualCropResize), 1);
  const std::pair<int, const char*> fields[] = {{GadgetCropTop, "72"},     {GadgetCropBottom, "72"},
                                                {GadgetCropLeft, "8"},     {GadgetCropRight, "8"},
                                                {GadgetManualWidth, "1008"}, {GadgetManualHeight, "432"}};
  for (const auto& [field, text] : fields) {
    EXPECT_EQ(gui::GetText(field), text) << field;
    EXPECT_FALSE(gui::IsControlDisabled(field)) << field;
  }
  EXPECT_EQ(gui::GetText(GadgetInputAspect), "1.777778");
  // A size set by hand replaces the automatic width, so that choice is locked while the manual
  // fields are opened.
  EXPECT_TRUE(gui::IsControlDisabled(GadgetOutputWidth));
  EXPECT_EQ(gui::GetText(GadgetTrimOrModText), "499");
  EXPECT_EQ(tweakEnabled, "s");
  EXPECT_EQ(tweakHue, "10.0");

  // The script is written from the main window's fields and the Tweak globals, which proves that
  // the accepted values arrive where the encode reads them.
  WriteAviSynthScript("movie.avs");
  const std::vector<std::string> script = testing::CrLfLines(ThisJob().workDir + "movie.avs");
  // Right and bottom crops are written as negative numbers. Each line is only looked for, so their
  // order in the script is not fixed here.
  for (const char* line : {"crop(8,72,-8,-72)", "SimpleResize(1008,432)", "Trim(0,499)",
                           "Tweak(hue=10.0,sat=1.0,bright=0.0,cont=1.0)"})
    EXPECT_NE(std::find(script.begin(), script.end(), line), script.end()) << line;
}

TEST_F(PreviewToolsTest, AnAspectThatIsNoNumberLeavesTheMainWindowsAspect) {
  gui::SetText(GadgetInputAspect, "1.25");
  // The text and the click are queued together and then handled one at a time: the first event
  // leaves the preview open, the second ends it.
  ASSERT_TRUE(gui::SimulateTyping(GadgetPreviewAspect, "Edit Me"));
  ASSERT_TRUE(gui::SimulateClick(GadgetPreviewAccept));
  EXPECT_TRUE(HandlePreviewEvent(gui::WaitEvent(WindowPreview, 0)));
  EXPECT_FALSE(HandlePreviewEvent(gui::WaitEvent(WindowPreview, 0)));
  // A text that is no number is not passed on, so the earlier value stands. Tweak was not ticked,
  // so its global stays empty.
  EXPECT_EQ(gui::GetText(GadgetInputAspect), "1.25");
  EXPECT_EQ(tweakEnabled, "");
}

}  // namespace
}  // namespace tolvana
