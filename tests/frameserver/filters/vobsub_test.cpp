// VobSub burns the bitmap subtitles of an .idx/.sub pair in at their time:
// on the pair of vobsub_files.h (one white bar shown from 1 s for about
// 1 s), a frame in that time shows the bar in its place, frames before and
// after it do not. A missing pair stops the script.
#include <gtest/gtest.h>

#include <string>

#include "frameserver/core/script_error.h"
#include "frameserver/core/test_support.h"
#include "frameserver/filters/vobsub_files.h"

namespace tolvana::fs::test {
namespace {

TEST(VobSub, ShowsTheRippedPictureAtItsTimeOnly) {
  TempFolder folder;
  const std::string idx = WriteVobSubPair(folder.path(), "movie");
  auto env = NewEnvironment();
  const std::string source = "BlankClip(length=100, width=160, height=120, pixel_type=\"YV12\", fps=25, color_yuv=$408080)";
  const ClipPtr burnt = env->EvaluateText(source + ".VobSub(\"" + idx + "\")").as_clip();
  const FramePtr shown = burnt->GetFrame(37);
  EXPECT_GT(PixelAt(*shown, 0, 40, 88), 200) << "the bar is not in its place at 1.5 s";
  EXPECT_EQ(PixelAt(*shown, 0, 40, 60), 64) << "the picture above the bar changed";
  EXPECT_EQ(PixelAt(*shown, 0, 100, 88), 64) << "the picture beside the bar changed";
  for (int n : {10, 75}) EXPECT_EQ(PixelAt(*burnt->GetFrame(n), 0, 40, 88), 64) << "the bar at frame " << n;
}

TEST(VobSub, AMissingPairStopsTheScript) {
  TempFolder folder;
  auto env = NewEnvironment();
  EXPECT_THROW(env->EvaluateText("BlankClip(pixel_type=\"YV12\").VobSub(\"" + folder.path().string() + "/none.idx\")"),
               ScriptError);
}

}  // namespace
}  // namespace tolvana::fs::test
