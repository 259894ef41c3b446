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

#include "avisynth/sample_selection.h"
#include "frameserver/io/io_test_support.h"
#include "job/job_stages.h"
#include "job/services/job_failure.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "platform/files/files.h"
#include "platform/ini/settings_values.h"
#include "video/crf_search.h"
#include "video/video_globals.h"
#include "video/video_job_window.h"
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
      {"16", "640", "16", false},     {"32", "20", "20", false},  // source - 16 would fall below 16: the source width
      {"0", "16", "16", true},                                    // a third of 16, rounded up, is the source itself
  };
  for (const Case& c : cases) {
    std::string warning;
    EXPECT_EQ(BoundAutoResizeWidth(c.best, c.source, warning), c.bounded) << c.best;
    EXPECT_EQ(warning.empty(), !c.warned) << c.best;
    if (c.warned) EXPECT_EQ(warning, "Warning !!! - Too low resolution. Set witdh to " + c.bounded);
  }
}

// A sample that cannot stand for the movie: missing, a folder, empty, or
// fewer bytes than its frames take (8 a frame).
TEST(AutoResizeSampleTest, FaultsOfTheMeasuredSample) {
  struct Case {
    std::int64_t bytes;
    int frames;
    std::string fault;
  };
  const Case cases[] = {
      {-1, 14, "the sample resmovie.mp4 was not written"},
      {-2, 14, "the sample resmovie.mp4 is a folder"},
      {0, 14, "the sample resmovie.mp4 is empty"},
      {111, 14, "the sample resmovie.mp4 holds 111 bytes, too few for its 14 frames (at least 112)"},
      {112, 14, ""},
      {5000, 14, ""},
      {7, 0, "the sample resmovie.mp4 holds 7 bytes, too few for its 1 frames (at least 8)"},
      {2239, 280, "the sample resmovie.mp4 holds 2239 bytes, too few for its 280 frames (at least 2240)"},
  };
  for (const Case& c : cases) EXPECT_EQ(AutoResizeSampleFault("resmovie.mp4", c.bytes, c.frames), c.fault) << c.bytes;
}

// Runs of 14 frames at the start of every stretch of floor(14 / share) frames.
TEST(AutoResizeSampleTest, FramesOfTheSampleSelection) {
  struct Case {
    int frames;
    bool custom;
    const char* percent;
    int selected;
  };
  const Case cases[] = {
      {250, false, "", 14},       // 5 %: a stretch of 280, longer than the movie
      {1000, false, "", 56},      // three stretches of 280 and 14 of the rest
      {10, false, "", 10},        // a movie shorter than a run
      {1000, true, "10", 112},    // stretches of 140: seven and 14 of the rest
      {1000, true, "100", 1000},  // no selection
      {1000, true, "200", 1000},  // a stretch no longer than a run: every frame
      {1000, true, "0", 14},      // an endless stretch: the first run
  };
  for (const Case& c : cases)
    EXPECT_EQ(ComptestFrameCount(c.frames, c.custom, c.percent), c.selected) << c.frames << " " << c.percent;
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

class AutoResizeTest : public testing::VideoJobTest {
 protected:
  void SetUp() override {
    VideoJobTest::SetUp();
    // 10 s of a 320 x 240 picture with bars of 40 lines above and below.
    UseLetterboxedSource("source.mkv", 320, 160, 240, 250, true);
    ThisJob().source.durationSeconds = 11;
    gui::SetText(GadgetResizer, "SimpleResize (neutral soft)");
  }

  std::string Batch(const std::string& name) const { return testing::ReadWholeFile(ThisJob().workDir + name); }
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
      DeleteFile(ThisJob().workDir + stale);
    DeleteFile(Folder() + "out/movie.log");
    UseProfile(c.profile);
    gui::SetState(GadgetUseCrfForAutoresize, c.crfSamples);
    gui::SetText(GadgetCrfTestValue, "19");
    // The samples run even when only the batch files are asked for.
    gui::SetState(GadgetPrepareOnly, 1);

    RunAutoResize();

    EXPECT_TRUE(ThisJob().unavailableStage.empty()) << ThisJob().unavailableStage;
    for (std::size_t i = 0; i + 1 < c.batches.size(); i += 2)
      EXPECT_NE(Batch(c.batches[i]).find(c.batches[i + 1]), std::string::npos)
          << c.batches[i] << ": " << Batch(c.batches[i]);
    EXPECT_TRUE(Logged(c.label)) << Log();
    EXPECT_EQ(ThisJob().qualityQuantizer, "18");
    EXPECT_EQ(testing::Probe(ThisJob().workDir + "resmovie.mp4", "nb_read_frames"), "14");
    EXPECT_GT(ThisJob().encodedSizeBytes, 1000);
    EXPECT_EQ(ThisJob().encodedSizeBytes, FileSize(ThisJob().workDir + "resmovie.mp4"));
    EXPECT_TRUE(Logged("Finished Autosize procedure\r\n"));
    EXPECT_TRUE(Logged("AutoResize movie size:   " + std::to_string(ThisJob().encodedSizeBytes) + " bytes\r\n"))
        << Log();
    const int width = ReadWholeNumber(ThisJob().bestWidthText);
    EXPECT_EQ(width % 16, 0) << ThisJob().bestWidthText;
    EXPECT_GE(width, 16);
    EXPECT_LE(width, 320);
  }
  EXPECT_NE(Batch("x264cmdq_pass1_autoresize.bat").find(" --output NUL \"" + ThisJob().workDir + "resmovie.avs\""),
            std::string::npos);
  EXPECT_TRUE(Logged("Finished 1' Pass X264\r\n"));
}

