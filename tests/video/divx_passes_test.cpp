// The DivX and DivX264 passes of a job on a small script: the plans of the
// profiles, the record batch files, where the pause comes, and the encoders'
// results.
#include <gtest/gtest.h>

#include <filesystem>

#include "frameserver/io/io_test_support.h"
#include "job/services/job_failure.h"
#include "job/services/job_record.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "video/divx_runner.h"
#include "video/hcenc_settings.h"
#include "video/video_globals.h"
#include "video/video_job_window.h"
#include "video/video_neighbours.h"
#include "video/wmv_runner.h"
#include "video/xvid_runner.h"

namespace tolvana {
namespace {

namespace stdfs = std::filesystem;

// Runs the pass runners on a script of 25 frames and judges them by what they leave behind: batch
// files, log lines, message boxes, the job record and the encoded file itself, which is probed.
// Work folder and shown messages persist within a test, so a test that loops over plans has to
// clear them before each run.
class DivxPassesTest : public testing::VideoJobTest {
 protected:
  void SetUp() override {
    VideoJobTest::SetUp();
    UseSmallScript(25);
    ThisJob().source.durationSeconds = 2;
    ThisJob().source.frameCountText = "25";
    ThisJob().source.fpsText = "25";
    ThisJob().videoBitrate = "800";  // as the video stage leaves it before the runner
  }
  // rfind with position 0 matches at the start alone, so a box that merely contains the text
  // elsewhere is not counted. The count covers the messages shown since they were last cleared.
  int PauseBoxes() const {
    int boxes = 0;
    for (const std::string& message : gui::ShownMessages())
      if (message.rfind("Waiting...\n", 0) == 0) ++boxes;
    return boxes;
  }
};

// The plan follows from the profile and two switches of the window. The two-pass profile gives
// three passes when the third is asked for, but a single divx1pass.bat with -bv1q when a quality
// is specified.
TEST_F(DivxPassesTest, PlansOfTheDivxProfiles) {
  // Stays on for every row, so the differing box counts come from the plans: three passes give 2
  // boxes, a lone single pass gives 1.
  gui::SetState(GadgetPauseBeforeEncoding, 1);
  const struct {
    const char* profile;
    // The states of the specify-quality and third-pass gadgets for the row.
    bool quality, third;
    // The batch files the plan must leave, one for each pass it runs.
    std::vector<const char*> records;
    std::vector<const char*> logged;
    int pauses;
  } cases[] = {
      {"1_Pass_Bitrate.xml", false, false, {"divxsingle.bat"}, {"Single Pass DivX:        -bv1 "}, 1},
      {"1_Pass_Bitrate.xml", true, false, {"divxsingle.bat"}, {"Single Pass DivX:        -bv1q "}, 1},
      {"2_Pass_Balanced.xml", false, true, {"divx1pass.bat", "divx2pass.bat", "divx3pass.bat"},
       {"Finished 1' Pass DivX:   -bvn1f ", "Finished 2' Pass DivX:   -bvnn ", "Finished 3' Pass DivX:   -bvnn "}, 2},
      {"2_Pass_Balanced.xml", true, false, {"divx1pass.bat"}, {"Finished 1' Pass DivX:   -bv1q "}, 0},
      {"Constant_Quality.xml", false, false, {"divxsinglecq.bat"}, {"Single Pass DivX (CQ mode):  -bv1q ", "Finished CQ Pass DivX"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + (c.quality ? " quality" : "") + (c.third ? " third" : ""));
    // The work folder is shared by the rows. Without this, divx3pass.bat of the three-pass row
    // would fail the absence check of the next row, and an old movie.avi could pass for a new
    // encode.
    for (const char* stale : {"movie.avi", "divxsingle.bat", "divx1pass.bat", "divx2pass.bat", "divx3pass.bat", "divxsinglecq.bat"})
      DeleteFile(ThisJob().workDir + stale);
    // PauseBoxes() counts what is in this list, so boxes of earlier rows have to go.
    gui::ClearShownMessages();
    UseCodecProfile("DivX-profiles", "divxprofile.xml", c.profile);
    // Both gadgets are set in either direction for each row, as they would otherwise keep the
    // state of the row before.
    gui::SetState(GadgetSpecifyQuality, c.quality);
    gui::SetState(GadgetThirdPass, c.third);
    // The window's test value and cqQuantizer get the same 3, so the quality rows have a usable
    // quantizer from either source. The expected log text stops before the number.
    gui::SetText(GadgetCrfTestValue, "3");
    cqQuantizer = "3";
    RunDivxPasses();
    // The recorded command is the same for every pass, from movie.avs to movie.avi; what sets a
    // pass apart is the content of movie.conf, which the command names after -l.
    for (const char* record : c.records)
      EXPECT_EQ(testing::ReadWholeFile(ThisJob().workDir + record),
                "\"" + toolsDir + "encoder/avs2avi.exe\" \"" + ThisJob().workDir + "movie.avs\" \"" +
                    ThisJob().workDir + "movie.avi\" -w -p 0 -l \"" + ThisJob().workDir + "movie.conf\"")
          << record;
    for (const char* line : c.logged) EXPECT_TRUE(Logged(line)) << line << "\n" << Log();
    if (!c.third) EXPECT_FALSE(stdfs::exists(ThisJob().workDir + "divx3pass.bat"));
    EXPECT_EQ(PauseBoxes(), c.pauses) << "the first pass of several has no pause box";
    EXPECT_EQ(ThisJob().encodedVideoFile, "movie.avi");
    // The size in the record must be that of the file on disk after the last pass.
    EXPECT_EQ(ThisJob().encodedSizeBytes, FileSize(ThisJob().workDir + "movie.avi"));
    // The tag inside the AVI shows that the DivX codec wrote it, which the file's name alone would
    // not.
    EXPECT_EQ(testing::Probe(ThisJob().workDir + "movie.avi", "codec_tag_string"), "DX50");
  }
}

// The two passes encode movie.avs to movie.264; the sample run then encodes resmovie.avs with the
// same profile and replaces the size in the job record with its own.
TEST_F(DivxPassesTest, Divx264TwoPassesAndTheSample) {
  UseCodecProfile("DivXH264-profiles", "DivXH264profile.xml", "2_Pass_Balanced.xml");
  RunDivx264Passes();
  EXPECT_TRUE(Logged("Starting  DivX264")) << Log();
  EXPECT_TRUE(Logged("Finished Two Pass DivX264")) << Log();
  EXPECT_NE(testing::ReadWholeFile(ThisJob().workDir + "divx264firstpass.bat").find("-npass 1 -i"), std::string::npos);
  EXPECT_NE(testing::ReadWholeFile(ThisJob().workDir + "divx264twopass.bat").find("-npass 2 -i"), std::string::npos);
  EXPECT_EQ(ThisJob().encodedVideoFile, "movie.264");
  EXPECT_EQ(testing::Probe(ThisJob().workDir + "movie.264", "codec_name"), "h264");
  // The probe counts the frames it reads, so 25 means that the second pass covered the whole
  // script.
  EXPECT_EQ(testing::Probe(ThisJob().workDir + "movie.264", "nb_read_frames"), "25");

  // Trim counts from 0 and includes its last frame, so the sample has 10 frames.
  testing::WriteScript(ThisJob().workDir + "resmovie.avs",
                       {"FFVideoSource(\"" + Folder() + "source.mp4\").Trim(0, 9)"});
  RunDivx264Samples();
  EXPECT_TRUE(Logged("Finished AutoResize DivX264"));
  // Compared with resmovie.264, so the size of the earlier movie.264 must no longer be in the
  // record.
  EXPECT_EQ(ThisJob().encodedSizeBytes, FileSize(ThisJob().workDir + "resmovie.264"));
  EXPECT_GT(ThisJob().encodedSizeBytes, 1000);
}

// A target that leaves the video no bitrate fails every bitrate plan before
// its encoder runs; a plan of constant quality needs no bitrate and encodes.
TEST_F(DivxPassesTest, ASizeWithoutBitrateFailsBeforeAnyEncode) {
  // The rows span five codecs with their own runners. Constant_Quality.xml is the single row that
  // must succeed, which shows that the check belongs to the bitrate plans and not to the runner as
  // a whole.
  const struct {
    const char* codec;
    const char* folder;  // of the profiles, "" for none
    const char* workingCopy;
    const char* profile;
    // Called directly, without the video stage, which is why the loop sets the bitrate and the
    // window itself.
    void (*run)();
    const char* result;  // the encoder's file in the work folder
    bool fails;
  } cases[] = {
      {"DivX", "DivX-profiles", "divxprofile.xml", "1_Pass_Bitrate.xml", RunDivxPasses, "movie.avi", true},
      {"DivX", "DivX-profiles", "divxprofile.xml", "2_Pass_Balanced.xml", RunDivxPasses, "movie.avi", true},
      {"DivX", "DivX-profiles", "divxprofile.xml", "Constant_Quality.xml", RunDivxPasses, "movie.avi", false},
      {"DivXH264", "DivXH264-profiles", "DivXH264profile.xml", "1_Pass_Balanced.xml", RunDivx264Passes, "movie.264",
       true},
      {"DivXH264", "DivXH264-profiles", "DivXH264profile.xml", "2_Pass_Balanced.xml", RunDivx264Passes, "movie.264",
       true},
      {"XviD", "XviD-profiles", "xvidprofile.xml", "1_Pass_Bitrate.xml", RunXvidPasses, "movie.avi", true},
      {"XviD", "XviD-profiles", "xvidprofile.xml", "2_Pass_Balanced.xml", RunXvidPasses, "movie.avi", true},
      {"WMV", "WMV-profiles", "wmvprofile.xml", "2_Pass_WMV9.xml", RunWmvEncode, "movie.wmv", true},
      {"HCenc", "", "", "", RunHcencEncode, "movie.m2v", true},
  };
  gui::SetText(GadgetContainer, "AVI");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.codec) + " " + c.profile);
    // DivX and XviD both write movie.avi. The constant-quality row really encodes one, and it
    // would break the "no encoder ran" check of the XviD rows after it.
    DeleteFile(ThisJob().workDir + c.result);
    // A failure stays recorded until it is cleared, so the constant-quality row would otherwise
    // report the one before it.
    ClearJobFailure();
    gui::SetText(GadgetEncoder, c.codec);
    gui::SetText(GadgetProfile, c.profile);
    // The HCenc row has an empty folder and so gets no working copy of a profile.
    if (*c.folder) UseCodecProfile(c.folder, c.workingCopy, c.profile);
    SetHcencInitialChoices();
    cqQuantizer = "4";  // the constant-quality dialog's quantizer
    // Set as the last step before the run, as the bitrate the runner finds in the record. The
    // expected failure text quotes the same -112 kbit/s.
    ThisJob().videoBitrate = "-112";
    c.run();
    EXPECT_EQ(RunningJobFailed(), c.fails) << Log();
    if (c.fails) {
      EXPECT_NE(RunningJobFailureText().find("leaves no bitrate for the video (-112 kbit/s"), std::string::npos)
          << RunningJobFailureText();
      EXPECT_FALSE(stdfs::exists(ThisJob().workDir + c.result)) << "no encoder ran";
    } else {
      EXPECT_GT(FileSize(ThisJob().workDir + c.result), 1000) << Log();
    }
  }
  // The last row fails on purpose, and its failure must not remain for whatever runs next.
  ClearJobFailure();
}

}  // namespace
}  // namespace tolvana
