// AutoResize: the width arithmetic and its bounds, the XviD matrix bands, the
// rate-factor search's readers, and real x264 samples of a generated movie
// through the whole procedure (script, sample plan, measure, suggestion,
// redo).
#include "video/autoresize.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "avisynth/script_test_fixture.h"
#include "frameserver/io/io_test_support.h"
#include "job/job_stages.h"
#include "job/services/job_services.h"
#include "platform/files/files.h"
#include "platform/ini/settings_values.h"
#include "video/crf_search.h"
#include "video/video_globals.h"
#include "video/video_neighbours.h"

namespace tolvana {
namespace {

namespace stdfs = std::filesystem;

// ---- arithmetic ----

TEST(AutoResizeWidthTest, EstimateIsTheNextMultipleOf16AboveTheRawWidth) {
  struct Case {
    float testedWidth, targetBytes, reservedBytes, predictedBytes;
    std::string best;
    float percent;
  };
  // (target - reserved) / 0.99 / predicted is the share of the tested width that fits.
  const Case cases[] = {
      {720, 2 * 0.99f * 1000000 + 500, 500, 1000000, "1456", 202.22f},  // raw 1440: the next multiple is 1456
      {640, 399 * 0.99f * 10000, 0, 640 * 10000, "400", 62.5f},         // raw 399
      {640, 400 * 0.99f * 10000, 0, 640 * 10000, "416", 65.0f},         // raw 400 exactly
      {640, 1000000, 0, -13, "-49728032", -7770005.0f},                 // a failed sample: size -1
      {640, 1000000, 0, -0.25f, "0", 0.0f},                             // raw -2.6e9: beyond an int
      {640, 1000000, 0, 0, "0", 0.0f},                                  // an empty sample
  };
  for (const Case& c : cases) {
    const AutoResizeEstimate estimate =
        EstimateAutoResizeWidth(c.testedWidth, c.targetBytes, c.reservedBytes, c.predictedBytes);
    EXPECT_EQ(estimate.bestWidthText, c.best) << estimate.widthRaw;
    EXPECT_NEAR(estimate.resizePercent, c.percent, std::abs(c.percent) * 1e-5f + 0.01f) << c.best;
  }
}

TEST(AutoResizeWidthTest, SuggestionsOutsideTheSourceAreBounded) {
  struct Case {
    std::string best, source, bounded;
    bool warned;
  };
  const Case cases[] = {
      {"1456", "720", "704", false},                              // wider than the source: source - 16
      {"720", "720", "720", false},                               // the source width itself stays
      {"400", "720", "400", false},   {"0", "720", "240", true},  // a third of the source, rounded up to 16
      {"-48016", "640", "224", true},                             // 213.3 rounded up
      {"16", "640", "16", false},
  };
  for (const Case& c : cases) {
    std::string warning;
    EXPECT_EQ(BoundAutoResizeWidth(c.best, c.source, warning), c.bounded) << c.best;
    EXPECT_EQ(warning.empty(), !c.warned) << c.best;
    if (c.warned) EXPECT_EQ(warning, "Warning !!! - Too low resolution. Set witdh to " + c.bounded);
  }
}

TEST(AutoResizeWidthTest, MatrixBandsAboveTheFullWidth) {
  const std::pair<float, const char*> cases[] = {
      {5.3f, ""},
      {100.0f, ""},
      {100.5f, "HighRate.xcm"},
      {179.9f, "HighRate.xcm"},
      {180.0f, "HVS.xcm"},
      {250.0f, "Studio.xcm"},
      {350.0f, "ExtraHighRate.xcm"},
      {449.9f, "ExtraHighRate.xcm"},
      {450.0f, "UltraHighRate.xcm"},
  };
  for (const auto& [percent, matrix] : cases) EXPECT_EQ(AutoResizeMatrixFor(percent), matrix) << percent;
}

TEST(CrfSearchTest, RateFactorLinesAndTheNarrowedWidth) {
  EXPECT_EQ(RateFactorOfLine("x264 [info]: final ratefactor: 22.35"), "22.35");
  EXPECT_EQ(RateFactorOfLine("x264 [info]: final ratefactor: 9.10 "), "9.10");
  EXPECT_EQ(RateFactorOfLine("x264 [info]: frame I:1     Avg QP:22.35  size:  1234"), "");
  EXPECT_EQ(RateFactorOfLine("final ratefactor"), "");

  const struct {
    std::string width;
    float factor;
    std::string narrowed;
  } cases[] = {
      {"720", 30.0f, "448"},  // 16 x whole part of (720 / 30 x 19 / 16) = 16 x 28
      {"720", 26.0f, ""},     // 26 is kept
      {"720", 26.5f, "512"},
      {"20", 40.0f, ""},  // would fall below 16: no further narrowing
  };
  for (const auto& c : cases) EXPECT_EQ(NarrowedTestWidth(c.width, c.factor), c.narrowed) << c.factor;
}

// ---- whole runs ----

class AutoResizeTest : public testing::ScriptFolderTest {
 protected:
  void SetUp() override {
    ScriptFolderTest::SetUp();
    const char* dist = std::getenv("TOLVANA_DIST");
    ASSERT_NE(dist, nullptr);
    toolsDir = std::string(dist) + "/exe/";
    stdfs::copy(std::string(dist) + "/profiles", Folder() + "profiles", stdfs::copy_options::recursive);
    setenv("XDG_CACHE_HOME", (Folder() + "cache").c_str(), 1);
    // Batch files run through the laid-out program folder's runner.
    setenv("TOLVANA_APPDIR", dist, 1);
    unavailableStage.clear();
    gui::ClearShownMessages();

    // 10 s of a 320 x 240 picture with bars of 40 lines above and below.
    sourcePath = Folder() + "source.mkv";
    testing::Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x160:rate=25", "-vf",
                     "noise=alls=20:allf=t,pad=320:240:0:40:black", "-frames:v", "250", "-pix_fmt", "yuv420p", "-c:v",
                     "ffv1", sourcePath});
    sourceType = 4;
    sourceFilter = 2;
    fpsText = "25.000";
    frameCountText = "250";
    durationSeconds = 11;
    sourceWidthText = "320";
    sourceHeightText = "240";
    sourceAspect = "4:3";
    croppedWidthText = "320";
    croppedHeightText = "160";
    testing::WriteWholeFile(workDir + "AutoCrop.log", "Crop(0,40,320,160)\r\n");
    bestWidthText.clear();
    encodedSizeBytes = 0;
    encodedVideoFile.clear();
    audio1SizeBytes = audio2SizeBytes = 0;
    subtitleSizeBytes = 0;