// An AVI sample beside the x264 sample is the one measured.
TEST_F(AutoResizeTest, AnAviSampleWinsOverTheMp4Sample) {
  UseProfile("2_Pass_Balanced.xml");
  testing::WriteWholeFile(ThisJob().workDir + "resmovie.avi", std::string(5000, 'a'));
  RunAutoResize();
  EXPECT_GT(FileSize(ThisJob().workDir + "resmovie.mp4"), 1000);
  EXPECT_EQ(ThisJob().encodedSizeBytes, 5000);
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
  EXPECT_TRUE(Logged("Predicted file size:     " + std::to_string(ThisJob().encodedSizeBytes * 20) + " bytes"))
      << Log();
}

// Without anybody to answer, the report is shown once and the suggestion stands.
TEST_F(AutoResizeTest, UnansweredRedoQuestionSamplesOnce) {
  UseProfile("2_Pass_Balanced.xml");
  gui::SetState(GadgetMultipleAutoresize, 1);
  RunAutoResize();
  EXPECT_EQ(ReportBoxes(), 1);
  EXPECT_EQ(ThisJob().messageAnswer, gui::ResultNo);
  EXPECT_TRUE(stdfs::exists(ThisJob().workDir + "resmovie.mp4"));
}

// "Auto adjust CRF" with a rate-factor profile: the sample at the target
// bitrate gives the rate factor, and no constant-quality sample follows.
TEST_F(AutoResizeTest, RateFactorSearchTakesTheFactorOfTheBitrateSample) {
  UseProfile("Constant_Quality.xml");
  gui::SetState(GadgetUseCrfForAutoresize, 1);
  gui::SetState(GadgetAutoAdjustCrf, 1);
  gui::SetText(GadgetCrfTestValue, "19");
  RunAutoResize();
  EXPECT_TRUE(ThisJob().unavailableStage.empty()) << ThisJob().unavailableStage;
  EXPECT_FALSE(stdfs::exists(ThisJob().workDir + "x264cmdq_CRF_autoresize.bat"));
  EXPECT_NE(Batch("x264cmdq_ABR_autoresize.bat").find("--bitrate "), std::string::npos);
  EXPECT_TRUE(Logged("Testing ABR of:          " + ThisJob().videoBitrate + "\r\n")) << Log();
  EXPECT_TRUE(Logged("CRF Iterate LOG\r\n"));
  EXPECT_NE(testing::ReadWholeFile(ThisJob().workDir + "crf.log").find("final ratefactor"), std::string::npos);
  ASSERT_FALSE(ThisJob().predictedCrf.empty());
  EXPECT_EQ(gui::GetText(GadgetCrfTestValue), ThisJob().predictedCrf);
  EXPECT_EQ(ThisJob().qualityQuantizer, ThisJob().predictedCrf);
  EXPECT_GT(ReadDecimalNumber(ThisJob().predictedCrf), 0.0f);
  EXPECT_EQ(ThisJob().encodedSizeBytes, FileSize(ThisJob().workDir + "resmovie.mp4"));
}

