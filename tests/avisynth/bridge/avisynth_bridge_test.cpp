// The bridge over the program folder's libavisynth.so: a script text opened
// with its video information, its frames as RGB pictures the right way up,
// frames outside the clip, the last error and its buffer, and handles that
// outlive the bridge.
#include "avisynth/avisynth_bridge.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frameserver/io/io_test_support.h"
#include "platform/gui/gui.h"

namespace tolvana {
namespace {

using Rgb = std::array<int, 3>;

// The program folder whose lib/ holds the library.
std::string ProgramFolder() { return testing::DistPath(""); }

// Each test starts with one load of the bridge and one environment. TearDown gives back one load,
// so a test that shuts the bridge down itself has to load it again.
class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The GUI is started before the bridge because frames are handed over as a GUI picture;
    // headless, it needs no display. A failed ASSERT in here skips the test body, but TearDown
    // still runs.
    gui::InitGui(gui::BackendChoice::Headless);
    ASSERT_EQ(LoadAviSynthBridge(ProgramFolder()), 0);
    environment = AvsCreateEnvironment();
    ASSERT_NE(environment, 0);
  }
  void TearDown() override {
    AvsShutdown();
    gui::ShutdownGui();
  }

  // The clip's video information goes into the shared record, which the tests read after a
  // successful open.
  AvsHandle Open(const std::string& text) { return AvsOpenScript(environment, text, &record); }

  // The colour of one pixel of the bridge's picture.
  static Rgb PixelAt(int x, int y) {
    const std::vector<std::uint8_t> rgba = gui::PicturePixels(AvsFramePicture);
    // Four bytes a pixel, row after row from the top. In a picture of 64 x 48 the pixel 63,47
    // starts at (47 * 64 + 63) * 4 = 12284, the last four of 12288 bytes.
    const std::size_t at = (std::size_t(y) * std::size_t(gui::PictureWidth(AvsFramePicture)) + std::size_t(x)) * 4;
    // A position outside the picture, or a picture with no pixels, gives a colour that does not
    // exist instead of a read past the end.
    if (at + 3 >= rgba.size()) return {-1, -1, -1};
    EXPECT_EQ(rgba[at + 3], 255);
    return {rgba[at], rgba[at + 1], rgba[at + 2]};
  }

  // A result of 0 means that there is no error. Otherwise the text ends at its terminating zero,
  // and going through c_str() drops the blanks that fill the rest of the buffer.
  static std::string LastError() {
    std::string buffer(1024, ' ');
    if (AvsGetLastError(buffer.data(), int(buffer.size())) == 0) return "";
    return buffer.c_str();
  }

  AvsHandle environment = 0;
  AvsVideoInformation record;
};

// Truth variables a script leaves, global or of its scope; anything else
// is none.
TEST_F(BridgeTest, ReadsTheTruthVariablesAScriptLeaves) {
  // The script ends in a clip because Open gives a handle only for a clip. The number 1 and the
  // text "true" are there to show that nothing is converted: both answer -1, as an unset name
  // does.
  ASSERT_NE(Open("global on = true\noff = false\nnumber = 1\ntext = \"true\"\nBlankClip()"), 0);
  const std::pair<const char*, int> cases[] = {{"on", 1}, {"off", 0}, {"number", -1}, {"text", -1}, {"unset", -1}};
  for (const auto& [name, truth] : cases) EXPECT_EQ(AvsGetBoolVariable(environment, name), truth) << name;
  EXPECT_EQ(AvsGetBoolVariable(environment + 100, "on"), -1) << "no such environment";
}

TEST_F(BridgeTest, OpensAScriptTextWithItsVideoInformation) {
  // The rate of 30000 / 1001, about 29.97, has to arrive as its two whole numbers and not rounded.
  const AvsHandle clip = Open("BlankClip(length=37, width=176, height=144, fps=30000, fps_denominator=1001)");
  ASSERT_NE(clip, 0) << LastError();
  EXPECT_EQ(record.Field(AvsInfoWidth), 176);
  EXPECT_EQ(record.Field(AvsInfoHeight), 144);
  EXPECT_EQ(record.Field(AvsInfoFpsNumerator), 30000);
  EXPECT_EQ(record.Field(AvsInfoFpsDenominator), 1001);
  EXPECT_EQ(record.Field(AvsInfoFrameCount), 37);
  EXPECT_EQ(LastError(), "");
}

