// Per-frame scripting as the source probe and the interlace analysis use it:
// WriteFile lines, FrameEvaluate order and scope, the frame measurements,
// and autocrop's AutoCrop.log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sstream>
#include <vector>

#include "test_support.h"

namespace tolvana::fs::test {
namespace {

// Runs scripts that act once per frame and checks the files and variables they leave. Evaluating a
// script builds the filter chain; per-frame lines are written when a frame is fetched, so the log
// tests evaluate, call Render and then read the file, mostly through Lines, which drops the line
// ends. TempFolder holds scripts and logs, and globals are read back from the environment. The
// autocrop tests differ: their log is read straight after the evaluation, without a frame being
// fetched by the test.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Fetches the frames in ascending order and throws them away; what counts is what the filters do
// on the way. The order of the log lines depends on it.
void Render(const ClipPtr& c) {
  for (int n = 0; n < c->GetVideoInfo().num_frames; ++n) c->GetFrame(n);
}

// Framecount is 250 although 11 lines are written: WriteFile describes the clip it was given, and
// the Trim behind it decides which frames are fetched.
TEST(WriteFile, TheSourceProbeWritesOneLinePerFrame) {
  TempFolder dir;
  const std::string script =
      "LoadPlugin(\"" + dir.path().string() +
      "/autocrop.dll\")\r\n"
      "movie = TestPattern(720,576,\"YV12\",250)\r\n"
      "function getOrder(clip c) { \r\norder = GetParity(c) ? 1 : 0 \r\nReturn order } \r\n"
      "filename=\"" +
      dir.path().string() +
      "/frame.txt\"\r\n"
      "sep=\" \"\r\n"
      "global CHANNELS = Audiochannels(movie)\r\n"
      "WriteFile(movie,filename, "
      "\"Framecount\",\"sep\",\"Framerate\",\"sep\",\"WIDTH\",\"sep\",\"HEIGHT\",\"sep\",\"CHANNELS\")\r\n"
      "Trim(0,10)\r\n";
  auto env = NewEnvironment();
  ClipPtr c = env->EvaluateClipFile(dir.Write("time.avs", script));
  EXPECT_EQ(c->GetVideoInfo().num_frames, 11);
  Render(c);
  const auto lines = Lines(dir.Read("frame.txt"));
  ASSERT_EQ(lines.size(), 11u);
  for (const std::string& l : lines) EXPECT_EQ(l, "250 25.000000 720 576 0");
}

// WriteFile, KillAudio and Comptest(1) name no clip and have to take last, which each bare
// expression sets anew. Comptest(1) keeps 14 frames of every floor(14 / 0.01) = 1400. WriteFile
// comes before both calls, so its Framecount still says 3000.
TEST(WriteFile, TheScriptSourceProbeUsesImplicitLastAndComptest) {
  TempFolder dir;
  dir.Write("source.avs", "TestPattern(64,48,\"RGB32\",3000,24)\n");
  const std::string script =
      "Import(\"" + dir.path().string() +
      "/source.avs\")\n"
      "isRGB(last) ? ConvertToYV12(last,interlaced=true) : last\n"
      "isYUY2(last) ? ConvertToYV12(last,interlaced=true) : last\n"
      "KillAudio()\n"
      "filename=\"" +
      dir.path().string() +
      "/frame.txt\"\n"
      "sep=\" \"\n"
      "WriteFile(filename, \"Framecount\",\"sep\",\"Framerate\",\"sep\",\"WIDTH\",\"sep\",\"HEIGHT\")\n"
      "function Comptest(clip c, float percent)\n{\nfrange=floor(14./(percent/100.))\n"
      "Return SelectRangeEvery(c, frange, 14)\n}\n"
      "Comptest(1)\n"
      "Comptest(1)\n";
  auto env = NewEnvironment();
  ClipPtr c = env->EvaluateClipFile(dir.Write("time.avs", script));
  // 3000 frames, 14 of every 1400: 42 frames; of those again 14.
  EXPECT_EQ(c->GetVideoInfo().num_frames, 14);
  Render(c);
  const auto lines = Lines(dir.Read("frame.txt"));
  // Stops the test on a wrong count, as lines[0] below would read past an empty vector.
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[0], "3000 24.000000 64 48");
}

TEST(WriteFile, FormatsAppendsAndResolvesRelativeNamesBesideTheScript) {
  TempFolder dir;
  dir.Write("log.txt", "old\n");
  const std::string script =
      "c = BlankClip(length=3)\n"
      "x = 7\nf = 0.5\nok = true\nname = \"abc\"\n"
      "c = WriteFile(c, \"log.txt\", \"x\", \"f\", \"ok\", \"name\", \"current_frame\")\n"
      "WriteFile(c, \"fresh.txt\", \"current_frame * 2\", append=false)\n";
  // Already there when the script is evaluated, so append=false has to drop this line, while
  // log.txt keeps its old one.
  dir.Write("fresh.txt", "to be replaced\n");
  auto env = NewEnvironment();
  ClipPtr c = env->EvaluateClipFile(dir.Write("w.avs", script));
  Render(c);
  c->GetFrame(1);  // a cached frame writes nothing more
  // The values are joined without a separator: 7, 0.500000, true, abc and frame number 0 give
  // 70.500000trueabc0. A separator has to be an argument of its own, as sep is in the scripts
  // above.
  EXPECT_EQ(dir.Read("log.txt"), "old\n70.500000trueabc0\n70.500000trueabc1\n70.500000trueabc2\n");
  EXPECT_EQ(dir.Read("fresh.txt"), "0\n2\n4\n");
}

TEST(WriteFile, StartEndAndIfVariants) {
  TempFolder dir;
  {
    // The block destroys the clip and the environment before the files are read, so a line written
    // as a filter closes is there as well.
    auto env = NewEnvironment();
    // The triple quotes keep the inner quotes around first, so the filter evaluates a string;
    // without them first would be a name to look up.
    ClipPtr c = env->EvaluateClipFile(
        dir.Write("w.avs",
                  "c = BlankClip(length=4)\n"
                  "c = WriteFileStart(c, \"start.txt\", \"\"\" \"first\" \"\"\")\n"
                  "c = WriteFileIf(c, \"if.txt\", \"current_frame % 2 == 1\", \"current_frame\")\n"
                  "WriteFileEnd(c, \"end.txt\", \"Framecount\")\n"));
    Render(c);
  }
  EXPECT_EQ(dir.Read("start.txt"), "first\n");
  EXPECT_EQ(dir.Read("if.txt"), "1\n3\n");
  EXPECT_EQ(dir.Read("end.txt"), "4\n");
}

TEST(FrameEvaluate, RunsBeforeTheChildAndSeesTopLevelVariables) {
  TempFolder dir;
  // The interlace analysis body (script A) on a picture whose lines
  // alternate between black and white fields, then on a flat picture.
  const std::string body = "file=\"" + dir.path().string() +
                           "/interlaced.log\"\n"
                           "Global sep=\"-\"\n"
                           "Global diff=1.0\n"
                           "Global a=true\n"
                           "function IsMoving() {\n"
                           "Global b = (diff < 1.0) ? false : true}\n"
                           "c = last\n"
                           "Global clip = last\n"
                           "c = WriteFile(c, file, \"a\", \"sep\", \"b\")\n"
                           "c = FrameEvaluate(c,\"Global a = IsCombedTIVTC(clip, cthresh=9)\")\n"
                           "c = FrameEvaluate(c,\"IsMoving\")\n"
                           "c = FrameEvaluate(c,\"Global diff = YDifferenceFromPrevious(clip)\")\n"
                           "crop(c,0,0,32,32)\n";
  // Trim(n,-1) takes one field. Weave joins the four fields in pairs: black with white gives the
  // striped frame 0, white with white the flat frame 1.
  const std::string combed =
      "black = BlankClip(width=64,height=64,pixel_type=\"YV12\",length=2).AssumeTFF().SeparateFields()\n"
      "white = BlankClip(width=64,height=64,pixel_type=\"YV12\",color=$FFFFFF,length=2).AssumeTFF().SeparateFields()\n"
      "black.Trim(0,-1) + white.Trim(1,-1) + white.Trim(0,-1) + white.Trim(1,-1)\n"
      "Weave()\n";
  auto env = NewEnvironment();
  ClipPtr c = env->EvaluateClipFile(dir.Write("a.avs", combed + body));
  EXPECT_EQ(c->GetVideoInfo().width, 32);
  Render(c);
  // Frame 0 is combed and has no previous frame; frame 1 is flat white and differs from frame 0.
  EXPECT_EQ(dir.Read("interlaced.log"), "true-false\nfalse-true\n");
}

TEST(FrameEvaluate, MeasurementsNeedAFrameContext) {
  auto env = NewEnvironment();
  // Evaluated outside a per-frame filter there is no current frame to measure, so this must throw
  // although a clip is given.
  EXPECT_THROW(env->EvaluateText("YDifferenceFromPrevious(BlankClip())"), ScriptError);
  Value v = env->EvaluateText(
      "c = TestPattern(32,16,\"YV12\",5)\n"
      "global y = 0.0\n"
      "FrameEvaluate(c, \"global y = AverageLuma() + YDifferenceToNext()\")\n");
  v.as_clip()->GetFrame(4);
  // Frame 4 is the last of five, so YDifferenceToNext has to cope with a next frame past the end.
  // The start value 0.0 makes a y above it proof that the expression ran.
  Value y;
  ASSERT_TRUE(env->GetVar("y", y));
  EXPECT_GT(y.as_float(), 0.0);
  Value sc =
      env->EvaluateText("TestPattern(32,16,\"YV12\",5).ScriptClip(\"current_frame < 2 ? last : last.Invert()\")");
  // ScriptClip chooses its clip for each frame: 3 is not below 2 and comes inverted, 1 comes
  // unchanged.
  EXPECT_EQ(PixelAt(*sc.as_clip()->GetFrame(3), 0, 0, 0), 255 - PatternValue(0, 0, 0, 3));
  EXPECT_EQ(PixelAt(*sc.as_clip()->GetFrame(1), 0, 0, 0), PatternValue(0, 0, 0, 1));
}

// The measurements by their definitions (the mean of a plane's values, the
// mean absolute difference to the previous or next frame) on every layout
// of the plane: planar, packed YUY2 and the luma of RGB.
TEST(FrameEvaluate, MeasurementsReadEveryLayoutOfThePlane) {
  struct Measure {
    const char* function;
    int plane, step;  // step: 0 the frame alone, -1 or 1 the frame it is compared with
  };
  const Measure measures[] = {{"AverageLuma", 0, 0},      {"AverageChromaU", 1, 0},     {"AverageChromaV", 2, 0},
                              {"YDifferenceToNext", 0, 1}, {"UDifferenceFromPrevious", 1, -1},
                              {"VDifferenceToNext", 2, 1}};
  // Frame 2 of 5 has a neighbour on both sides. The script below spells out 72, 20 and 5 again, so
  // a change here needs the same change there.
  const int w = 72, h = 20, n = 2;
  for (const char* format : {"YV12", "YV24", "YUY2", "RGB32", "RGB24"}) {
    const PixelType type = PixelTypeFromName(format);
    ClipPtr pattern = MakePattern(w, h, type, 5);
    const bool rgb = type == PixelType::RGB32 || type == PixelType::RGB24;
    // Chroma sizes for the 72x20 picture: YV12 36x10, YUY2 36x20, YV24 72x20.
    const int cw = type == PixelType::YV24 ? w : w / 2, ch = type == PixelType::YV12 ? h / 2 : h;
    // Reads one sample the way the layout stores it. The RGB factors add up to 16384, or 2^14, and
    // 8192 rounds to nearest, so white stays 255. In YUY2 two pixels share a U and a V, so chroma
    // x = 3 is read at pixel 6, channel 1 for U and 3 for V.
    auto value = [&](const Frame& f, int plane, int x, int y) {
      if (rgb)
        return (PixelAt(f, 0, x, y, 0) * 1868 + PixelAt(f, 0, x, y, 1) * 9617 + PixelAt(f, 0, x, y, 2) * 4899 + 8192) >>
               14;
      if (type == PixelType::YUY2) return plane == 0 ? PixelAt(f, 0, x, y) : PixelAt(f, 0, 2 * x, y, 2 * plane - 1);
      return PixelAt(f, plane, x, y);
    };
    for (const Measure& m : measures) {
      if (rgb && m.plane > 0) continue;
      const int pw = m.plane ? cw : w, ph = m.plane ? ch : h;
      FramePtr f = pattern->GetFrame(n), other = pattern->GetFrame(n + m.step);
      double sum = 0;
      for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x)
          sum += m.step ? std::abs(value(*f, m.plane, x, y) - value(*other, m.plane, x, y)) : value(*f, m.plane, x, y);
      auto env = NewEnvironment();
      // A mean or an absolute difference is not negative, so -1.0 left in got shows that the
      // expression never ran.
      Value c = env->EvaluateText(std::string("global got = -1.0\nTestPattern(72,20,\"") + format +
                                  "\",5).FrameEvaluate(\"global got = " + m.function + "()\")");
      c.as_clip()->GetFrame(n);
      Value got;
      ASSERT_TRUE(env->GetVar("got", got));
      // Exact equality works because sum adds integers, which a double holds exactly, and the mean
      // is rounded to float once.
      EXPECT_EQ(got.as_float(), static_cast<float>(sum / (pw * ph))) << format << " " << m.function;
    }
  }
}