// A sample that failed stops the width estimate. With the width "Automatic"
// the job fails with the sample's reason; a width of the user's own (sampled
// for the report of "Allow multiple autoresize") stays, and the job goes on.
// The real x264 fails on a sample script it cannot open; a stand-in x264
// leaves a sample of the size a case asks for.
TEST_F(AutoResizeTest, AFailedSampleStopsTheEstimate) {
  UseProfile("2_Pass_Balanced.xml");
  const std::string realTools = toolsDir, fakeTools = Folder() + "fake-tools/";
  testing::WriteWholeFile(fakeTools + "encoder/x264.exe",
                          "#!/bin/sh\n"
                          "while [ \"$#\" -gt 0 ]; do [ \"$1\" = --output ] && out=\"$2\"; shift; done\n"
                          "if [ \"$SAMPLE_BYTES\" = folder ]; then mkdir -p \"$out\"; "
                          "else head -c \"$SAMPLE_BYTES\" /dev/zero >\"$out\"; fi\n");
  stdfs::permissions(fakeTools + "encoder/x264.exe", stdfs::perms::owner_all, stdfs::perm_options::add);
  struct Case {
    const char* name;
    const char* sample;  // "" the real x264; "folder", or the bytes the stand-in writes
    std::string fault;   // "" a plausible sample
  };
  const Case cases[] = {
      {"missing", "",
       "the sample resmovie.mp4 was not written (avs [error]: Script error: there is no function named "
       "\"NoSuchFilter\")"},
      {"a folder", "folder", "the sample resmovie.mp4 is a folder"},
      {"empty", "0", "the sample resmovie.mp4 is empty"},
      {"tiny", "50", "the sample resmovie.mp4 holds 50 bytes, too few for its 14 frames (at least 112)"},
      {"plausible", "5000", ""},
  };
  for (const std::string width : {"Automatic", "480"}) {
    const bool automatic = width == "Automatic";
    for (const Case& c : cases) {
      SCOPED_TRACE(width + ", " + c.name);
      stdfs::remove_all(ThisJob().workDir + "resmovie.mp4");
      DeleteFile(Folder() + "out/movie.log");
      ClearJobFailure();
      gui::ClearShownMessages();
      ThisJob().bestWidthText.clear();
      toolsDir = *c.sample ? fakeTools : realTools;
      setenv("SAMPLE_BYTES", c.sample, 1);
      gui::SetText(GadgetFilter, *c.sample ? "NONE" : "NoSuchFilter()");
      gui::SetText(GadgetOutputWidth, width);
      gui::SetState(GadgetMultipleAutoresize, automatic ? 0 : 1);

      RunAutoResize();

      if (c.fault.empty()) {
        EXPECT_EQ(RunningJobFailure(), "");
        EXPECT_TRUE(Logged("Movie Width suggested:   ")) << Log();
        const int suggested = ReadWholeNumber(ThisJob().bestWidthText);
        EXPECT_GE(suggested, 16);
        EXPECT_LE(suggested, 320);
        EXPECT_EQ(ReportBoxes(), automatic ? 0 : 1);
        continue;
      }
      EXPECT_FALSE(Logged("Movie Width suggested:")) << "no estimate from a failed sample";
      EXPECT_EQ(ReportBoxes(), 0);
      if (automatic) {
        EXPECT_EQ(RunningJobFailure(), "AutoResize: " + c.fault);
        EXPECT_TRUE(Logged("AutoResize: " + c.fault + "\r\n")) << Log();
        EXPECT_EQ(ThisJob().bestWidthText, "");
      } else {
        EXPECT_EQ(RunningJobFailure(), "");
        EXPECT_TRUE(Logged("AutoResize: " + c.fault + "; no width estimate, the width chosen (480) stays\r\n"))
            << Log();
        EXPECT_EQ(ThisJob().bestWidthText, "480");
      }
    }
  }
}

