// VobSub(): the subtitles of the test DVD, ripped by our VSRip into a
// VobSub pair, burnt into a blank clip: each text is seen from its time
// until its end and at no other frame, where it was placed (scaled with
// the picture), in the palette's colours; and the clips and files it
// refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "frameserver/core/test_support.h"
#include "frameserver/io/io_test_support.h"
#include "tools/dvd_standins/test_dvd.h"

namespace tolvana::fs::test {
namespace {

namespace stdfs = std::filesystem;

class VobSubTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tolvana::testing::SharedTestDvd({}, dvd_); }
  void SetUp() override {
    ASSERT_TRUE(stdfs::exists(dvd_.ifo));
    std::ofstream(folder_.path() / "para.lst", std::ios::binary)
        << dvd_.ifo << "\r\n" << (folder_.path() / "VTS").string() << "\r\n1\r\n1\r\n0 cc\r\nCLOSE\r\n";
    const tolvana::testing::RunOutput r = tolvana::testing::RunProgram(
        {tolvana::testing::DistPath("exe/subs/vsrip.exe"), (folder_.path() / "para.lst").string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    idx_ = (folder_.path() / "VTS.idx").string();
  }
  ClipPtr Burnt(const std::string& clip) {
    return env_->EvaluateText(clip + ".VobSub(\"" + idx_ + "\")", "vobsub.avs").as_clip();
  }
  // The luma pixels above 128 in the rows from `top`.
  static int BrightPixels(const Frame& frame, int top = 0) {
    int count = 0;
    for (int y = top; y < frame.plane_height(PlaneY); ++y)
      for (int x = 0; x < frame.row_size(PlaneY); ++x) count += PixelAt(frame, 0, x, y) > 128;
    return count;
  }

  static tolvana::testing::TestDvd dvd_;
  TempFolder folder_;
  std::string idx_;
  std::unique_ptr<Environment> env_ = NewEnvironment();
};
tolvana::testing::TestDvd VobSubTest::dvd_;

TEST_F(VobSubTest, EachTextIsSeenFromItsTimeUntilItsEndOnly) {
  const std::string blank = "BlankClip(length=100, width=352, height=288, pixel_type=\"YV12\", fps=25)";
  ClipPtr burnt = Burnt(blank);
  ClipPtr plain = env_->EvaluateText(blank, "blank.avs").as_clip();
  // "ONE" from 1.0 s, "TWO" from 2.5 s, each for 1.001 s (spumux counts a
  // time in 1024ths of 90 kHz ticks, and rounds up): frames 25-50 and
  // 63-87 at 25 fps.
  for (int n = 0; n < 100; ++n) {
    const bool shown = (n >= 25 && n <= 50) || (n >= 63 && n < 88);
    FramePtr frame = burnt->GetFrame(n);
    if (!shown) {
      EXPECT_EQ(Checksum(*frame), Checksum(*plain->GetFrame(n))) << "frame " << n;
      continue;
    }
    // White text at the bottom of the picture, and nothing above it.
    EXPECT_GT(BrightPixels(*frame, 288 / 2), 100) << "frame " << n;
    EXPECT_EQ(BrightPixels(*frame) - BrightPixels(*frame, 288 / 2), 0) << "frame " << n;
  }
}

TEST_F(VobSubTest, TheTextIsScaledWithThePicture) {
  FramePtr small = Burnt("BlankClip(length=100, width=352, height=288, pixel_type=\"YV12\", fps=25)")->GetFrame(30);
  FramePtr large = Burnt("BlankClip(length=100, width=704, height=576, pixel_type=\"YV12\", fps=25)")->GetFrame(30);
  const int smallCount = BrightPixels(*small), largeCount = BrightPixels(*large);
  EXPECT_NEAR(largeCount, 4 * smallCount, smallCount / 2);
  EXPECT_EQ(BrightPixels(*large) - BrightPixels(*large, 576 / 2), 0);
}

TEST_F(VobSubTest, RefusesWhatItCannotBurn) {
  const struct {
    std::string script;
    const char* error;
  } cases[] = {
      {"BlankClip(width=352, height=288, pixel_type=\"RGB32\").VobSub(\"" + idx_ + "\")", "planar YUV"},
      {"BlankClip(width=352, height=288, pixel_type=\"YV12\").VobSub(\"" + idx_ + ".none\")", "cannot read"},
  };
  for (const auto& c : cases) {
    try {
      env_->EvaluateText(c.script, "vobsub.avs");
      ADD_FAILURE() << "no error for " << c.script;
    } catch (const ScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
  // A .sub cut short: its subpictures cannot be read.
  stdfs::resize_file(folder_.path() / "VTS.sub", 100);
  try {
    Burnt("BlankClip(width=352, height=288, pixel_type=\"YV12\")");
    ADD_FAILURE() << "no error for a .sub cut short";
  } catch (const ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot be read"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace tolvana::fs::test
