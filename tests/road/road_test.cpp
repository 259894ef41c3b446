// The main road of a job, end to end: a generated source with black bars and
// a stereo tone, a job file written by the program's own writer with the main
// window's defaults and a typed size, and the program run on it headless with
// "start kill" from a program folder of the test's own. The movie must be an
// MKV with H.264 and AAC whose size lies in the accepted window of the
// target, cropped to its picture and resized; the log must close as a
// finished job.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "road/road_fixture.h"

namespace tolvana {
namespace {

namespace stdfs = std::filesystem;
using testing::Lines;
using testing::Probe;
using testing::ReadFile;
using testing::SettingsValue;
using testing::StreamTypes;
using testing::UnavailableStage;

// The size typed into the size field, in MB, and the accepted window around it.
constexpr int targetMb = 1;
const testing::SizeWindow window = testing::SizeWindowOf(targetMb);

class RoadTest : public ::testing::Test, protected testing::RoadFixture {
 protected:
  void SetUp() override { SetUpFolder(); }
};

TEST_F(RoadTest, DefaultJobMakesTheMovieOfTheTypedSize) {
  const std::string source = Folder() + "/movie.avi";
  testing::MakeSource(source, 1);
  const testing::RunOutput written = WriteJob(source, std::to_string(targetMb));
  ASSERT_EQ(written.exit_code, 0) << written.err;
  const std::string settings = ReadFile(JobFile());
  EXPECT_EQ(SettingsValue(settings, "Input File"), source);
  EXPECT_EQ(SettingsValue(settings, "Size"), std::to_string(targetMb));
  EXPECT_EQ(SettingsValue(settings, "Container"), "MKV");
  EXPECT_EQ(SettingsValue(settings, "Set encoding mode"), "X264");
  EXPECT_NE(SettingsValue(settings, "Audio Track 1"), "NONE") << "the source's tone is not listed as a track";
  // Without a profile the job would read whatever working copy there is.
  EXPECT_FALSE(SettingsValue(settings, "Encoding Profiles").empty()) << "the main window lists no x264 profile";

  const testing::RunOutput run = RunJob();
  ASSERT_FALSE(run.timed_out) << run.err;
  EXPECT_EQ(run.exit_code, 0) << run.err;

  const std::string log = ReadFile(Out() + "/movie.log");
  ASSERT_FALSE(log.empty()) << "no job log";
  // Every stage of the default road is there, and x264 made the movie itself:
  // the ffmpeg re-encode steps in only for a broken encode.
  EXPECT_EQ(UnavailableStage(log), "") << log;
  EXPECT_EQ(log.find("Switched to FFmpeg for Video Encoding!"), std::string::npos) << "the x264 encode failed:\n"
                                                                                   << log;

  const std::vector<std::string> lines = Lines(log);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("FINISHED JOBS"), std::string::npos) << lines.back();
  EXPECT_NE(log.find("Encoding finished:"), std::string::npos) << log;
  EXPECT_EQ(log.find("Encoding failed:"), std::string::npos) << log;

  const std::string movie = Out() + "/movie.mkv";
  ASSERT_TRUE(stdfs::exists(movie)) << log;
  // One video and one audio track: nothing else of the work folder muxed in.
  EXPECT_EQ(StreamTypes(movie), "video audio");
  EXPECT_EQ(Probe(movie, "codec_name", "v"), "h264");
  EXPECT_EQ(Probe(movie, "codec_name", "a"), "aac");
  EXPECT_EQ(Probe(movie, "channels", "a"), "2");
  const double size = static_cast<double>(stdfs::file_size(movie));
  EXPECT_GE(size, window.low) << "the movie is smaller than the accepted window";
  EXPECT_LE(size, window.high) << "the movie is larger than the accepted window";

  testing::ExpectCroppedAndResized(movie);
}

}  // namespace
}  // namespace tolvana