// The 40 frames have 80 fields, so abff and atff are 80 long; loop(2) stretches c to the same 80,
// and the current frame number then counts fields. SelectRangeEvery(15,15) takes 15 of every 15
// frames and drops none, which leaves 80 lines.
TEST(FrameEvaluate, TheInterlaceAnalysisScriptBWritesTwoNumbersPerFrame) {
  TempFolder dir;
  const std::string script =
      "movie = TestPattern(64,48,\"YV12\",40)\n"
      "last=movie\n"
      "file=\"" +
      dir.path().string() +
      "/ff_interlace.log\"\n"
      "Global sep=\"-\"\n"
      "d = last\n"
      "Global abff = d.assumebff().separatefields()\n"
      "Global atff = d.assumetff().separatefields()\n"
      "c = d.loop(2)\n"
      "c = WriteFile(c, file, \"diffa\", \"sep\", \"diffb\")\n"
      "c = FrameEvaluate(c,\"Global diffa = 0.50*YDifferenceFromPrevious(abff) + 0.25*UDifferenceFromPrevious(abff) + "
      "0.25*VDifferenceFromPrevious(abff)\")\n"
      "c = FrameEvaluate(c,\"Global diffb = 0.50*YDifferenceFromPrevious(atff) + 0.25*UDifferenceFromPrevious(atff) + "
      "0.25*VDifferenceFromPrevious(atff)\")\n"
      "crop(c,0,0,32,32)\n"
      "SelectRangeEvery(15,15)\n";
  auto env = NewEnvironment();
  ClipPtr c = env->EvaluateClipFile(dir.Write("b.avs", script));
  Render(c);
  const auto lines = Lines(dir.Read("ff_interlace.log"));
  ASSERT_EQ(lines.size(), 80u);
  const std::regex form("[0-9]+\\.[0-9]{6}-[0-9]+\\.[0-9]{6}");
  for (const std::string& l : lines) EXPECT_TRUE(std::regex_match(l, form)) << l;
  EXPECT_EQ(lines[0], "0.000000-0.000000");
  EXPECT_NE(lines[5], "0.000000-0.000000");
}

