// The "Test Deint" thread: its scripts by the source's extension, its report
// text and one real run on a generated progressive source.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "avisynth/avisynth_globals.h"
#include "generated_media.h"
#include "job/intake/intake_window.h"
#include "job/intake/source_analysis.h"
#include "job/interlace/interlace_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_record.h"
#include "platform/files/files.h"

namespace tolvana {
namespace {

using Lines = std::vector<std::string>;

const Lines kPlugins = {"LoadPlugin(\"F/decomb.dll\")", "LoadPlugin(\"F/dgdecode.dll\")", "LoadPlugin(\"F/TIVTC.dll\")",
                        "LoadPlugin(\"F/DGAVCDecode.dll\")"};
const Lines kPlainPair = {"movie = isRGB(movie) ? ConvertToYV12(movie) : movie",
                          "movie = isYUY2(movie) ? ConvertToYV12(movie) : movie"};

// The lines before the common body.
Lines Opening(const Lines& script) {
  Lines out;
  for (const std::string& line : script) {
    if (line == "function Comptest(clip c, float percent)") break;
    out.push_back(line);
  }
  return out;
}

Lines Concat(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class InterlaceTestScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    ThisJob().workDir = "W/";
    filterDir = "F/";
  }
};

TEST_F(InterlaceTestScripts, SourceLinesByExtension) {
  const struct {
    const char* source;
    Lines combing;
    Lines fieldOrder;
  } kRows[] = {
      {"S/Movie.MKV",
       Concat({kPlugins, {"movie = Directshowsource(\"S/Movie.MKV\",audio=false)"}, kPlainPair, kPlainPair}),
       Concat({kPlugins, {"movie = Directshowsource(\"S/Movie.MKV\",audio=false)"}, kPlainPair, kPlainPair})},
      {"S/movie.d2v", Concat({kPlugins, {"movie = mpeg2source(\"S/movie.d2v\")"}, kPlainPair}),
       Concat({kPlugins, {"movie = mpeg2source(\"S/movie.d2v\")"}, kPlainPair})},
      {"S/movie.dga", Concat({kPlugins, {"movie = AVCSource(\"S/movie.dga\")"}, kPlainPair}),
       Concat({kPlugins, {"movie = AVCSource(\"S/movie.dga\")"}, kPlainPair})},
      {"S/VIDEO_TS/VTS_01_0.IFO",
       Concat({kPlugins, {"movie = directshowsource(\"S/VIDEO_TS/VTS_01_1.vob\",audio=false)"}, kPlainPair}),
       Concat({kPlugins, {"movie = directshowsource(\"S/VIDEO_TS/VTS_01_1.vob\",audio=false)"}, kPlainPair})},
      {"S/movie.avs",
       Concat({{"movie=Import(\"S/movie.avs\")", "isRGB(last) ? ConvertToYV12(last,interlaced=true) : last",
                "isYUY2(last) ? ConvertToYV12(last,interlaced=true) : last"},
               kPlainPair}),
       Concat({kPlugins, {"movie=Import(\"S/movie.avs\")"}, kPlainPair})},
      {"S/movie.wmv", Concat({kPlugins, kPlainPair}), Concat({kPlugins, kPlainPair})},
  };
  for (const auto& row : kRows) {
    ThisJob().source.sourcePath = row.source;
    const Lines combing = InterlaceTestCombingScriptLines();
    EXPECT_EQ(Opening(combing), row.combing) << row.source;
    EXPECT_EQ(combing.back(), "Comptest(20)") << row.source;
    EXPECT_EQ(combing[combing.size() - 2], "crop(c,0,0,32,32)") << row.source;
    const Lines fieldOrder = InterlaceTestFieldOrderScriptLines();
    EXPECT_EQ(Opening(fieldOrder), row.fieldOrder) << row.source;
    EXPECT_EQ(fieldOrder.back(), "Comptest(15)") << row.source;
  }
  ThisJob().source.sourcePath = "S/Movie.MKV";
  InterlaceTestCombingScriptLines();
  EXPECT_EQ(ThisJob().source.sourceExtension, "mkv");
}

TEST(InterlaceTestReportText, PartsEndedByCr) {
  ResetInterlaceCounters();
  // Two telecined sections and one interlaced: telecined 66 %.
  CountInterlaceSections({"true-true", "false-true", "true-true", "false-true", "false-true", "true-true", "false-true",
                          "true-true", "false-true", "false-true", "true-true", "false-true", "false-true",
                          "false-true", "false-true"});
  FieldOrderFinding order;
  order.message = "Source is declared tff by a margin of 3/0.";
  EXPECT_EQ(InterlaceTestReport(order),
            "Source is declared tff by a margin of 3/0.\r"
            "Analyzed 3 sections of five frames\r"
            "Found Interlace Sections:  1 33.33%\r"
            "Found progressive Sections:0 0.00%\r"
            "Found Telecined Sections:  2 66.67%\r"
            "Found Zero  Mov:  0.00%         0\r"
            "Found One   Mov:  33.33%         1\r"
            "Found Two   Mov:  66.67%        2\r"
            "Found Three Mov:  0.00%         0\r"
            "Found Four  Mov:  0.00%         0\r"
            "Found Five  Comb:  0.00%        0\r"
            "\rThe Movie is declared to telecined");
}

class InterlaceTestRun : public testing::IntakeWindowTest {};

TEST_F(InterlaceTestRun, ProgressiveSourceShowsTheBoxAndKeepsTheCode) {
  ThisJob().source.sourcePath = source + "movie.mkv";
  const testing::RunResult made = testing::Run({"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                                "testsrc2=size=320x240:rate=25:duration=4,format=yuv420p", "-c:v",
                                                "ffv1", "-y", ThisJob().source.sourcePath});
  ASSERT_EQ(made.code, 0) << made.err;
  std::filesystem::remove_all(outputDir + "temp");
  ThisJob().deinterlaceCode = "x";
  gui::SetText(GadgetDeinterlacer, "AUTO");

  RunInterlaceTest(0);

  EXPECT_EQ(ThisJob().workDir, "");
  EXPECT_EQ(ThisJob().deinterlaceCode, "x");
  EXPECT_NE(ThisJob().fieldOrder, "unk");
  EXPECT_GT(ThisJob().interlace.analysedSections, 0);
  EXPECT_EQ(ThisJob().interlace.progressiveSections, ThisJob().interlace.analysedSections);
  const std::string temp = outputDir + "temp/";
  const std::vector<std::string> report = ReadTextLines(temp + "Deinterlacer_Analysis.log");
  ASSERT_FALSE(report.empty());
  const std::string r = testing::ReadAll(temp + "Deinterlacer_Analysis.log");
  ASSERT_GE(r.size(), 2u);
  EXPECT_EQ(r.substr(r.size() - 2), "\r\n");
  EXPECT_NE(r.find("\r\rThe Movie is declared to progressive\r\n"), std::string::npos) << r;
  const std::vector<std::string> shown = gui::ShownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "AutoDeint\nProcess complete. \r" + r.substr(0, r.size() - 2) + "\r");
  EXPECT_TRUE(FileExists(temp + "createautodeintmovie.mp4"));
  EXPECT_TRUE(FileExists(temp + "autodeint_ff_movie.mp4"));
}

