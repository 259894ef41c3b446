// Whole jobs with what the window's dialogs and checks give them, run by the
// program headless with "start kill": the script check of "Allow AVS check"
// on a script the frameserver rejects (told before any encode, then the
// movie made by ffmpeg's encoding of the codec), and on one it opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "road/road_fixture.h"

namespace tolvana {
namespace {

namespace stdfs = std::filesystem;
using testing::ReadFile;

class DialogsRoadTest : public ::testing::Test, protected testing::RoadFixture {
 protected:
  void SetUp() override { SetUpFolder(); }
};

TEST_F(DialogsRoadTest, ARejectedScriptIsToldAndTheMovieIsMadeByFfmpeg) {
  const std::string source = Folder() + "/clip.mkv";
  testing::MakeSource(source, 1);
  const testing::RunOutput written =
      WriteJob(source, "1",
               {"Width=480", "Allow AVS check=1", "Use Last line AVS Script=1", "Last Line AVS Script=NoSuchFilter()"});
  ASSERT_EQ(written.exit_code, 0) << written.err;
  const testing::RunOutput run = RunJob();
  // Nobody answers a job without a window: the question takes No, the job goes on.
  EXPECT_NE(run.err.find("Avisynth failure!"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("NoSuchFilter"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("AviSynth Script Error!!! Please report back. Quit?"), std::string::npos) << run.err;
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string log = ReadFile(Out() + "/clip.log");
  const std::size_t checking = log.find("Checking script...movie.avs");
  const std::size_t error = log.find("!!!!ERROR!!!! - Script error: there is no function named \"NoSuchFilter\"");
  const std::size_t encode = log.find("-vcodec libx264");  // the encode's line, logged after it ran
  ASSERT_NE(checking, std::string::npos) << log;
  ASSERT_NE(error, std::string::npos) << log;
  EXPECT_LT(checking, error);
  EXPECT_NE(log.find("Checked script..." + Out() + "/temp/movie.avs", error), std::string::npos) << log;
  EXPECT_NE(log.find("!!!!ERROR!!!!\r\n", error), std::string::npos) << log;
  EXPECT_NE(log.find("The video is encoded by ffmpeg as \"h264 Fast\""), std::string::npos) << log;
  EXPECT_EQ(log.find("x264.exe"), std::string::npos) << "no x264 encode after the check\n" << log;
  EXPECT_EQ(log.find("Job FAILED"), std::string::npos) << log;
  EXPECT_NE(log.find("Encoding finished:"), std::string::npos) << log;
  ASSERT_NE(encode, std::string::npos) << log;
  EXPECT_LT(error, encode);
  const std::string movie = Out() + "/clip.mp4";
  ASSERT_TRUE(stdfs::exists(movie)) << log;
  // "h264 Fast" encodes the picture alone (-an).
  EXPECT_EQ(testing::StreamTypes(movie).rfind("video", 0), 0u) << log;
  EXPECT_EQ(testing::VideoEntry(movie, "codec_name"), "h264");
}

}  // namespace
}  // namespace tolvana