// One run of autocrop: the expression for the source clip, the arguments that follow the clip, and
// the line expected in AutoCrop.log without its line end.
struct AutocropCase {
  const char* source;
  const char* options;
  const char* log;
};

// The fourth row, traced: multiples of 16 cut 702 to 688 and 430 to 416, 14 off each. Half of that
// moves the corner from 10,72 to 17,79, and the expected 16,78 are the even numbers below. With
// multiples of 4 the size is 700x428 and the shift of 1 is rounded away. The fifth row is black
// all over, so no border can be told from picture and the whole frame stays.
const AutocropCase kAutocrop[] = {
    {"BlankClip(width=704,height=432,pixel_type=\"YV12\",color=$808080,length=100).AddBorders(8,72,8,72)",
     "mode=2,wmultof=4,hmultof=4,samples=40,aspect=0,threshold=34,samplestartframe=0", "Crop(8,72,704,432)"},
    {"BlankClip(width=704,height=432,pixel_type=\"YV12\",color=$808080,length=100).AddBorders(8,72,8,72)",
     "mode=2,wmultof=16,hmultof=16,samples=40,aspect=0,threshold=34,samplestartframe=0", "Crop(8,72,704,432)"},
    {"BlankClip(width=702,height=430,pixel_type=\"YV12\",color=$808080,length=100).AddBorders(10,72,8,74)",
     "mode=2,wmultof=4,hmultof=4,samples=40,aspect=0,threshold=34,samplestartframe=0", "Crop(10,72,700,428)"},
    {"BlankClip(width=702,height=430,pixel_type=\"YV12\",color=$808080,length=100).AddBorders(10,72,8,74)",
     "mode=2,wmultof=16,hmultof=16,samples=40,aspect=0,threshold=34,samplestartframe=0", "Crop(16,78,688,416)"},
    {"BlankClip(width=720,height=576,pixel_type=\"YV12\",length=10)",
     "mode=2,wmultof=4,hmultof=4,samples=40,aspect=0,threshold=34,samplestartframe=0", "Crop(0,0,720,576)"},
    {"BlankClip(width=640,height=360,pixel_type=\"YUY2\",color=$C0C0C0,length=10).AddBorders(0,60,0,60)",
     "mode=2,wmultof=4,hmultof=4,samples=5,threshold=34", "Crop(0,60,640,360)"},
    {"BlankClip(width=600,height=400,color=$C0C0C0,length=10).AddBorders(20,40,20,40)",
     "mode=2,wmultof=8,hmultof=8,threshold=34", "Crop(20,40,600,400)"},
    // More samples than frames measures each frame once (2^31 of them ran for hours).
    {"BlankClip(width=704,height=432,pixel_type=\"YV12\",color=$808080,length=100).AddBorders(8,72,8,72)",
     "mode=2,wmultof=4,hmultof=4,samples=2147483647,threshold=34", "Crop(8,72,704,432)"},
    {"BlankClip(width=704,height=432,pixel_type=\"YV12\",color=$808080,length=100).AddBorders(8,72,8,72)",
     "mode=2,wmultof=4,hmultof=4,samples=-2147483647,threshold=34", "Crop(8,72,704,432)"},
    // Additions at the int limits stay within the picture.
    {"BlankClip(width=704,height=432,pixel_type=\"YV12\",color=$808080,length=10).AddBorders(8,72,8,72)",
     "mode=2,wmultof=4,hmultof=4,leftAdd=-2147483647,topAdd=2147483647,rightAdd=2147483647,bottomAdd=-2147483647",
     "Crop(0,0,720,576)"},
};

