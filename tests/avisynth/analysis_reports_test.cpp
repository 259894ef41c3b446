// The analysis scripts time.avs and time1.avs as written, the x264
// arguments that play them, and the readers of what they leave: frame.txt
// and AutoCrop.log; the AssumeFPS rate of a frame rate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "avisynth/autocrop_analysis.h"
#include "avisynth/script_test_fixture.h"
#include "job/services/job_record.h"

namespace tolvana {
namespace {

using Lines = std::vector<std::string>;

// The report comes from the last line alone, split at its spaces. The first two lines carry a
// fifth field, the channel count, which the report does not need: the last line has only four. All
// values stay text, so the rate keeps its digits as written.
TEST(FrameReportTest, FieldsOfTheLastLine) {
  const std::optional<FrameReport> r =
      ReadFrameReport({"250 25.000000 720 576 2", "250 25.000000 720 576 2", "251 23.976025 704 480"});
  // Ends the test on an empty result, as the lines below would otherwise read through an empty
  // optional.
  ASSERT_TRUE(r);
  EXPECT_EQ(r->frameCount, "251");
  EXPECT_EQ(r->fps, "23.976025");
  EXPECT_EQ(r->width, "704");
  EXPECT_EQ(r->height, "480");
  EXPECT_FALSE(ReadFrameReport({}));
  // A short line leaves the missing fields empty.
  const std::optional<FrameReport> shortLine = ReadFrameReport({"12 25.000000"});
  EXPECT_EQ(shortLine->width, "");
  EXPECT_EQ(shortLine->height, "");
}

// The four numbers are left, top, width and height. Width and height are the size of the picture
// that remains, not offsets from the right and bottom edges.
TEST(AutocropLogTest, OffsetsAndSizeOfTheLastLine) {
  std::optional<AutocropReport> r = ReadAutocropLog({"Crop(0,0,720,576)", "Crop(8,72,704,432)"});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->left, "8");
  EXPECT_EQ(r->top, "72");
  EXPECT_EQ(r->width, "704");
  EXPECT_EQ(r->height, "432");
  EXPECT_FALSE(ReadAutocropLog({}));
  // A single line is enough, and offsets of one or two digits are both read in full.
  r = ReadAutocropLog({"Crop(16,0,688,576)"});
  EXPECT_EQ(r->left, "16");
  EXPECT_EQ(r->height, "576");
}

// The rate is a fraction for AssumeFPS: 24000 / 1001 is about 23.976 and 30000 / 1001 about
// 29.970. Further decimals do not matter, so 23.976 and 23.976025 give the same pair. A rate
// outside the list, such as 50.000, or an empty text gives no value.
TEST(AssumeFpsRateTest, LaterTestsOverrideEarlierOnes) {
  const struct {
    const char* fps;
    std::optional<std::string> rate;
  } cases[] = {
      {"23.976", "24000,1001"}, {"23.976025", "24000,1001"}, {"29.970", "30000,1001"}, {"24.000", "24,1"},
      {"25.000000", "25,1"},    {"50.000", std::nullopt},    {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(AssumeFpsRateFor(c.fps), c.rate) << c.fps;
}

class AnalysisScriptTest : public testing::ScriptFolderTest {
 protected:
  // The order counts, as the scripts are compared line by line. FFMS2.dll is absent here because
  // it is loaded only when its file exists.
  Lines Plugins() const {
    Lines lines;
    for (const char* p : {"dgdecode.dll", "autocrop.dll", "TIVTC.dll", "DGAVCDecode.dll"})
      lines.push_back("LoadPlugin(\"" + filterDir + p + "\")");
    return lines;
  }
  // The blanks at the line ends are part of the expected text.
  static Lines GetOrder() {
    return {"function getOrder(clip c) { ", "order = GetParity(c) ? 1 : 0 ", "Return order } "};
  }
};

TEST_F(AnalysisScriptTest, ContainerSourceWritesChannelsAndAutocrop) {
  ThisJob().source.sourceType = 4;
  ThisJob().source.sourceFilter = 1;
  ThisJob().source.sourcePath = "/media/films/film.avi";
  const AnalysisScripts s = AnalysisScriptLines();
  // Both scripts begin with the same plugins, source lines and getOrder function; only what
  // follows differs, so the shared part is added in one loop.
  Lines time = Plugins(), crop = Plugins();
  const Lines source = {"movie = avisource(\"/media/films/film.avi\")",
                        "movie = isRGB(movie) ? ConvertToYV12(movie) : movie",
                        "movie = isYUY2(movie) ? ConvertToYV12(movie) : movie"};
  for (Lines* l : {&time, &crop}) {
    l->insert(l->end(), source.begin(), source.end());
    const Lines order = GetOrder();
    l->insert(l->end(), order.begin(), order.end());
  }
  // The channel count is written only in this form of the script, as the fifth field of frame.txt.
  time.insert(time.end(),
              {"filename=\"" + ThisJob().workDir + "frame.txt\"", "sep=\" \"", "global CHANNELS = Audiochannels(movie)",
               "WriteFile(movie,filename, \"Framecount\",\"sep\",\"Framerate\",\"sep\",\"WIDTH\",\"sep\",\"HEIGHT\","
               "\"sep\",\"CHANNELS\")",
               "Trim(0,10)"});
  // Without the Mod16 switch the cropped width and height are kept to multiples of 4.
  crop.insert(crop.end(), {"autocrop(movie,mode=2,wmultof=4,hmultof=4,samples=40,aspect=0,threshold=34,"
                           "samplestartframe=0)",
                           "Trim(0,10)"});
  EXPECT_EQ(s.timeLines, time);
  EXPECT_EQ(s.cropLines, crop);
}

TEST_F(AnalysisScriptTest, IndexedSourceWithFfms2PresentAndMod16Crop) {
  ThisJob().source.sourceType = 0;
  // An empty file will do, as only its presence decides whether the plugin line is written.
  testing::WriteWholeFile(filterDir + "FFMS2.dll", "");
  gui::SetState(GadgetMod16Crop, 1);
  const AnalysisScripts s = AnalysisScriptLines();
  ASSERT_GE(s.timeLines.size(), 6u);
  // Index 4 is the place right after the four fixed plugins; the source line moves back to index
  // 5.
  EXPECT_EQ(s.timeLines[4], "LoadPlugin(\"" + filterDir + "FFMS2.dll\")");
  EXPECT_EQ(s.timeLines[5], "movie = mpeg2source(\"" + ThisJob().workDir + "movie.d2v\")");
  EXPECT_EQ(s.timeLines[s.timeLines.size() - 2],
            "WriteFile(movie,filename, \"Framecount\",\"sep\",\"Framerate\",\"sep\",\"WIDTH\",\"sep\",\"HEIGHT\")");
  // Mod16 changes both multiples from 4 to 16. The line is the last but one because Trim(0,10)
  // closes the script.
  EXPECT_EQ(s.cropLines[s.cropLines.size() - 2],
            "autocrop(movie,mode=2,wmultof=16,hmultof=16,samples=40,aspect=0,threshold=34,samplestartframe=0)");
}

TEST_F(AnalysisScriptTest, ManualCropResizeWritesNoAutocropLine) {
  gui::SetState(GadgetManualCropResize, 1);
  const AnalysisScripts s = AnalysisScriptLines();
  for (const std::string& line : s.cropLines) EXPECT_EQ(line.find("autocrop("), std::string::npos) << line;
  // The crop script keeps its other lines, so it is still a script that can be played.
  EXPECT_EQ(s.cropLines.back(), "Trim(0,10)");
}

TEST_F(AnalysisScriptTest, ScriptSourceWritesOnlyTimeAvs) {
  // A source that is a script itself is imported and works on `last`, so there are no plugin lines
  // and no `movie` variable.
  ThisJob().source.sourceType = 9;
  ThisJob().source.sourcePath = "/media/films/edit.avs";
  const AnalysisScripts s = AnalysisScriptLines();
  // Comptest(1) picks one percent of the frames: 14 / (1 / 100) is 1400, so 14 frames out of every
  // 1400 are kept. The second call thins out the result of the first.
  EXPECT_EQ(s.timeLines,
            (Lines{"Import(\"/media/films/edit.avs\")", "isRGB(last) ? ConvertToYV12(last,interlaced=true) : last",
                   "isYUY2(last) ? ConvertToYV12(last,interlaced=true) : last", "KillAudio()",
                   "filename=\"" + ThisJob().workDir + "frame.txt\"", "sep=\" \"",
                   "WriteFile(filename, \"Framecount\",\"sep\",\"Framerate\",\"sep\",\"WIDTH\",\"sep\",\"HEIGHT\")",
                   "function Comptest(clip c, float percent)", "{", "frange=floor(14./(percent/100.))",
                   "Return SelectRangeEvery(c, frange, 14)", "}", "Comptest(1)", "Comptest(1)"}));
  EXPECT_TRUE(s.cropLines.empty());
}

// The two runs go at once: each writes a movie of its own.
TEST_F(AnalysisScriptTest, EncodeArgumentsOfTheShortX264Run) {
  // With one shared output name the two runs would write over each other's movie.
  const struct {
    const char* script;
    const char* movie;
  } runs[] = {{"time.avs", "movielenght.mp4"}, {"time1.avs", "movielenght1.mp4"}};
  for (const auto& run : runs)
    EXPECT_EQ(AnalysisEncodeArguments(run.script),
              std::string("--bitrate 200 --threads auto --thread-input --subme 1 --no-chroma-me --partitions none "
                          "--me dia --sar 1:1 --progress --no-psnr --output \"") +
                  ThisJob().workDir + run.movie + "\" \"" + ThisJob().workDir + run.script + "\"");
}

}  // namespace
}  // namespace tolvana