    gui::SetText(GadgetEncoder, "X264");
    gui::SetText(GadgetContainer, "MKV");
    gui::SetText(GadgetOutputWidth, "Automatic");
    gui::SetText(GadgetResizer, "SimpleResize (neutral soft)");
    gui::SetState(GadgetShowEncStats, 0);
    totalSizeMbText = "1";
    targetSizeBytes = 1024.0f * 1024.0f;
  }

  void UseProfile(const std::string& name) {
    ASSERT_TRUE(CopyFile(Folder() + "profiles/X264-profiles/" + name, Folder() + "x264profile.xml")) << name;
  }
  std::string Log() const { return testing::ReadWholeFile(Folder() + "out/movie.log"); }
  bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }
  std::string Batch(const std::string& name) const { return testing::ReadWholeFile(workDir + name); }
  int ReportBoxes() const {
    int boxes = 0;
    for (const std::string& message : gui::ShownMessages())
      if (message.rfind("Multiple AutoResize Mode\n", 0) == 0) ++boxes;
    return boxes;
  }
};

// Every plan of the profile, with and without constant-quality samples: the
// batch files it writes and the rate control of the sample; each sample is a
// 5 % share of the movie (one run of 14 frames) and its size turns into a
// width suggestion within the source.
TEST_F(AutoResizeTest, SamplePlansMeasureTheirSampleAndSuggestAWidth) {
  struct Case {
    std::string profile;
    int crfSamples;
    std::vector<std::string> batches;  // batch file, then a part of its line
    std::string label;
  };
  const Case cases[] = {
      {"2_Pass_Balanced.xml", 1, {"x264cmdq_CRF_autoresize.bat", "--crf 19 "}, "CRF encoding X264:       "},
      {"1_Pass_Bitrate.xml", 0, {"x264cmdq_CRF_autoresize.bat", "--bitrate "}, "CRF encoding X264:       "},
      {"1_Pass_Quantizer.xml", 0, {"x264cmdq_QP_autoresize.bat", "--qp "}, "QP encoding X264:        "},
      {"Constant_Quality.xml", 0, {"x264cmdq_CRF_autoresize.bat", "--crf "}, "CRF encoding X264:       "},
      {"2_Pass_Balanced.xml",
       0,
       {"x264cmdq_pass1_autoresize.bat", "--pass 1 ", "x264cmdq_pass2_autoresize.bat", "--pass 2 "},
       "Command Line 2' Pass X264: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile + " " + std::to_string(c.crfSamples));
    for (const char* stale : {"resmovie.mp4", "x264cmdq_CRF_autoresize.bat", "x264cmdq_QP_autoresize.bat",
                              "x264cmdq_pass1_autoresize.bat", "x264cmdq_pass2_autoresize.bat", "movie.log"})
      DeleteFile(workDir + stale);
    DeleteFile(Folder() + "out/movie.log");
    UseProfile(c.profile);
    gui::SetState(GadgetUseCrfForAutoresize, c.crfSamples);
    gui::SetText(GadgetCrfTestValue, "19");
    // The samples run even when only the batch files are asked for.
    gui::SetState(GadgetPrepareOnly, 1);

    RunAutoResize();

    EXPECT_TRUE(unavailableStage.empty()) << unavailableStage;
    for (std::size_t i = 0; i + 1 < c.batches.size(); i += 2)
      EXPECT_NE(Batch(c.batches[i]).find(c.batches[i + 1]), std::string::npos)
          << c.batches[i] << ": " << Batch(c.batches[i]);
    EXPECT_TRUE(Logged(c.label)) << Log();
    EXPECT_EQ(qualityQuantizer, "18");
    EXPECT_EQ(testing::Probe(workDir + "resmovie.mp4", "nb_read_frames"), "14");
    EXPECT_GT(encodedSizeBytes, 1000);
    EXPECT_EQ(encodedSizeBytes, FileSize(workDir + "resmovie.mp4"));
    EXPECT_TRUE(Logged("Finished Autosize procedure\r\n"));
    EXPECT_TRUE(Logged("AutoResize movie size:   " + std::to_string(encodedSizeBytes) + " bytes\r\n")) << Log();
    const int width = ReadWholeNumber(bestWidthText);
    EXPECT_EQ(width % 16, 0) << bestWidthText;
    EXPECT_GE(width, 16);
    EXPECT_LE(width, 320);
  }
  EXPECT_NE(Batch("x264cmdq_pass1_autoresize.bat").find(" --output NUL \"" + workDir + "resmovie.avs\""),
            std::string::npos);
  EXPECT_TRUE(Logged("Finished 1' Pass X264\r\n"));
}

// An AVI sample beside the x264 sample is the one measured.
TEST_F(AutoResizeTest, AnAviSampleWinsOverTheMp4Sample) {
  UseProfile("2_Pass_Balanced.xml");
  testing::WriteWholeFile(workDir + "resmovie.avi", std::string(5000, 'a'));
  RunAutoResize();
  EXPECT_GT(FileSize(workDir + "resmovie.mp4"), 1000);
  EXPECT_EQ(encodedSizeBytes, 5000);
  EXPECT_TRUE(Logged("AutoResize movie size:   5000 bytes\r\n"));
}

// "Allow multiple autoresize": a report box after every sample; Yes samples
// again (the old script and sample removed first), No keeps the suggestion.
TEST_F(AutoResizeTest, RedoAnsweredYesTwiceThenNo) {
  UseProfile("2_Pass_Balanced.xml");
  gui::SetState(GadgetMultipleAutoresize, 1);
  gui::QueueMessageBoxAnswer(gui::ResultYes);
  gui::QueueMessageBoxAnswer(gui::ResultYes);
  gui::QueueMessageBoxAnswer(7);
  RunAutoResize();
  EXPECT_EQ(ReportBoxes(), 3);
  std::size_t samples = 0;
  for (std::size_t at = Log().find("Finished Autosize procedure"); at != std::string::npos;
       at = Log().find("Finished Autosize procedure", at + 1))
    ++samples;
  EXPECT_EQ(samples, 3u);
  const std::string box = gui::ShownMessages().back();
  EXPECT_NE(box.find("Used CRF Profile with value: 19\r\nTested WIDTH of: Automatic\r\nSuggested WIDTH is: "),
            std::string::npos)
      << box;
  EXPECT_NE(box.find("\r\n\r\nRedo Autoresize ?"), std::string::npos) << box;
  EXPECT_TRUE(Logged("Predicted file size:     " + std::to_string(encodedSizeBytes * 20) + " bytes")) << Log();
}

// Without anybody to answer, the report is shown once and the suggestion stands.
TEST_F(AutoResizeTest, UnansweredRedoQuestionSamplesOnce) {
  UseProfile("2_Pass_Balanced.xml");
  gui::SetState(GadgetMultipleAutoresize, 1);
  RunAutoResize();
  EXPECT_EQ(ReportBoxes(), 1);
  EXPECT_EQ(messageAnswer, gui::ResultNo);
  EXPECT_TRUE(stdfs::exists(workDir + "resmovie.mp4"));
}

// "Auto adjust CRF" with a rate-factor profile: the sample at the target
// bitrate gives the rate factor, and no constant-quality sample follows.
TEST_F(AutoResizeTest, RateFactorSearchTakesTheFactorOfTheBitrateSample) {
  UseProfile("Constant_Quality.xml");
  gui::SetState(GadgetUseCrfForAutoresize, 1);
  gui::SetState(GadgetAutoAdjustCrf, 1);
  gui::SetText(GadgetCrfTestValue, "19");
  RunAutoResize();
  EXPECT_TRUE(unavailableStage.empty()) << unavailableStage;
  EXPECT_FALSE(stdfs::exists(workDir + "x264cmdq_CRF_autoresize.bat"));
  EXPECT_NE(Batch("x264cmdq_ABR_autoresize.bat").find("--bitrate "), std::string::npos);
  EXPECT_TRUE(Logged("Testing ABR of:          " + videoBitrate + "\r\n")) << Log();
  EXPECT_TRUE(Logged("CRF Iterate LOG\r\n"));
  EXPECT_NE(testing::ReadWholeFile(workDir + "crf.log").find("final ratefactor"), std::string::npos);
  ASSERT_FALSE(predictedCrf.empty());
  EXPECT_EQ(gui::GetText(GadgetCrfTestValue), predictedCrf);
  EXPECT_EQ(qualityQuantizer, predictedCrf);
  EXPECT_GT(ReadDecimalNumber(predictedCrf), 0.0f);
  EXPECT_EQ(encodedSizeBytes, FileSize(workDir + "resmovie.mp4"));
}

// Without the zone optimiser the sample script is not there: no sample runs.
TEST_F(AutoResizeTest, NoSampleWithoutTheZoneOptimiser) {
  UseProfile("2_Pass_Balanced.xml");
  gui::SetState(GadgetUseHgavs, 1);
  RunAutoResize();
  EXPECT_EQ(unavailableStage, "RunZoneOptimizerForSizeTest");
  EXPECT_FALSE(stdfs::exists(workDir + "resmovie.mp4"));
  EXPECT_FALSE(Logged("Starting X264 AutoResize"));
}

// Codecs whose samples cannot be encoded here stop the procedure and name
// themselves as the missing stage.
TEST_F(AutoResizeTest, OtherCodecsReportTheirSamplesAsMissing) {
  for (const char* codec : {"XviD", "DivX", "DivXH264", "WMV", "VFW 1Pass"}) {
    unavailableStage.clear();
    gui::SetText(GadgetEncoder, codec);
    RunAutoResize();
    EXPECT_NE(unavailableStage.find("AutoResize samples"), std::string::npos) << codec;
    EXPECT_FALSE(Logged("Finished Autosize procedure")) << codec;
  }
}

}  // namespace
}  // namespace tolvana
