// The XviD side of AutoResize: the readers of the quantizer search's
// statistics, and real xvid_encraw samples of a simple and a complex
// generated movie through the whole procedure (sample plans, the quantizer
// search, the width suggestion, the matrix choice).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "frameserver/io/io_test_support.h"
#include "job/services/job_failure.h"
#include "job/services/job_record.h"
#include "platform/files/files.h"
#include "platform/ini/settings_values.h"
#include "video/autoresize.h"
#include "video/video_globals.h"
#include "video/video_job_window.h"
#include "video/video_neighbours.h"
#include "video/xvid_samples.h"

namespace tolvana {
namespace {

// ---- the statistics ----

TEST(XvidQuantSearchTest, QuantizerOfAStatsLine) {
  const std::pair<std::string, int> cases[] = {
      {"frame       0, I, size     10244, quant=         8", 8},
      {"frame      12, B, size      1336, quant=        13", 13},
      {"a, B, c, quant=7", 7},  // characters 8 on of the field
      {"a, B, c", 0},           // no fourth field
      {"a, B, c, q", 0},        // too short a field
  };
  for (const auto& [line, quantizer] : cases) EXPECT_EQ(QuantizerOfStatsLine(line), quantizer) << line;
}

TEST(XvidQuantSearchTest, AveragesAndTheQuantizerMadeOfThem) {
  auto line = [](char type, int q) {
    return std::string("frame 1, ") + type + ", size 100, quant=" + std::string(9, ' ') + std::to_string(q);
  };
  const struct {
    std::vector<std::string> lines;
    int counts[3];
    std::string quantizer;
  } cases[] = {
      {{line('I', 2), line('P', 3), line('B', 6), line('B', 6)}, {1, 1, 2}, "5.10"},  // (6 - 1) / 0.98
      {{line('I', 2), line('P', 2), line('B', 2), line('B', 3)}, {1, 1, 2}, "2"},     // 1.53 is raised to 2
      {{line('I', 4), line('P', 5), line('P', 7)}, {1, 2, 0}, "5.10"},                // no B-frames: the P average
      {{}, {0, 0, 0}, ""},                                                            // a failed sample
  };
  for (const auto& c : cases) {
    const XvidQuantAverages a = AverageXvidQuantizers(c.lines);
    for (int t = 0; t < 3; ++t) EXPECT_EQ(a.counts[t], c.counts[t]) << t;
    if (c.counts[2] == 0) EXPECT_TRUE(std::isnan(a.averages[2]));
    EXPECT_EQ(XvidQuantizerFromAverages(a), c.quantizer);
  }
}

// ---- samples of generated movies ----

class XvidAutoResizeTest : public testing::VideoJobTest {
 protected:
  void SetUp() override {
    VideoJobTest::SetUp();
    gui::SetText(GadgetResizer, "SimpleResize (neutral soft)");
    gui::SetText(GadgetEncoder, "XviD");
    gui::SetText(GadgetMatrix, "NONE");
    ThisJob().xvidIFrameCount = 0;
    ThisJob().xvidTestQuantizer.clear();
  }
  void UseXvidProfile(const std::string& name) { UseCodecProfile("XviD-profiles", "xvidprofile.xml", name); }
  // AutoResize of a source with `frames` frames and the profile, with the
  // constant-quantizer sample at 2.5, or the quantizer search.
  void RunOn(const std::string& name, int frames, bool noise, const std::string& profile, bool search) {
    UseLetterboxedSource(name, 320, 160, 240, frames, noise);
    ThisJob().source.durationSeconds = frames / 25 + 1;
    UseXvidProfile(profile);
    gui::SetState(GadgetUseCrfForAutoresize, 1);
    gui::SetState(GadgetAutoAdjustCrf, search ? 1 : 0);
    gui::SetText(GadgetCrfTestValue, "2.5");
    RunAutoResize();
    EXPECT_TRUE(ThisJob().unavailableStage.empty()) << ThisJob().unavailableStage;
  }
  // The quantizer search of a constant-quality profile on a source of 40 s
  // (a sample long enough for the bitrate to be met); the quantizer found.
  float SearchedQuantizer(const std::string& name, bool noise) {
    RunOn(name, 1000, noise, "Constant_Quality.xml", true);
    EXPECT_TRUE(Logged("Testing ABR of:          ")) << Log();
    EXPECT_NE(testing::ReadWholeFile(ThisJob().workDir + "xvid_" + ThisJob().videoBitrate + "_autoresize.bat")
                  .find("-stats xvid.stats"),
              std::string::npos);
    EXPECT_GT(ThisJob().xvidIFrameCount, 0);
    const float quantizer = ReadDecimalNumber(ThisJob().xvidTestQuantizer);
    EXPECT_GE(quantizer, 2.0f) << ThisJob().xvidTestQuantizer;
    EXPECT_LE(quantizer, 31.0f) << ThisJob().xvidTestQuantizer;
    EXPECT_EQ(gui::GetText(GadgetCrfTestValue), ThisJob().xvidTestQuantizer);
    EXPECT_EQ(ThisJob().encodedSizeBytes, FileSize(ThisJob().workDir + "resmovie.mkv"))
        << "the search's sample is the one measured";
    ExpectWidthWithinTheSource();
    return quantizer;
  }
  // The width suggested from the constant-quantizer sample of a two-pass profile.
  int SampledWidth(const std::string& name, bool noise) {
    RunOn(name, 250, noise, "2_Pass_Balanced.xml", false);
    EXPECT_NE(testing::ReadWholeFile(ThisJob().workDir + "xvidsingle.bat").find("-cq 2.5 "), std::string::npos);
    return ExpectWidthWithinTheSource();
  }
  int ExpectWidthWithinTheSource() {
    const int width = ReadWholeNumber(ThisJob().bestWidthText);
    EXPECT_EQ(width % 16, 0) << ThisJob().bestWidthText;
    EXPECT_GE(width, 16);
    EXPECT_LE(width, 320);
    return width;
  }
};

TEST_F(XvidAutoResizeTest, ComplexPictureGetsANarrowerWidthAndAHigherQuantizer) {
  EXPECT_LT(SampledWidth("complex.mkv", true), SampledWidth("simple.mkv", false));
  const float simple = SearchedQuantizer("simple.mkv", false);
  EXPECT_GT(SearchedQuantizer("complex.mkv", true), simple);
}

TEST_F(XvidAutoResizeTest, SamplePlansAndTheirContainers) {
  UseLetterboxedSource("source.mkv", 320, 160, 240, 250, true);
  ThisJob().source.durationSeconds = 11;
  const struct {
    const char* profile;
    const char* container;
    int cqSamples;
    const char* sample;
    const char* batch;
    const char* part;
  } cases[] = {
      {"1_Pass_Bitrate.xml", "MKV", 0, "resmovie.mkv", "xvidsingle.bat", "-single -bitrate "},
      {"2_Pass_Balanced.xml", "MP4", 0, "resmovie.m4v", "xvidsecondpass.bat", "-pass2 -bitrate "},
      {"2_Pass_Balanced.xml", "AVI", 1, "resmovie.avi", "xvidsingle.bat", "-cq 3 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + " " + c.container);
    UseXvidProfile(c.profile);
    gui::SetText(GadgetContainer, c.container);
    gui::SetState(GadgetUseCrfForAutoresize, c.cqSamples);
    gui::SetText(GadgetCrfTestValue, "3");
    RunAutoResize();
    EXPECT_TRUE(ThisJob().unavailableStage.empty()) << ThisJob().unavailableStage;
    EXPECT_NE(testing::ReadWholeFile(ThisJob().workDir + c.batch).find(c.part), std::string::npos)
        << testing::ReadWholeFile(ThisJob().workDir + c.batch);
    EXPECT_EQ(ThisJob().encodedVideoFile, c.sample);
    EXPECT_GT(ThisJob().encodedSizeBytes, 1000);
    EXPECT_EQ(ThisJob().encodedSizeBytes, FileSize(ThisJob().workDir + c.sample));
    EXPECT_EQ(testing::Probe(ThisJob().workDir + c.sample, "codec_name"), "mpeg4");
  }
}

// Room to spare at the full width with the matrix "AUTO": a matrix of the
// band is chosen and the sample encoded again with it.
TEST_F(XvidAutoResizeTest, MatrixChoiceAboveTheFullWidth) {
  UseLetterboxedSource("source.mkv", 320, 160, 240, 250, false);
  ThisJob().source.durationSeconds = 11;
  ThisJob().size.totalSizeMbText = "8";
  ThisJob().size.targetSizeBytes = 8 * 1024.0f * 1024.0f;
  UseXvidProfile("2_Pass_Balanced.xml");
  gui::SetState(GadgetUseCrfForAutoresize, 1);
  gui::SetText(GadgetCrfTestValue, "2.5");
  gui::ClearItems(GadgetMatrix);
  for (const char* item :
       {"NONE", "AUTO", "ExtraHighRate.xcm", "HVS.xcm", "HighRate.xcm", "MPEG.xcm", "Studio.xcm", "UltraHighRate.xcm"})
    gui::AddItem(GadgetMatrix, -1, item);
  gui::SetText(GadgetMatrix, "AUTO");
  RunAutoResize();
  EXPECT_TRUE(ThisJob().unavailableStage.empty()) << ThisJob().unavailableStage;
  const std::string matrix = gui::GetText(GadgetMatrix);
  EXPECT_NE(matrix, "AUTO");
  EXPECT_NE(matrix.find(".xcm"), std::string::npos) << matrix;
  EXPECT_NE(testing::ReadWholeFile(ThisJob().workDir + "xvidsingle.bat")
                .find("-qmatrix \"" + appDir + "profiles/XviD-profiles/matrix/" + matrix + "\""),
            std::string::npos);
  EXPECT_EQ(ThisJob().bestWidthText, "304") << "the full width, bounded below the source's";
}

}  // namespace
}  // namespace tolvana
