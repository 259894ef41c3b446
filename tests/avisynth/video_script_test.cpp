// The video script as written: the source lines of every SourceType and
// SourceFilter, the frame with plug-ins, imports and base.avs blocks, the
// restart for script sources, and the crop, aspect and resize lines in the
// script variants.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "avisynth/crop_aspect_resize.h"
#include "avisynth/script_test_fixture.h"
#include "avisynth/source_lines.h"
#include "avisynth/video_script_file.h"
#include "avisynth/write_avisynth_script.h"
#include "job/services/job_record.h"

namespace tolvana {
namespace {

using testing::CrLfLines;
using testing::ReadWholeFile;
using testing::WriteWholeFile;
using Lines = std::vector<std::string>;

// Turns RGB and YUY2 clips into YV12 and leaves others alone. In the video script this form goes
// with avisource and directshowsource, kPlain with FFVideoSource.
const Lines kInterlaced = {"movie = isRGB(movie) ? ConvertToYV12(movie,interlaced=true) : movie",
                           "movie = isYUY2(movie) ? ConvertToYV12(movie,interlaced=true) : movie"};
const Lines kPlain = {"movie = isRGB(movie) ? ConvertToYV12(movie) : movie",
                      "movie = isYUY2(movie) ? ConvertToYV12(movie) : movie"};
const std::string kRate = "movie = AssumeFPS(movie,24000,1001)";

Lines Join(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

struct SourceCase {
  int type;
  int filter;
  Lines lines;
};

// SourceLines takes type and filter as arguments and the rest from the job record, so no window is
// needed. The CPU option brings its own leading comma because it is appended straight after the
// quoted path.
class SourceLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ThisJob().source.sourcePath = "/media/in/film.avi";
    ThisJob().workDir = "/jobs/temp/";
    ThisJob().source.fpsText = "23.976";
    ThisJob().mpeg2CpuOption = ",cpu=3";
    ThisJob().assumeFpsRate = "24000,1001";
  }
};

// Types 0, 1, 2 and 6 read the index file movie.d2v from the work folder, 8 and 81 read movie.dga,
// and 3 opens the source itself. For type 4 the filter picks the reader, with 3 and 4 taking
// lossless.avi instead of the source. The directshowsource lines carry the frame rate as an
// argument; FFVideoSource gets it from a separate AssumeFPS line. Types 5, 9 and 10 have no source
// lines.
TEST_F(SourceLinesTest, VideoScriptLinesForEverySourceKind) {
  const SourceCase cases[] = {
      {3, 1, {"movie = mpeg2source(\"/media/in/film.avi\",cpu=3)"}},
      {0, 1, {"movie = mpeg2source(\"/jobs/temp/movie.d2v\",cpu=3)"}},
      {1, 0, {"movie = mpeg2source(\"/jobs/temp/movie.d2v\",cpu=3)"}},
      {2, 2, {"movie = mpeg2source(\"/jobs/temp/movie.d2v\",cpu=3)"}},
      {6, 4, {"movie = mpeg2source(\"/jobs/temp/movie.d2v\",cpu=3)"}},
      {8, 1, {"movie = AVCSource(\"/jobs/temp/movie.dga\")"}},
      {81, 2, {"movie = AVCSource(\"/jobs/temp/movie.dga\")"}},
      {4, 1, Join({{"movie = avisource(\"/media/in/film.avi\",audio=false)"}, kInterlaced})},
      {4, 0,
       Join(
           {{"movie = directshowsource(\"/media/in/film.avi\",fps=23.976,convertfps=true,audio=false)"}, kInterlaced})},
      {4, 2, Join({{"movie = FFVideoSource(\"/media/in/film.avi\",seekmode=0)"}, kPlain, {kRate}})},
      {4, 3,
       Join({{"movie = directshowsource(\"/jobs/temp/lossless.avi\",fps=23.976,convertfps=true,audio=false)"},
             kInterlaced})},
      {4, 4, Join({{"movie = FFVideoSource(\"/jobs/temp/lossless.avi\",seekmode=0)"}, kPlain, {kRate}})},
      {82, 1, Join({{"movie = FFVideoSource(\"/media/in/film.avi\",seekmode=0)"}, kPlain, {kRate}})},
      {7, 1,
       Join({{"movie = DirectShowSource(\"/media/in/film.avi\",fps=23.976,convertfps = true,audio=false)"},
             kInterlaced})},
      {9, 1, {}},
      {5, 1, {}},
      {10, 1, {}},
  };
  for (const SourceCase& c : cases)
    EXPECT_EQ(SourceLines(VideoScriptSourceRows(), c.type, c.filter), c.lines) << c.type << "/" << c.filter;
}

// The analysis table differs from the video table mainly where the source is opened directly: type
// 3 has no CPU option, and type 4 with filters 0 to 2 has neither rate nor audio arguments, no
// AssumeFPS line and the plain conversion. The lossless.avi cases expect the same lines in both
// tables.
TEST_F(SourceLinesTest, AnalysisScriptLinesForEverySourceKind) {
  const SourceCase cases[] = {
      {3, 1, {"movie = mpeg2source(\"/media/in/film.avi\")"}},
      {8, 1, {"movie = AVCSource(\"/jobs/temp/movie.dga\")"}},
      {81, 0, {"movie = AVCSource(\"/jobs/temp/movie.dga\")"}},
      {4, 1, Join({{"movie = avisource(\"/media/in/film.avi\")"}, kPlain})},
      {4, 0, Join({{"movie = directshowsource(\"/media/in/film.avi\")"}, kPlain})},
      {4, 2, Join({{"movie = FFVideoSource(\"/media/in/film.avi\",seekmode=0)"}, kPlain})},
      {4, 3,
       Join({{"movie = directshowsource(\"/jobs/temp/lossless.avi\",fps=23.976,convertfps=true,audio=false)"},
             kInterlaced})},
      {4, 4, Join({{"movie = FFVideoSource(\"/jobs/temp/lossless.avi\",seekmode=0)"}, kPlain, {kRate}})},
      {7, 2, Join({{"movie = directshowsource(\"/media/in/film.avi\")"}, kPlain})},
      {0, 1, {"movie = mpeg2source(\"/jobs/temp/movie.d2v\",cpu=3)"}},
      {1, 1, {"movie = mpeg2source(\"/jobs/temp/movie.d2v\",cpu=3)"}},
      {2, 1, {"movie = mpeg2source(\"/jobs/temp/movie.d2v\",cpu=3)"}},
      {6, 1, {"movie = mpeg2source(\"/jobs/temp/movie.d2v\",cpu=3)"}},
      {82, 0, Join({{"movie = FFVideoSource(\"/media/in/film.avi\",seekmode=0)"}, kPlain, {kRate}})},
      {5, 1, {}},
  };
  for (const SourceCase& c : cases)
    EXPECT_EQ(SourceLines(AnalysisScriptSourceRows(), c.type, c.filter), c.lines) << c.type << "/" << c.filter;
}

// Clearing the assumed rate must drop the whole AssumeFPS line, not leave one with an empty
// argument.
TEST_F(SourceLinesTest, NoRateLineWithoutAnAssumedRate) {
  ThisJob().assumeFpsRate.clear();
  EXPECT_EQ(SourceLines(VideoScriptSourceRows(), 4, 2),
            Join({{"movie = FFVideoSource(\"/media/in/film.avi\",seekmode=0)"}, kPlain}));
}

// The start tag may stand anywhere in a line, so "x #filter1start two" opens a second block. The
// end tag is stricter: " #filter1end" with its leading space is copied as content, and copying
// goes on through "d" to the next real end line. Start lines are part of the result, end lines are
// not, and "b" falls between the blocks.
TEST(BaseAvsBlockTest, BlocksCopiedFromTheStartLineToBeforeTheEndLine) {
  const Lines base = {
      "#filter1start one", "a", "#filter1end", "b", "x #filter1start two", "c", " #filter1end", "d", "#filter1end",
      "#filter2start",     "e"};
  EXPECT_EQ(BaseAvsBlockLines(base, "#filter1start", "#filter1end"),
            (Lines{"#filter1start one", "a", "x #filter1start two", "c", " #filter1end", "d"}));
  // Without its end tag a block runs to the last line.
  EXPECT_EQ(BaseAvsBlockLines(base, "#filter2start", "#filter2end"), (Lines{"#filter2start", "e"}));
  // A tag pair that does not occur gives no lines.
  EXPECT_EQ(BaseAvsBlockLines(base, "#resizestart", "#resizeend"), Lines{});
}

class VideoScriptTest : public testing::ScriptFolderTest {
 protected:
  Lines Script(const std::string& name) { return CrLfLines(ThisJob().workDir + name); }