class AutocropTest : public ::testing::TestWithParam<AutocropCase> {};

TEST_P(AutocropTest, WritesTheCropIntoTheWorkingFolder) {
  const AutocropCase& a = GetParam();
  TempFolder dir;
  // AutoCrop.log goes to the working folder, not beside the script, so this has to stand before
  // the evaluation.
  WorkingFolder cwd(dir.path());
  auto env = NewEnvironment();
  const std::string script = std::string("LoadPlugin(\"autocrop.dll\")\nmovie = ") + a.source + "\nautocrop(movie," +
                             a.options + ")\nTrim(0,10)\n";
  ClipPtr c = env->EvaluateClipFile(dir.Write("time1.avs", script));
  // Mode 2 reports the crop and leaves the picture alone, so the width is still that of the source
  // with its borders.
  EXPECT_EQ(c->GetVideoInfo().width, env->EvaluateText(std::string(a.source) + ".Width").as_int());
  EXPECT_EQ(dir.Read("AutoCrop.log"), std::string(a.log) + "\n");
}

// Several rows expect the same log text, so the index goes into the name as well; test names have
// to be unique within a suite.
INSTANTIATE_TEST_SUITE_P(Sources, AutocropTest, ::testing::ValuesIn(kAutocrop),
                         [](const ::testing::TestParamInfo<AutocropCase>& i) { return RowName(i.index, i.param.log); });

TEST(Autocrop, ModeZeroCropsTheClip) {
  TempFolder dir;
  WorkingFolder cwd(dir.path());
  auto env = NewEnvironment();
  Value v = env->EvaluateText(
      "BlankClip(width=704,height=432,pixel_type=\"YV12\",color=$808080).AddBorders(8,72,8,72).autocrop(mode=0)");
  // Mode 0 applies the crop itself: the 720x576 picture comes back without its borders.
  EXPECT_EQ(v.as_clip()->GetVideoInfo().width, 704);
  EXPECT_EQ(v.as_clip()->GetVideoInfo().height, 432);
  // No size is a multiple of 0, so this has to be refused instead of dividing by it.
  EXPECT_THROW(env->EvaluateText("BlankClip().autocrop(mode=2,wmultof=0)"), ScriptError);
}

}  // namespace
}  // namespace tolvana::fs::test
