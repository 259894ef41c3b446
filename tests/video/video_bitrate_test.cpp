// The video bitrate of each caller, the accepted size window and the
// quality spin conversions, with single-precision rounding.
#include "video/video_bitrate.h"

#include <gtest/gtest.h>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/services/job_failure.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "platform/gui/gui.h"
#include "video/video_globals.h"
#include "video/video_neighbours.h"
#include "video/video_test_window.h"

namespace tolvana {
namespace {

// The typed bitrate of 1500.7 counts only once GadgetSpecifyBitrate is ticked; its decimals show
// which variants keep them. The 128 kbit/s of audio matter to the variants that work with the
// typed audio rate instead of the measured track sizes.
class VideoBitrateTest : public testing::VideoTest {
 protected:
  // The base class creates the window and its controls, so it has to run before the texts are set.
  void SetUp() override {
    VideoTest::SetUp();
    gui::SetText(GadgetEncoder, "X264");
    gui::SetText(GadgetContainer, "AVI");
    gui::SetText(GadgetAudioBitrateValue1, "128");
    gui::SetText(GadgetBitrate, "1500.7");
    ThisJob().source.fpsText = "25";
  }
  // 700 MB less two audio tracks and a subtitle of 1 MB, 100000 frames in 4000 seconds.
  void FullMovie() {
    ThisJob().size.targetSizeBytes = 734003200.0f;
    ThisJob().audio1SizeBytes = 10000000.0f;
    ThisJob().audio2SizeBytes = 5000000.0f;
    ThisJob().subtitleSizeBytes = 1000000;
    ThisJob().source.frameCountText = "100000";
    ThisJob().source.durationSeconds = 4000;
  }
};

TEST_F(VideoBitrateTest, WorkedBaseRateSetsAsideTheContainersCostAFrame) {
  const struct {
    const char* container;
    const char* rate;
  } cases[] = {
      // (734,003,200 - 10,000,000 - 24 x 100,000) x 0.999 / 4,000 x 8 / 1000 = 1441.76
      {"AVI", "1442"},
      {"MP4", "1442"},
      // (734,003,200 - 10,000,000 - 15 x 100,000) x 0.999 / 4,000 x 8 / 1000 = 1443.56
      {"MKV", "1444"},
  };
  // The cost a frame is the only difference between the rows: 9 bytes less for each of 100,000
  // frames frees 900,000 bytes in MKV, which is 1.8 kbit/s over 4,000 seconds.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.container);
    gui::SetText(GadgetContainer, c.container);
    ThisJob().size.targetSizeBytes = 734003200.0f;
    ThisJob().audio1SizeBytes = 10000000.0f;
    ThisJob().source.frameCountText = "100000";
    ThisJob().source.durationSeconds = 4000;
    ComputeVideoBitrate(BitrateVariant::VideoStage);
    EXPECT_EQ(ThisJob().videoBitrate, c.rate);
    EXPECT_EQ(Log(), "") << "no trim, nothing logged";
  }
}

// The logged number is the trimmed rate less the untrimmed one, so it is positive when the trim
// leaves more bitrate for each second. 40,000 frames last 1,600 seconds only because the fixture
// sets 25 fps.
TEST_F(VideoBitrateTest, TrimLogsTheTruncatedRateAndKeepsTheRoundedOne) {
  ThisJob().size.targetSizeBytes = 734003200.0f;
  ThisJob().audio1SizeBytes = 10000000.0f;
  ThisJob().source.frameCountText = "100000";
  ThisJob().source.durationSeconds = 4000;
  trimEndFrame = "40000";  // 1600 seconds: 3447.63 kbit/s
  ComputeVideoBitrate(BitrateVariant::VideoStage);
  EXPECT_EQ(ThisJob().videoBitrate, "3448");
  EXPECT_TRUE(Logged("Bitrate Reduction due to Trim:    2005\r\n")) << Log();  // 3447 - 1442
}

TEST_F(VideoBitrateTest, ASizeThatLeavesTheVideoNoBitrateFailsTheJob) {
  const struct {
    const char* what;
    float target;
    int specify;
    bool fails;
  } cases[] = {
      // 2 MB for 150 s in M2TS with 1.3 MB of audio: the packets and tables take the rest.
      {"no room left", 2097152.0f, 0, true},
      {"no room left, but a typed bitrate", 2097152.0f, 1, false},
      {"room left", 5242880.0f, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A failure stays with the running job until it is cleared; the one from the first row would
    // make the later rows, which expect none, fail.
    ClearJobFailure();
    gui::SetText(GadgetContainer, "M2TS");
    gui::SetState(GadgetSpecifyBitrate, c.specify);
    ThisJob().size.targetSizeBytes = c.target;
    // The audio leaves 778,980 of the 2,097,152 bytes. The 3,750 frames at 24 bytes take 90,000
    // and the 151 seconds at 6,500 bytes take 981,500, so the rate falls below zero. Of 5,242,880
    // bytes the audio leaves 3,924,708, which is enough for both.
    ThisJob().audio1SizeBytes = 1318172.0f;
    ThisJob().audio2SizeBytes = 0;
    ThisJob().subtitleSizeBytes = 0;
    ThisJob().source.frameCountText = "3750";
    ThisJob().source.durationSeconds = 151;
    ComputeVideoBitrate(BitrateVariant::VideoStage);
    EXPECT_EQ(FailWhenTheSizeLeavesNoBitrate(), c.fails) << ThisJob().videoBitrate;
    if (c.fails) {
      EXPECT_EQ(RunningJobFailureText(),
                "Job FAILED: video bitrate: the target size of 2097152 bytes leaves no bitrate for the video (" +
                    ThisJob().videoBitrate + " kbit/s after the audio and the container's share)");
    } else {
      EXPECT_FALSE(RunningJobFailed());
    }
  }
  ClearJobFailure();
}

// The same code means different things to different builders: 103 passes for X264 and fails for
// Xvid, 999 fails for Divx and passes for Divx264. The builder and the code therefore have to be
// judged together.
TEST_F(VideoBitrateTest, APassFailsOnASizeWithoutBitrateOnlyWhenItAimsAtTheBitrate) {
  const struct {
    ModeCodeBuilder builder;
    const char* code;
    bool fails;
  } cases[] = {
      {ModeCodeBuilder::X264, "1000", true},   {ModeCodeBuilder::X264, "999", true},
      {ModeCodeBuilder::X264, "104", false},   {ModeCodeBuilder::X264, "103", false},
      {ModeCodeBuilder::Xvid, "103", true},    {ModeCodeBuilder::Xvid, "1000", true},
      {ModeCodeBuilder::Xvid, "997", false},   {ModeCodeBuilder::Xvid, "995", false},
      {ModeCodeBuilder::Divx, "999", true},    {ModeCodeBuilder::Divx, "998", false},
      {ModeCodeBuilder::Divx264, "3", true},   {ModeCodeBuilder::Divx264, "999", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ClearJobFailure();
    // The rate is put in directly and is the same for each row, so only the builder and the code
    // decide the outcome.
    ThisJob().videoBitrate = "-112";
    EXPECT_EQ(FailWhenThePassLeavesNoBitrate(c.builder, c.code), c.fails);
    EXPECT_EQ(RunningJobFailed(), c.fails);
  }
  // The rate an ffmpeg format hands its video: the total less the sound.
  ClearJobFailure();
  ThisJob().size.targetSizeBytes = 102400.0f;
  // This overload takes the rate as a number instead of reading it from the job. The message shows
  // it rounded to a whole number, -61.5 as -62.
  EXPECT_TRUE(FailWhenTheSizeLeavesNoBitrate(-61.5));
  EXPECT_EQ(RunningJobFailureText(),
            "Job FAILED: video bitrate: the target size of 102400 bytes leaves no bitrate for the video (-62 kbit/s "
            "after the audio and the container's share)");
  ClearJobFailure();
  EXPECT_FALSE(FailWhenTheSizeLeavesNoBitrate(1.0));
}

// The rates are compared as text because the format differs too: DivxBuilder gives bit/s, and a
// typed 1500.7 comes out as 1500.7, 1500 or 1500000. EveryVariant goes through the columns in this
// order, changing the controls step by step. The 1628 of FfmpegWmv78 is 1500 plus the 128 of the
// audio; the 1339 of FfmpegSnow is its 1466.5 without any deduction, less 128.
struct VariantCase {
  const char* name;
  BitrateVariant variant;
  const char* plain;      // the whole movie
  const char* mkv;        // the whole movie, container MKV (15 bytes a frame)
  const char* trimmed;    // trimmed at frame 50000 (2000 seconds)
  const char* m2tsTrim;   // trimmed, container M2TS
  const char* specified;  // trimmed, M2TS, and "Specify Bitrate" with "1500.7", audio "128"
  const char* wmv;        // codec WMV, whole movie
};

// Values computed independently with single-precision rounding of each result,
// for an AVI (24 bytes a frame) unless M2TS.
// M2TS, with the packet share r = 192 / 184: (734,003,200 - 15,000,000 - 500,000
// - (r - 1) x 15,000,000 - 24 x 100,000 - 6,500 x 4,000) / 4,000 x 8 / 1000 / r
// = 1321.45.
const VariantCase variantCases[] = {
    {"VideoStage", BitrateVariant::VideoStage, "1431", "1433", "2737", "1321", "1500.7", "1461"},
    {"AutoResize", BitrateVariant::AutoResize, "1431", "1433", "2737", "2737", "1500.7", "1461"},
    {"XvidQuantizerSearch", BitrateVariant::XvidQuantizerSearch, "1436", "1436", "2737", "2737", "2737", "1436"},
    {"DivxBuilder", BitrateVariant::DivxBuilder, "1431000", "1433000", "2737000", "2737000", "1500000", "1431000"},
    {"Divx264Builder", BitrateVariant::Divx264Builder, "1431", "1433", "2737", "2737", "1500.7", "1431"},
    {"FfmpegFallback", BitrateVariant::FfmpegFallback, "1431", "1433", "1431", "1431", "1500.7", "1431"},
    {"FfmpegFormatCommon", BitrateVariant::FfmpegFormatCommon, "1436", "1436", "1436", "1436", "1500", "1436"},
    {"FfmpegWmv78", BitrateVariant::FfmpegWmv78, "1467", "1467", "1467", "1467", "1628", "1467"},
    {"FfmpegMpeg4Family", BitrateVariant::FfmpegMpeg4Family, "1467", "1467", "1467", "1467", "1500.7", "1467"},
    {"FfmpegSnow", BitrateVariant::FfmpegSnow, "1339", "1339", "1339", "1339", "1339", "1339"},
};

TEST_F(VideoBitrateTest, EveryVariant) {
  for (const VariantCase& c : variantCases) {
    SCOPED_TRACE(c.name);
    // The WMV step at the end of a round can set the audio sizes to zero, so the sizes are filled
    // in again for each variant.
    FullMovie();
    trimEndFrame = "";
    gui::SetText(GadgetContainer, "AVI");
    ComputeVideoBitrate(c.variant);
    EXPECT_EQ(ThisJob().videoBitrate, c.plain);

    gui::SetText(GadgetContainer, "MKV");
    ComputeVideoBitrate(c.variant);
    EXPECT_EQ(ThisJob().videoBitrate, c.mkv);
    // The trimmed column is meant for 24 bytes a frame, so the container goes back to AVI first.
    gui::SetText(GadgetContainer, "AVI");

    trimEndFrame = "50000";
    ComputeVideoBitrate(c.variant);
    EXPECT_EQ(ThisJob().videoBitrate, c.trimmed);

    // Only VideoStage has a rate of its own for M2TS. It reckons with the full 100,000 frames and
    // 4,000 seconds even though the trim is set, hence 1321 beside 2737.
    gui::SetText(GadgetContainer, "M2TS");
    ComputeVideoBitrate(c.variant);
    EXPECT_EQ(ThisJob().videoBitrate, c.m2tsTrim);

    gui::SetState(GadgetSpecifyBitrate, 1);
    ComputeVideoBitrate(c.variant);
    EXPECT_EQ(ThisJob().videoBitrate, c.specified);
    // A ticked box would put the typed rate in place of the computed one in the WMV step.
    gui::SetState(GadgetSpecifyBitrate, 0);

    trimEndFrame = "";
    gui::SetText(GadgetContainer, "AVI");
    // VideoStage and AutoResize drop the audio for WMV but keep the subtitle and frame costs:
    // (734,003,200 - 500,000 - 2,400,000) x 0.999 / 4,000 x 8 / 1000 = 1460.7. The other variants
    // give the same rate as for the whole movie in AVI.
    gui::SetText(GadgetEncoder, "WMV");
    ComputeVideoBitrate(c.variant);
    EXPECT_EQ(ThisJob().videoBitrate, c.wmv);
    gui::SetText(GadgetEncoder, "X264");
  }
}

// The WMV calculation overwrites the audio sizes in the job record itself. A later calculation for
// X264 then gives 1461 instead of the 1431 it would give with the audio.
TEST_F(VideoBitrateTest, WmvAudioSizesStayZero) {
  FullMovie();
  gui::SetText(GadgetEncoder, "WMV");
  ComputeVideoBitrate(BitrateVariant::VideoStage);
  EXPECT_EQ(ThisJob().audio1SizeBytes, 0.0f);
  EXPECT_EQ(ThisJob().audio2SizeBytes, 0.0f);
  gui::SetText(GadgetEncoder, "X264");
  ComputeVideoBitrate(BitrateVariant::VideoStage);
  EXPECT_EQ(ThisJob().videoBitrate, "1461") << "the zeroes stay for the rest of the job";
}

// A negative rate is kept and not raised to zero: (10,000,000 - 20,000,000 - 24 x 100) x 0.999 /
// 100 x 8 / 1000 = -799.4.
TEST_F(VideoBitrateTest, AudioLargerThanTheTargetGivesANegativeRate) {
  ThisJob().size.targetSizeBytes = 10000000.0f;
  ThisJob().audio1SizeBytes = 20000000.0f;
  ThisJob().source.frameCountText = "100";
  ThisJob().source.durationSeconds = 100;
  ComputeVideoBitrate(BitrateVariant::VideoStage);
  EXPECT_EQ(ThisJob().videoBitrate, "-799");
}

// Both a duration of zero and a trim at frame 0 leave no seconds to divide by, and either gives
// "0". The untrimmed rate is 734,003,200 x 0.999 / 100 x 8 / 1000 = 58,661.5, so the log shows 0 -
// 58,662. The frame count is empty here and takes nothing off.
TEST_F(VideoBitrateTest, NoDurationGivesZeroNotGarbage) {
  ThisJob().size.targetSizeBytes = 734003200.0f;
  ThisJob().source.durationSeconds = 0;
  ComputeVideoBitrate(BitrateVariant::VideoStage);
  EXPECT_EQ(ThisJob().videoBitrate, "0");
  ThisJob().source.durationSeconds = 100;
  trimEndFrame = "0";
  ComputeVideoBitrate(BitrateVariant::VideoStage);
  EXPECT_EQ(ThisJob().videoBitrate, "0");
  EXPECT_TRUE(Logged("Bitrate Reduction due to Trim:    -58662\r\n")) << Log();
}

// The first window uses the 5 and 1 percent that VideoTest::SetUp enters: 0.95 and 1.01 times the
// target. An empty percentage counts as zero, which puts the upper limit at the target itself.
TEST_F(VideoBitrateTest, SizeWindow) {
  ThisJob().size.targetSizeBytes = 734003200.0f;
  SetSizeWindow();
  EXPECT_EQ(ThisJob().sizeWindowLow, 697303040.0f);
  EXPECT_EQ(ThisJob().sizeWindowHigh, 741343232.0f);
  gui::SetText(GadgetUndersizePercent, "10");
  gui::SetText(GadgetOversizePercent, "");
  SetSizeWindow();
  EXPECT_EQ(ThisJob().sizeWindowLow, 660602880.0f);
  EXPECT_EQ(ThisJob().sizeWindowHigh, 734003200.0f);
}

// The rate factor is 40 less a quarter of the quality: 40 - 75 / 4 = 21.25. The quantizer also
// falls as the quality rises, but not evenly: by 1.46 from 50 to 75 and by 1.25 from 75 to 100.
// Both come back as text with two decimals.
TEST_F(VideoBitrateTest, QualitySpinConversions) {
  const struct {
    int quality;
    const char* rateFactor;
    const char* quantizer;
  } cases[] = {{75, "21.25", "2.67"}, {100, "15.00", "1.42"}, {1, "39.75", "8.39"}, {50, "27.50", "4.13"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quality);
    EXPECT_EQ(X264RateFactorFromQuality(c.quality), c.rateFactor);
    EXPECT_EQ(XvidQuantizerFromQuality(c.quality), c.quantizer);
  }
}

}  // namespace
}  // namespace tolvana