  // The settings of the common case: automatic crop, width "Automatic" with
  // AutoResize's 640 and the default resizer, no filter.
  void CommonCase() {
    gui::SetText(GadgetFilter, "NONE");
    gui::SetText(GadgetOutputWidth, "Automatic");
    gui::SetText(GadgetResizer, "SimpleResize (neutral soft)");
    // Stands for the result of the automatic crop; its Crop call reappears in the script behind
    // "last=movie.".
    WriteWholeFile(ThisJob().workDir + "AutoCrop.log", "Crop(8,72,704,432)\r\n");
  }

  // The lines after the getOrder function and the first base.avs block.
  Lines Tail(const Lines& script) {
    for (std::size_t i = 0; i < script.size(); ++i)
      if (script[i] == "Return order } ") return Lines(script.begin() + static_cast<long>(i) + 1, script.end());
    return {};
  }
};

// Fixes the full order of a script: plug-ins, imports, source, getOrder, crop, size, resizer and
// colour conversion, with each base.avs block at its own place between them.
TEST_F(VideoScriptTest, CommonCaseWithPluginsImportsAndBaseBlocks) {
  const std::string exe = Folder() + "exe/";
  // The folder and extension decide the load line: LoadPlugin for filter, LoadCPlugin for Cfilter,
  // and LoadVirtualDubPlugin with the bare file name as second argument. Neither
  // LimitedSharpen_qmf.avsi nor notes.txt may appear in the script.
  for (const char* file : {"filter/a.dll", "filter/b.avsi", "filter/LimitedSharpen_qmf.avsi", "filter/qmf_x.avsi",
                           "filter/notes.txt", "Cfilter/c.dll", "VirtualDubPlugins/Logo.vdf"})
    WriteWholeFile(exe + file, "");
  // A folder with a plug-in's extension must not be loaded.
  std::filesystem::create_directories(exe + "filter/folder.dll");
  WriteWholeFile(exe + "filter/base.avs",
                 "#loadpluginstart\r\n# plug-ins\r\n#loadpluginend\r\n#importstart\r\n#importend\r\n"
                 "#filter1start\r\n# after the source\r\n#filter1end\r\n#resizestart here\r\n#resizeend\r\n"
                 "#filter2start\r\n#filter2end\r\n");
  ThisJob().source.sourceType = 0;
  CommonCase();
  // A progressive result of the interlace analysis, and Rec.709 material.
  ThisJob().deinterlaceCode = "0";
  WriteWholeFile(ThisJob().workDir + "movie.d2v", "DGIndexProjectFile16\r\n900 1 0 2048 0 1 1 f2\r\n");
  WriteAviSynthScript("movie.avs");
  // The aspect is the cropped shape times the pixel shape: 704 / 432 * (16/9) / (720/576) =
  // 2.317695. Width 640 then asks for a height of 276.1, and the nearest multiple of 8 is 280. The
  // error compares the wanted aspect with the one reached: 2.317695 / (640/280) = 1.01399, so
  // 1.399%.
  const Lines expected = {
      "LoadPlugin(\"" + exe + "filter/a.dll\")",
      "LoadCPlugin(\"" + exe + "Cfilter/c.dll\")",
      "LoadVirtualDubPlugin(\"" + exe + "VirtualDubPlugins/Logo.vdf\",\"Logo\")",
      "#loadpluginstart",
      "# plug-ins",
      "Import(\"" + exe + "filter/b.avsi\")",
      "Import(\"" + exe + "filter/qmf_x.avsi\")",
      "#importstart",
      "movie = mpeg2source(\"" + ThisJob().workDir + "movie.d2v\")",
      "function getOrder(clip c) { ",
      "order = GetParity(c) ? 1 : 0 ",
      "Return order } ",
      "#filter1start",
      "# after the source",
      "last=movie.Crop(8,72,704,432)",
      "fixed_aspect = 2.317695",
      "out_width = 640",
      "#Aspect_Error = 1.399%",
      "out_height = 280",
      "#resizestart here",
      "SimpleResize(out_width,out_height)",
      "#filter2start",
      "ColorMatrix(mode=\"Rec.709->Rec.601\")",
  };
  EXPECT_EQ(Script("movie.avs"), expected);
  // Writing the script also stores the chosen size and aspect in the job record.
  EXPECT_FLOAT_EQ(ThisJob().outputWidth, 640.0f);
  EXPECT_EQ(ThisJob().outputHeight, 280);
  EXPECT_NEAR(ThisJob().displayAspect, 2.317695f, 1e-6);
}

// Creating the file must not add anything to the script: with no plug-ins and no blocks, the
// source line comes first.
TEST_F(VideoScriptTest, MissingBaseAvsIsCreatedEmpty) {
  const std::string base = Folder() + "exe/filter/base.avs";
  ASSERT_FALSE(std::filesystem::exists(base));
  CommonCase();
  WriteAviSynthScript("movie.avs");
  EXPECT_TRUE(std::filesystem::exists(base));
  EXPECT_EQ(std::filesystem::file_size(base), 0u);
  EXPECT_EQ(Script("movie.avs").front(), "movie = FFVideoSource(\"/media/films/film.mkv\",seekmode=0)");
}

// Both filter1 blocks are copied one after the other at the same place. The filter2 block has no
// end tag and runs to the end of base.avs.
TEST_F(VideoScriptTest, BaseBlocksWithoutEndAndTwiceInOneFile) {
  WriteWholeFile(Folder() + "exe/filter/base.avs",
                 "#filter1start\r\nA\r\n#filter1end\r\n#filter1start\r\nB\r\n#filter1end\r\n#filter2start\r\nC\r\n");
  CommonCase();
  WriteAviSynthScript("movie.avs");
  const Lines tail = Tail(Script("movie.avs"));
  ASSERT_GE(tail.size(), 4u);
  EXPECT_EQ(Lines(tail.begin(), tail.begin() + 4), (Lines{"#filter1start", "A", "#filter1start", "B"}));
  EXPECT_EQ(Lines(tail.end() - 3, tail.end()), (Lines{"SimpleResize(out_width,out_height)", "#filter2start", "C"}));
}

// The default rate is stored in the job record as well as used in the line. The CPU option is
// worked out again at each write from the deblock control, so setting 3 adds ",cpu=3" and going
// back to 0 removes it.
TEST_F(VideoScriptTest, EmptyFrameRateBecomesTwentyFiveAndDeblockAddsTheCpuOption) {
  ThisJob().source.fpsText.clear();
  ThisJob().source.sourceFilter = 0;
  CommonCase();
  WriteAviSynthScript("movie.avs");
  EXPECT_EQ(ThisJob().source.fpsText, "25.00000");
  EXPECT_EQ(Script("movie.avs").front(),
            "movie = directshowsource(\"/media/films/film.mkv\",fps=25.00000,convertfps=true,audio=false)");

  ThisJob().source.sourceType = 0;
  gui::SetState(GadgetDeblock, 3);
  WriteAviSynthScript("movie.avs");
  EXPECT_EQ(ThisJob().mpeg2CpuOption, ",cpu=3");
  EXPECT_EQ(Script("movie.avs").front(), "movie = mpeg2source(\"" + ThisJob().workDir + "movie.d2v\",cpu=3)");
  gui::SetState(GadgetDeblock, 0);
  WriteAviSynthScript("movie.avs");
  EXPECT_EQ(ThisJob().mpeg2CpuOption, "");
  EXPECT_EQ(Script("movie.avs").front(), "movie = mpeg2source(\"" + ThisJob().workDir + "movie.d2v\")");
}

// For type 9 the script starts over with an Import of the source, which drops the lines before it;
// hence no LoadPlugin for a.dll. movie.avs works on "last", the sample script on "movie". Comptest
// at 5 percent gives frange = 14 / 0.05 = 280, so 14 of every 280 frames are kept.
TEST_F(VideoScriptTest, ScriptSourceKeepsOnlyTheTail) {
  ThisJob().source.sourceType = 9;
  ThisJob().source.sourcePath = "/media/films/edit.avs";
  WriteWholeFile(Folder() + "exe/filter/a.dll", "");
  CommonCase();
  WriteAviSynthScript("movie.avs");
  EXPECT_EQ(Script("movie.avs"),
            (Lines{"Import(\"/media/films/edit.avs\")", "isRGB(last) ? ConvertToYV12(last,interlaced=true) : last",
                   "isYUY2(last) ? ConvertToYV12(last,interlaced=true) : last"}));
  WriteAviSynthScript("resmovie.avs");
  // The sample selection follows the restart, the script's sound read (not dubbed) before the call.
  EXPECT_EQ(
      Script("resmovie.avs"),
      (Lines{"movie = Import(\"/media/films/edit.avs\")", "isRGB(movie) ? ConvertToYV12(movie,interlaced=true) : movie",
             "isYUY2(movie) ? ConvertToYV12(movie,interlaced=true) : movie", "function Comptest(clip c, float percent)",
             "{", "frange=floor(14./(percent/100.))", "Return SelectRangeEvery(c, frange, 14)", "}",
             "audio=DirectShowSource(\"/media/films/edit.avs\")", "audio=Normalize(audio)", "", "Comptest(last,5)"}));
  WriteAviSynthScript("hgmovie.avs");
  EXPECT_EQ(ReadWholeFile(ThisJob().workDir + "hgmovie.avs"), "");
}

// The first script carries a line of 4000 extra characters. If the second write did not cut the
// file, the old end would stay behind the new text, so both the size and the last line are
// checked.
TEST_F(VideoScriptTest, SecondShorterScriptLeavesNoRemnant) {
  WriteWholeFile(Folder() + "exe/filter/base.avs", "#filter2start\r\n" + std::string(4000, '#') + "\r\n");
  CommonCase();
  WriteAviSynthScript("resmovie.avs");
  const std::size_t first = ReadWholeFile(ThisJob().workDir + "resmovie.avs").size();
  WriteWholeFile(Folder() + "exe/filter/base.avs", "");
  WriteAviSynthScript("resmovie.avs");
  const Lines second = Script("resmovie.avs");
  EXPECT_LT(ReadWholeFile(ThisJob().workDir + "resmovie.avs").size(), first - 4000);
  EXPECT_EQ(second.back(), "Comptest(last,5)");
  // AutoResize samples: 704 - 16 = 688.
  EXPECT_NE(std::find(second.begin(), second.end(), "out_width = 688"), second.end());
}

// The AutoResize sample keeps runs of 14 frames, as many as the percentage
// asks for; the whole movie (100) needs no selection. Only resmovie.avs has one.
TEST_F(VideoScriptTest, SampleSelectionOfTheAutoResizeScript) {
  struct Case {
    int custom;
    std::string percent;
    std::vector<std::string> call;
  };
  // Without the custom check the typed 10 is ignored and 5 is used; with it the text goes into the
  // call as typed. 10 percent keeps 14 of every 140 frames, 2.5 percent 14 of every 560. At 100
  // the call is left out, but the function is still defined.
  const Case cases[] = {
      {0, "10", {"Comptest(last,5)"}},
      {1, "10", {"Comptest(last,10)"}},
      {1, "2.5", {"Comptest(last,2.5)"}},
      {1, "100", {}},
  };
  for (const Case& c : cases) {
    CommonCase();
    gui::SetState(GadgetCustomCompCheck, c.custom);
    gui::SetText(GadgetCompCheckPercent, c.percent);
    WriteAviSynthScript("resmovie.avs");
    const Lines script = Script("resmovie.avs");
    const auto function = std::find(script.begin(), script.end(), "function Comptest(clip c, float percent)");
    ASSERT_NE(function, script.end()) << c.percent;
    Lines expected{"function Comptest(clip c, float percent)", "{", "frange=floor(14./(percent/100.))",
                   "Return SelectRangeEvery(c, frange, 14)", "}"};
    expected.insert(expected.end(), c.call.begin(), c.call.end());
    // Compares up to the end of the script, so nothing may follow the selection.
    EXPECT_EQ(Lines(function, script.end()), expected) << c.custom << " " << c.percent;
    WriteAviSynthScript("movie.avs");
    const Lines movie = Script("movie.avs");
    EXPECT_EQ(std::find(movie.begin(), movie.end(), "function Comptest(clip c, float percent)"), movie.end())
        << "movie.avs has no sample selection";
  }
}

// The right and bottom values are distances from the edge, which Crop takes as negative numbers.
// They give 720 - 8 - 8 = 704 and 576 - 72 - 72 = 432, the same size and aspect as the automatic
// crop.
TEST_F(VideoScriptTest, ManualCropSetsTheCroppedSize) {
  CommonCase();
  gui::SetState(GadgetManualCrop, 1);
  gui::SetText(GadgetCropLeft, "8");
  gui::SetText(GadgetCropTop, "72");
  gui::SetText(GadgetCropRight, "8");
  gui::SetText(GadgetCropBottom, "72");
  // Wrong on purpose, so that the final checks prove that writing the script replaced them.
  ThisJob().croppedWidthText = "1";
  ThisJob().croppedHeightText = "1";
  WriteAviSynthScript("movie.avs");
  const Lines tail = Tail(Script("movie.avs"));
  ASSERT_GE(tail.size(), 3u);
  EXPECT_EQ(Lines(tail.begin(), tail.begin() + 3),
            (Lines{"last = movie", "crop(8,72,-8,-72)", "fixed_aspect = 2.317695"}));
  EXPECT_EQ(ThisJob().croppedWidthText, "704");
  EXPECT_EQ(ThisJob().croppedHeightText, "432");
}

// With nothing cropped the aspect is that of the full frame, 16/9 = 1.777778. The typed 640 x 352
// goes straight into the resizer call.
TEST_F(VideoScriptTest, ManualCropResizeUsesTheTypedSizeInTheResizeLine) {
  CommonCase();
  gui::SetState(GadgetManualCropResize, 1);
  for (int field : {GadgetCropLeft, GadgetCropTop, GadgetCropRight, GadgetCropBottom}) gui::SetText(field, "0");
  gui::SetText(GadgetManualWidth, "640");
  gui::SetText(GadgetManualHeight, "352");
  WriteAviSynthScript("movie.avs");
  const Lines tail = Tail(Script("movie.avs"));
  // No width or height row applies with manual crop/resize: the resize line carries the size.
  ASSERT_GE(tail.size(), 4u);
  EXPECT_EQ(Lines(tail.begin(), tail.begin() + 3),
            (Lines{"last = movie", "crop(0,0,-0,-0)", "fixed_aspect = 1.777778"}));
  EXPECT_EQ(tail.back(), "SimpleResize(640,352)");
  for (const std::string& line : tail) EXPECT_EQ(line.find("out_"), std::string::npos) << line;
}

// The picture keeps its 720 x 576, while the aspect still comes from the 704 x 432 the analysis
// found. The error figure belongs to the height worked out from that aspect: 720 / 2.317695 =
// 310.7, rounded to 312, and 2.317695 / (720/312) = 1.00433.
TEST_F(VideoScriptTest, OriginalWidthWritesNoCropButTheCroppedAspect) {
  CommonCase();
  gui::SetText(GadgetOutputWidth, "Original");
  gui::SetText(GadgetResizer, "NONE");
  WriteAviSynthScript("movie.avs");
  EXPECT_EQ(Tail(Script("movie.avs")), (Lines{"last = movie", "fixed_aspect = 2.317695", "out_width = 720",
                                              "#Aspect_Error = 0.433%", "out_height = 576", "return last"}));
}

TEST_F(VideoScriptTest, MissingAutoCropLogGivesAnUncroppedClip) {
  CommonCase();
  std::filesystem::remove(ThisJob().workDir + "AutoCrop.log");
  WriteAviSynthScript("movie.avs");
  EXPECT_EQ(Tail(Script("movie.avs")).front(), "last=movie");
}

// Without a resizer the source size is written after the cropped width and the computed height.
// AviSynth keeps the later assignment, and the job record agrees with it: 720, not 704.
TEST_F(VideoScriptTest, AutoCropOnlyWithoutResizerWritesBothWidthsAndHeights) {
  CommonCase();
  gui::SetText(GadgetOutputWidth, "AutoCrop Only");
  gui::SetText(GadgetResizer, "NONE");
  WriteAviSynthScript("movie.avs");
  const Lines tail = Tail(Script("movie.avs"));
  EXPECT_EQ(tail,
            (Lines{"last=movie.Crop(8,72,704,432)", "fixed_aspect = 2.317695", "out_width = 704", "out_width = 720",
                   "#Aspect_Error = 0.433%", "out_height = 312", "out_height = 576", "return last"}));
  EXPECT_FLOAT_EQ(ThisJob().outputWidth, 720.0f);
}

// The script still states the computed 2.317695, but height and error use the typed value: 640 /
// 2.35 = 272.3 gives 272, and 2.35 / (640/272) = 0.99875, so -0.125%.
TEST_F(VideoScriptTest, InputAspectReplacesTheComputedOneForTheHeight) {
  CommonCase();
  gui::SetText(GadgetInputAspect, "2.35");
  WriteAviSynthScript("movie.avs");
  const Lines tail = Tail(Script("movie.avs"));
  EXPECT_EQ(Lines(tail.begin() + 1, tail.begin() + 5),
            (Lines{"fixed_aspect = 2.317695", "out_width = 640", "#Aspect_Error = -0.125%", "out_height = 272"}));
  EXPECT_FLOAT_EQ(ThisJob().displayAspect, 2.35f);
}

// The factor depends on the height in the index project, 480 or 576, and returns to 1 once the
// option is off, so no old factor carries over to a later script.
TEST_F(VideoScriptTest, ItuFactorFromTheIndexProjectSize) {
  CommonCase();
  gui::SetState(GadgetForceItu, 1);
  ThisJob().source.d2vWidthText = "720";
  ThisJob().source.d2vHeightText = "480";
  WriteAviSynthScript("movie.avs");
  EXPECT_FLOAT_EQ(ThisJob().ituResizeFactor, 1.0253608f);
  ThisJob().source.d2vHeightText = "576";
  WriteAviSynthScript("movie.avs");
  EXPECT_FLOAT_EQ(ThisJob().ituResizeFactor, 1.0256404f);
  gui::SetState(GadgetForceItu, 0);
  WriteAviSynthScript("movie.avs");
  EXPECT_FLOAT_EQ(ThisJob().ituResizeFactor, 1.0f);
}

// A resizer is still selected in both halves, yet its line must be missing. In the second half the
// filter line takes the place directly after the height.
TEST_F(VideoScriptTest, NoResizeLineAfterQmtrimOrWithTheAdaptiveFilter) {
  CommonCase();
  ThisJob().qmtrimFlag = "y";
  WriteAviSynthScript("movie.avs");
  EXPECT_EQ(Script("movie.avs").back(), "out_height = 280");
  // Switched back so that the second half tests the filter alone.
  ThisJob().qmtrimFlag = "n";
  gui::SetText(GadgetFilter, "QMLF_Adaptive_LVL");
  WriteAviSynthScript("movie.avs");
  const Lines adaptive = Script("movie.avs");
  ASSERT_GE(adaptive.size(), 2u);
  EXPECT_EQ(adaptive[adaptive.size() - 2], "out_height = 280");
  EXPECT_EQ(adaptive.back(), "QMLF_Adaptive_LVL()");
}

TEST_F(VideoScriptTest, MissingMediaInfoLeavesTheM2tsAspectToTheSizeRule) {
  CommonCase();
  ThisJob().source.sourceType = 82;
  ThisJob().source.sourcePath = "/media/films/film.m2ts";
  ThisJob().source.sourceAspect = "";
  WriteAviSynthScript("movie.avs");
  EXPECT_EQ(ThisJob().source.sourceAspect, "4:3");  // 720 / 576 = 1.25
  // The first write stored "4:3"; without clearing it the second would find an aspect already set.
  ThisJob().source.sourceAspect = "";
  ThisJob().source.sourcePath = "/media/films/film.mkv";
  WriteAviSynthScript("movie.avs");
  EXPECT_EQ(ThisJob().source.sourceAspect, "1:1");
}

// Compares texts, count and order, so a resizer added to the choice needs its row at the same
// position in the table.
TEST_F(VideoScriptTest, ResizerTableCoversEveryItemOfTheResizerChoice) {
  Lines items, table;
  for (int i = 0; i < gui::CountItems(GadgetResizer); ++i) items.push_back(gui::GetItemText(GadgetResizer, i));
  for (const ResizerRow& row : ResizerRows()) table.push_back(row.item);
  EXPECT_EQ(items, table);
  EXPECT_EQ(gui::GetText(GadgetResizer), "SimpleResize (neutral soft)");
}

// A double quote in the file name would end the quoted path in the LoadPlugin line. Only that file
// is skipped; good.dll is still loaded.
TEST_F(VideoScriptTest, PluginFileNamesThatWouldBreakTheLineAreLeftOut) {
  WriteWholeFile(Folder() + "exe/filter/bad\".dll", "");
  WriteWholeFile(Folder() + "exe/filter/good.dll", "");
  EXPECT_EQ(PluginLoadLines(), Lines{"LoadPlugin(\"" + Folder() + "exe/filter/good.dll\")"});
}

}  // namespace
}  // namespace tolvana
