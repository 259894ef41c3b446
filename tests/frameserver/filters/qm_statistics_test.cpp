// QMwritefile writes one line of statistics per frame played: its number,
// mean luma, luma and chroma motion, the share of moving blocks and the
// scene-change flag; a cut between two flat pictures shows in its line only.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "frameserver/core/script_error.h"
#include "frameserver/core/test_support.h"

namespace tolvana::fs::test {
namespace {

TEST(QMwritefile, WritesALinePerFrameWithTheCutMarked) {
  TempFolder folder;
  {
    auto env = NewEnvironment();
    const ClipPtr clip = env->EvaluateText(
                                "a = BlankClip(length=10, width=64, height=48, pixel_type=\"YV12\", color_yuv=$408080)\n"
                                "b = BlankClip(length=10, width=64, height=48, pixel_type=\"YV12\", color_yuv=$C08080)\n"
                                "(a + b).QMwritefile(\"" + folder.path().string() +
                                "/statfile.txt\",chroma=true,Ysc=255,thSCD1=600,thSCD2=130)")
                             .as_clip();
    for (int n = 0; n < clip->GetVideoInfo().num_frames; ++n) clip->GetFrame(n);
  }
  std::istringstream in(folder.Read("statfile.txt"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[0], "0 64.00 0.00 0.00 0 0");
  EXPECT_EQ(lines[9], "9 64.00 0.00 0.00 0 0");
  EXPECT_EQ(lines[10], "10 192.00 128.00 0.00 256 1");
  EXPECT_EQ(lines[11], "11 192.00 0.00 0.00 0 0");
}

TEST(QMwritefile, RefusesWhatItCannotDo) {
  TempFolder folder;
  auto env = NewEnvironment();
  for (const std::string call : {"QMwritefile(\"" + folder.path().string() + "/none/statfile.txt\")",
                                 "QMwritefile(\"" + folder.path().string() + "/s.txt\", Ysc=0)",
                                 "ConvertToRGB32().QMwritefile(\"" + folder.path().string() + "/s.txt\")"})
    EXPECT_THROW(env->EvaluateText("BlankClip(pixel_type=\"YV12\")." + call), ScriptError) << call;
}

}  // namespace
}  // namespace tolvana::fs::test
