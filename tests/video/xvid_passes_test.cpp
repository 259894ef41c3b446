// The XviD passes of a job on a small script: the plans of the profile, the
// batch files and their read-back, the size check of the constant quantizer
// with its bitrate pass, and "Prepare Phase Only".
#include <gtest/gtest.h>

#include <filesystem>

#include "frameserver/io/io_test_support.h"
#include "job/services/job_record.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "video/video_globals.h"
#include "video/video_job_window.h"
#include "video/video_neighbours.h"
#include "video/xvid_runner.h"

namespace tolvana {
namespace {

namespace stdfs = std::filesystem;

// Puts each test on the XviD encoder with a small script and a bitrate of 300. A test then picks
// its profile with UseXvidProfile and its container before RunXvidPasses, and reads the written
// batch files with Batch afterwards.
class XvidPassesTest : public testing::VideoJobTest {
 protected:
  void SetUp() override {
    VideoJobTest::SetUp();
    // This 25 is the frame count that the container test reads back from each encoded movie.
    UseSmallScript(25);
    ThisJob().videoBitrate = "300";
    gui::SetText(GadgetEncoder, "XviD");
  }
  void UseXvidProfile(const std::string& name) { UseCodecProfile("XviD-profiles", "xvidprofile.xml", name); }
  std::string Batch(const std::string& name) const { return testing::ReadWholeFile(ThisJob().workDir + name); }
};

TEST_F(XvidPassesTest, ContainersAndTheTwoPassPlan) {
  UseXvidProfile("2_Pass_Balanced.xml");
  const std::pair<const char*, const char*> containers[] = {
      {"MKV", "-mkv \"%movie.mkv\""}, {"MP4", "-o \"%movie.m4v\""}, {"AVI", "-avi \"%movie.avi\""}};
  for (const auto& [container, tail] : containers) {
    SCOPED_TRACE(container);
    gui::SetText(GadgetContainer, container);
    RunXvidPasses();
    std::string expected = tail;
    // The work folder goes inside the quotes: with a folder of /w/, the MKV tail becomes -mkv
    // "/w/movie.mkv".
    expected.replace(expected.find('%'), 1, ThisJob().workDir);
    const std::string second = Batch("xvidsecondpass.bat");
    // Comparing the end of the text proves that the output option is the last thing on the line.
    EXPECT_EQ(second.substr(second.size() - expected.size()), expected) << second;
    EXPECT_EQ(second.find("\r\n"), std::string::npos) << "the pass's batch file has no line end";
    EXPECT_NE(Batch("xvidfirstpass.bat").find(" -pass1 -bitrate 300 -turbo "), std::string::npos);
    EXPECT_TRUE(Logged("Starting Second Pass")) << Log();
    EXPECT_EQ(testing::Probe(ThisJob().workDir + ThisJob().encodedVideoFile, "nb_read_frames"), "25");
  }
  // "Specify Quality": the first pass is a constant-quantizer pass that writes the movie.
  gui::SetState(GadgetSpecifyQuality, 1);
  // The loop ended with AVI, so its log and movie go first; otherwise the checks below would find
  // the old log lines and the old movie.avi.
  DeleteFile(Folder() + "out/movie.log");
  DeleteFile(ThisJob().workDir + "movie.avi");
  RunXvidPasses();
  EXPECT_NE(Batch("xvidfirstpass.bat").find(" -cq "), std::string::npos);
  EXPECT_TRUE(stdfs::exists(ThisJob().workDir + "xvidsecondpass.bat"));
  EXPECT_FALSE(Logged("SECOND pass XviD:")) << Log();
  EXPECT_FALSE(Logged("Starting Second Pass"));
  EXPECT_GT(FileSize(ThisJob().workDir + "movie.avi"), 1000);
}

TEST_F(XvidPassesTest, ConstantQuantizerOutOfTheWindowIsEncodedAgainAtTheBitrate) {
  UseXvidProfile("Constant_Quality.xml");
  gui::SetText(GadgetContainer, "MKV");
  gui::SetState(GadgetAutoAdjustCrf, 1);
  // These act as limits left by an earlier quantizer run. The bitrate pass must drop them: the
  // count returns to 0, and no -imax 3.00 appears in its line.
  ThisJob().xvidIFrameCount = 5;
  ThisJob().xvidIQuantAverage = ThisJob().xvidPQuantAverage = ThisJob().xvidBQuantAverage = 3;
  ThisJob().sizeWindowLow = 1;
  ThisJob().sizeWindowHigh = 10;  // no movie is that small
  RunXvidPasses();
  EXPECT_TRUE(Logged("CQ encoding XviD:        ")) << Log();
  EXPECT_TRUE(Logged("Accepted values are between 1 and 10 bytes (movie+audio)"));
  EXPECT_TRUE(Logged("Switching to ABR mode"));
  EXPECT_TRUE(stdfs::exists(ThisJob().workDir + "movie_cq.mkv")) << "the quantizer's movie is set aside";
  EXPECT_GT(FileSize(ThisJob().workDir + "movie.mkv"), 1000);
  EXPECT_EQ(ThisJob().xvidIFrameCount, 0) << "the bitrate pass takes the profile's limits";
  const std::string abr = Batch("xvidcmdq_ABR.bat");
  // The inner find reaches the program's closing quote and the outer one the next space, so the
  // cut holds the whole quoted path even when the tools folder has spaces in it.
  EXPECT_EQ(abr.substr(0, abr.find(' ', abr.find(".exe\""))), "\"" + toolsDir + "encoder/xvid_encraw.exe\"");
  EXPECT_NE(abr.find(".exe\"  -bitrate 300 "), std::string::npos) << abr;
  EXPECT_EQ(abr.substr(abr.size() - 2), "\r\n");
  EXPECT_EQ(abr.find("-imax 3.00"), std::string::npos);

  // Within the window (its ends included) nothing more runs.
  DeleteFile(Folder() + "out/movie.log");
  // The upper end of 1,000,000,000 bytes is far above a 25-frame movie, so this second run has to
  // accept the quantizer's result.
  ThisJob().sizeWindowLow = 0;
  ThisJob().sizeWindowHigh = 1e9f;
  RunXvidPasses();
  EXPECT_FALSE(Logged("Switching to ABR mode")) << Log();
}

TEST_F(XvidPassesTest, PreparePhaseOnlyWritesAndLogsTheLine) {
  UseXvidProfile("1_Pass_Bitrate.xml");
  gui::SetText(GadgetContainer, "MKV");
  gui::SetState(GadgetPrepareOnly, 1);
  RunXvidPasses();
  EXPECT_TRUE(Logged("Single Pass Encoding XviD: \"" + toolsDir + "encoder/xvid_encraw.exe\" -single -bitrate 300 "))
      << Log();
  EXPECT_TRUE(stdfs::exists(ThisJob().workDir + "xvidsingle.bat"));
  // No movie means the encoder did not run, although its batch file was written and its line
  // logged.
  EXPECT_FALSE(stdfs::exists(ThisJob().workDir + "movie.mkv"));
}

}  // namespace
}  // namespace tolvana