// Each script makes 24 rows of one colour and adds a border of 24 rows below in another, 48 in
// all. The two colours tell top from bottom.
struct PictureCase {
  const char* what;
  const char* script;  // 64 x 48: its top half and its bottom half (a border)
  Rgb top, bottom;
  int tolerance;
};
// gtest calls this to print a parameter, so a failure shows the format's name instead of the bytes
// of the struct.
void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.what; }

class PictureTest : public BridgeTest, public ::testing::WithParamInterface<PictureCase> {};

// AviSynth keeps RGB frames bottom row first and YV12 top row first, so both kinds have to be
// tried to see that each comes out upright.
TEST_P(PictureTest, FramesAreRgbPicturesTheRightWayUp) {
  const PictureCase& c = GetParam();
  const AvsHandle clip = Open(c.script);
  ASSERT_NE(clip, 0) << LastError();
  ASSERT_EQ(AvsGetVideoFrame(environment, clip, 0), AvsFramePicture) << LastError();
  ASSERT_EQ(gui::PictureWidth(AvsFramePicture), 64);
  ASSERT_EQ(gui::PictureHeight(AvsFramePicture), 48);
  // The four corners are looked at: rows 0 and 47, columns 0 and 63. A picture upside down swaps
  // the colours, and a wrong row length shifts the far corner.
  for (const auto& [y, expected] : {std::pair{0, c.top}, std::pair{47, c.bottom}})
    for (int x : {0, 63}) {
      const Rgb got = PixelAt(x, y);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], expected[i], c.tolerance) << "pixel " << x << "," << y;
    }
}