TEST_F(InterlaceTestRun, BesideAJobCountsInTheWindowsRecordAndLeavesTheJobsVerdictAlone) {
  const std::string grain = source + "grain.mkv";
  ThisJob().source.sourcePath = grain;
  const testing::RunResult made = testing::Run(
      {"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
       "testsrc2=size=320x240:rate=25:duration=15,noise=alls=8:allf=t,format=yuv420p", "-c:v", "ffv1", "-y", grain});
  ASSERT_EQ(made.code, 0) << made.err;
  std::filesystem::remove_all(outputDir + "temp");
  gui::SetText(GadgetDeinterlacer, "AUTO");
  // What the job's own analysis of an interlaced source found.
  JobRecord record;
  record.workDir = folder + "job/";
  record.detectedFieldOrder = 1;
  record.fieldOrder = "1";
  record.deinterlaceCode = "1";
  record.interlace.analysedSections = 70;
  record.interlace.interlacedSections = 66;
  record.interlace.progressiveSections = 4;
  const JobRecord found = record;
  const RunningJobScope job(record);

  // The user presses "Test Deint" while the job runs: the test runs on a thread of its own.
  std::thread test([] { RunInterlaceTest(0); });
  test.join();

  EXPECT_EQ(record.workDir, found.workDir);
  EXPECT_EQ(record.detectedFieldOrder, 1);
  EXPECT_EQ(record.fieldOrder, "1");
  EXPECT_EQ(record.deinterlaceCode, "1");
  EXPECT_EQ(record.interlace.analysedSections, 70);
  EXPECT_EQ(record.interlace.interlacedSections, 66);
  EXPECT_EQ(record.interlace.progressiveSections, 4);
  EXPECT_EQ(record.interlace.telecinedSections, 0);
  // The test's own counts and field order are the window's.
  std::thread window([&] {
    EXPECT_GT(ThisJob().interlace.analysedSections, 0);
    EXPECT_EQ(ThisJob().interlace.progressiveSections, ThisJob().interlace.analysedSections);
    EXPECT_NE(ThisJob().fieldOrder, "unk");
  });
  window.join();
  const std::string r = testing::ReadAll(outputDir + "temp/Deinterlacer_Analysis.log");
  EXPECT_NE(r.find("The Movie is declared to progressive"), std::string::npos) << r;
}

}  // namespace
}  // namespace tolvana