// "Auto adjust CRF": a rate-factor sample that failed tells no factor, and
// leaves the failure to AutoResize (the program goes on); its reason comes
// from x264's error output in crf.log.
TEST_F(AutoResizeTest, AFailedRateFactorSampleLeavesTheFailureToAutoResize) {
  UseProfile("Constant_Quality.xml");
  gui::SetState(GadgetUseCrfForAutoresize, 1);
  gui::SetState(GadgetAutoAdjustCrf, 1);
  gui::SetText(GadgetFilter, "NoSuchFilter()");
  const std::string fault =
      "the sample resmovie.mp4 was not written (avs [error]: Script error: there is no function named "
      "\"NoSuchFilter\")";
  for (const std::string width : {"480", "Automatic"}) {
    SCOPED_TRACE(width);
    ClearJobFailure();
    gui::SetText(GadgetOutputWidth, width);
    RunAutoResize();
    EXPECT_TRUE(Logged("Testing ABR of:          ")) << Log();
    EXPECT_FALSE(Logged("No CRF FOUND"));
    EXPECT_TRUE(ThisJob().predictedCrf.empty());
    if (width == "480") {
      EXPECT_TRUE(Logged("AutoResize: " + fault + "; no width estimate, the width chosen (480) stays\r\n")) << Log();
      EXPECT_EQ(RunningJobFailure(), "");
    } else {
      EXPECT_EQ(RunningJobFailure(), "AutoResize: " + fault);
    }
  }
}

// A zone optimiser that makes no script fails the job: no sample runs.
TEST_F(AutoResizeTest, NoSampleWhenTheZoneOptimiserMakesNoScript) {
  UseProfile("2_Pass_Balanced.xml");
  gui::SetState(GadgetUseHgavs, 1);
  // A tools tree without the optimiser.
  const std::string realTools = toolsDir;
  toolsDir = Folder() + "fake-tools/";
  RunAutoResize();
  toolsDir = realTools;
  EXPECT_NE(RunningJobFailure().find("zone optimiser: HGAVSOptimizer made no hgavsmovie.avs"), std::string::npos)
      << RunningJobFailure();
  EXPECT_FALSE(stdfs::exists(ThisJob().workDir + "resmovie.mp4"));
  EXPECT_FALSE(Logged("Starting X264 AutoResize"));
}

// Codecs whose samples cannot be encoded here stop the procedure and name
// themselves as the missing stage (the VFW codecs, offered after Ctrl+F9).
TEST_F(AutoResizeTest, OtherCodecsReportTheirSamplesAsMissing) {
  for (const char* codec : {"VFW 1Pass", "VFW 2Pass"}) {
    ThisJob().unavailableStage.clear();
    gui::AddItem(GadgetEncoder, -1, codec);
    gui::SetText(GadgetEncoder, codec);
    ASSERT_EQ(gui::GetText(GadgetEncoder), codec);
    RunAutoResize();
    EXPECT_NE(ThisJob().unavailableStage.find("AutoResize samples"), std::string::npos) << codec;
    EXPECT_FALSE(Logged("Finished Autosize procedure")) << codec;
  }
}

}  // namespace
}  // namespace tolvana