// The RGB cases have to match exactly. YV12 is converted to RGB on the way, so a rounding
// difference of up to 3 is allowed.
INSTANTIATE_TEST_SUITE_P(
    Formats, PictureTest,
    ::testing::Values(
        PictureCase{"RGB32", R"(BlankClip(width=64, height=24, color=$FF8000).AddBorders(0, 0, 0, 24, $0040C0))",
                    {255, 128, 0}, {0, 64, 192}, 0},
        PictureCase{"RGB24", R"(BlankClip(width=64, height=24, color=$FF0000, pixel_type="RGB24").AddBorders(0, 0, 0, 24, $00FF00))",
                    {255, 0, 0}, {0, 255, 0}, 0},
        PictureCase{"YV12", R"(BlankClip(width=64, height=24, color=$FFFFFF, pixel_type="YV12").AddBorders(0, 0, 0, 24, $000000))",
                    {255, 255, 255}, {0, 0, 0}, 3}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(BridgeTest, FramesOutsideTheClipAreItsFirstAndLast) {
  const AvsHandle clip = Open("BlankClip(length=2, width=16, height=16, color=$FF0000) + "
                              "BlankClip(length=3, width=16, height=16, color=$00FF00)");
  ASSERT_NE(clip, 0) << LastError();
  // The clip has 2 red and 3 green frames, 0 to 4. Frame -1 gives the first and 14 the last, while
  // 1 and 2 lie on either side of the join.
  const std::pair<int, Rgb> frames[] = {{-1, {255, 0, 0}}, {1, {255, 0, 0}}, {2, {0, 255, 0}}, {14, {0, 255, 0}}};
  for (const auto& [frame, colour] : frames) {
    ASSERT_EQ(AvsGetVideoFrame(environment, clip, frame), AvsFramePicture) << frame;
    EXPECT_EQ(PixelAt(8, 8), colour) << "frame " << frame;
  }
}

TEST_F(BridgeTest, AScriptThatFailsGivesNoClipAndItsError) {
  // A mark in the record: a failed open must not write there, not even zeros.
  record.bytes[0] = 7;
  EXPECT_EQ(Open("BlankClip()\nNoSuchFilter(3)"), 0);
  EXPECT_NE(LastError().find("NoSuchFilter"), std::string::npos) << LastError();
  EXPECT_EQ(record.bytes[0], 7) << "the record is left as it was";
  // The next call that succeeds clears the error.
  EXPECT_NE(Open("BlankClip()"), 0);
  EXPECT_EQ(LastError(), "");
  // This script runs without an AviSynth error but yields a string, so the message comes from the
  // check of the result's type.
  EXPECT_EQ(Open("\"a text, not a clip\""), 0);
  EXPECT_EQ(LastError(), "The script's return value was not a video clip");
}

TEST_F(BridgeTest, AnErrorLongerThanTheBufferIsCutToIt) {
  ASSERT_EQ(Open("Assert(false, \"" + std::string(2000, 'x') + "\")"), 0);
  // The buffer is 8 characters longer than the size passed on. Of the 32 allowed, 31 hold text and
  // one the terminating zero, and the 8 marks behind them have to survive.
  std::string buffer(40, '#');
  ASSERT_NE(AvsGetLastError(buffer.data(), 32), 0);
  EXPECT_EQ(std::string(buffer.c_str()).size(), 31u);
  EXPECT_EQ(buffer.substr(32), std::string(8, '#')) << "nothing past the size given is written";
  EXPECT_LE(LastError().size(), 1023u);
}

TEST_F(BridgeTest, ErrorLinesAreSeparatedByCrLf) {
  // Chr(10) puts a bare line feed into the message; it has to come back as CR LF.
  ASSERT_EQ(Open("Assert(false, \"first line\" + Chr(10) + \"second line\")"), 0);
  EXPECT_NE(LastError().find("first line\r\nsecond line"), std::string::npos) << LastError();
}

TEST_F(BridgeTest, HandlesDoNotOutliveTheBridge) {
  const AvsHandle clip = Open("BlankClip()");
  ASSERT_NE(clip, 0);
  // The clip's handle is valid, but only together with the environment that opened it.
  EXPECT_EQ(AvsGetVideoFrame(environment + 1, clip, 0), -1) << "a clip of another environment";
  EXPECT_EQ(AvsGetVideoFrame(environment, clip + 100, 0), -1);
  // After the shutdown old handles are refused and no environment can be made. Loading again does
  // not revive them.
  AvsShutdown();
  EXPECT_EQ(AvsGetVideoFrame(environment, clip, 0), -1);
  EXPECT_EQ(AvsCreateEnvironment(), 0);
  ASSERT_EQ(LoadAviSynthBridge(ProgramFolder()), 0);  // for TearDown
  EXPECT_EQ(AvsGetVideoFrame(environment, clip, 0), -1) << "a new load knows no old handle";
}

TEST_F(BridgeTest, EveryLoadHasItsShutdown) {
  // SetUp has loaded once already, so this is the second load. The one shutdown below must leave
  // the library in use, and TearDown ends the first load.
  ASSERT_EQ(LoadAviSynthBridge(ProgramFolder()), 0);  // a second user, the preview say
  const AvsHandle clip = Open("BlankClip()");
  AvsShutdown();  // the second user is done; the first goes on
  EXPECT_EQ(AvsGetVideoFrame(environment, clip, 0), AvsFramePicture);
}

TEST_F(BridgeTest, AClipOrAnEnvironmentReleasedIsGone) {
  const AvsHandle first = Open("BlankClip()");
  const AvsHandle second = Open("BlankClip(color=$FF0000)");
  AvsCloseClip(first);
  EXPECT_EQ(AvsGetVideoFrame(environment, first, 0), -1);
  EXPECT_EQ(AvsGetVideoFrame(environment, second, 0), AvsFramePicture);
  const AvsHandle other = AvsCreateEnvironment();
  // The record is optional: nullptr opens the clip without handing over its information.
  const AvsHandle kept = AvsOpenScript(other, "BlankClip()", nullptr);
  // Destroying an environment takes its clips along, while the clip of the other environment still
  // gives frames.
  AvsDestroyEnvironment(environment);
  EXPECT_EQ(AvsGetVideoFrame(environment, second, 0), -1) << "its clips went with it";
  EXPECT_EQ(AvsOpenScript(environment, "BlankClip()", nullptr), 0);
  EXPECT_EQ(AvsGetVideoFrame(other, kept, 0), AvsFramePicture);
}

// No fixture here, as its set-up would load the library. Without one no environment is made, no
// error is reported and the caller's buffer is not written to.
TEST(BridgeLoad, AFolderWithoutTheLibraryLoadsNothing) {
  testing::TempFolder folder;
  EXPECT_EQ(LoadAviSynthBridge(folder.path()), -1);
  EXPECT_EQ(AvsCreateEnvironment(), 0);
  char buffer[16] = "untouched";
  EXPECT_EQ(AvsGetLastError(buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "untouched");
  AvsShutdown();  // harmless without a load
}

}  // namespace
}  // namespace tolvana
