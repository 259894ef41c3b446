// TextSub burns text subtitles in at their time: for each format it reads,
// a small file with one line shown from 1 s to 2 s; a frame in that time
// differs from the picture in the lower part, where the text stands, and a
// frame before or after it does not. Formats it cannot read fail the script
// with the reason.
#include <gtest/gtest.h>

#include <string>

#include "frameserver/core/script_error.h"
#include "frameserver/core/test_support.h"

namespace tolvana::fs::test {
namespace {

struct Format {
  const char* extension;
  const char* text;
};

const Format kFormats[] = {
    {"srt", "1\n00:00:01,000 --> 00:00:02,000\nHELLO WORLD\n\n"},
    {"ass",
     "[Script Info]\nScriptType: v4.00+\nPlayResX: 160\nPlayResY: 120\n\n[V4+ Styles]\n"
     "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
     "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
     "MarginR, MarginV, Encoding\n"
     "Style: Default,Sans,24,&H00FFFFFF,&H00FFFFFF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,2,0,2,10,10,10,1\n\n"
     "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
     "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,HELLO WORLD\n"},
    {"ssa",
     "[Script Info]\nScriptType: v4.00\nPlayResX: 160\nPlayResY: 120\n\n[V4 Styles]\n"
     "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, TertiaryColour, BackColour, Bold, Italic, "
     "BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, AlphaLevel, Encoding\n"
     "Style: Default,Sans,24,16777215,16777215,0,0,0,0,1,2,0,2,10,10,10,0,1\n\n"
     "[Events]\nFormat: Marked, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
     "Dialogue: Marked=0,0:00:01.00,0:00:02.00,Default,,0000,0000,0000,,HELLO WORLD\n"},
    {"sub", "{25}{50}HELLO WORLD\n"},  // MicroDVD: frames at 25 fps
    {"smi",
     "<SAMI>\n<BODY>\n<SYNC Start=1000><P Class=ENCC>HELLO WORLD\n<SYNC Start=2000><P Class=ENCC>&nbsp;\n"
     "</BODY>\n</SAMI>\n"},
    {"psb", "{0:00:01}{0:00:02}HELLO WORLD\n"},
};

class TextSubTest : public testing::TestWithParam<Format> {};

// The largest difference in the lower half of the luma.
int LowerDifference(const Frame& a, const Frame& b) {
  int most = 0;
  for (int y = a.height() / 2; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) most = std::max(most, std::abs(PixelAt(a, 0, x, y) - PixelAt(b, 0, x, y)));
  return most;
}

TEST_P(TextSubTest, ShowsTheLineAtItsTimeOnly) {
  TempFolder folder;
  const std::string file = folder.Write(std::string("film.") + GetParam().extension, GetParam().text);
  auto env = NewEnvironment();
  const std::string source = "BlankClip(length=100, width=160, height=120, pixel_type=\"YV12\", fps=25, color=$404040)";
  const ClipPtr plain = env->EvaluateText(source).as_clip();
  const ClipPtr burnt = env->EvaluateText(source + ".TextSub(\"" + file + "\")").as_clip();
  EXPECT_GT(LowerDifference(*burnt->GetFrame(37), *plain->GetFrame(37)), 60) << "no text at 1.5 s";
  EXPECT_EQ(LowerDifference(*burnt->GetFrame(10), *plain->GetFrame(10)), 0) << "text before its time";
  EXPECT_EQ(LowerDifference(*burnt->GetFrame(75), *plain->GetFrame(75)), 0) << "text after its time";
}

INSTANTIATE_TEST_SUITE_P(Formats, TextSubTest, testing::ValuesIn(kFormats),
                         [](const testing::TestParamInfo<Format>& info) { return std::string(info.param.extension); });

// A file name with the characters that separate FFmpeg's options, filters
// and chains is still one file name.
TEST(TextSub, ReadsAFileWhoseNameHoldsTheFilterGraphsSeparators) {
  TempFolder folder;
  const std::string file = folder.Write("a,b'c:d[1];e\\f.srt", kFormats[0].text);
  auto env = NewEnvironment();
  const std::string source = "BlankClip(length=100, width=160, height=120, pixel_type=\"YV12\", fps=25, color=$404040)";
  const ClipPtr plain = env->EvaluateText(source).as_clip();
  const ClipPtr burnt = env->EvaluateText(source + ".TextSub(\"" + file + "\")").as_clip();
  EXPECT_GT(LowerDifference(*burnt->GetFrame(37), *plain->GetFrame(37)), 60);
}

TEST(TextSub, FormatsItCannotReadAndMissingFilesStopTheScript) {
  TempFolder folder;
  auto env = NewEnvironment();
  const std::string usf = folder.Write("film.usf", "<USFSubtitles version=\"1.0\"></USFSubtitles>\n");
  const std::string txt = folder.Write("film.txt", "HELLO\n");
  struct Row {
    std::string call, reason;
  };
  const Row rows[] = {
      {"TextSub(\"" + usf + "\")", "cannot be read here"},
      {"TextSub(\"" + txt + "\")", "no subtitle format"},
      {"TextSub(\"" + folder.path().string() + "/none.srt\")", "cannot open"},
      {"TextSub(\"" + folder.Write("bad.srt", "1\n00:00:01,000 --> 00:00:02,000\nA\n") + "\", charset=7)",
       "charset 7"},
  };
  for (const Row& r : rows) {
    try {
      env->EvaluateText("BlankClip(pixel_type=\"YV12\")." + r.call);
      ADD_FAILURE() << r.call << " played";
    } catch (const ScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(r.reason), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace tolvana::fs::test
