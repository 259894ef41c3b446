#include "road/choices_road.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "road/muxed_times.h"

namespace tolvana::testing {

namespace stdfs = std::filesystem;

TEST_P(ChoicesRoadTest, MakesTheMovieOfTheChoices) {
  const ChoicesRoadCase& c = GetParam();
  const std::string source = Folder() + "/" + c.source;
  testing::MakeSource(source, c.tracks);
  const testing::RunOutput written = WriteJob(source, c.size, c.choices);
  ASSERT_EQ(written.exit_code, 0) << written.err;

  const testing::RunOutput run = RunJob();
  ASSERT_FALSE(run.timed_out) << run.err;
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string log = ReadFile(Out() + "/" + stdfs::path(c.source).stem().string() + ".log");
  ASSERT_FALSE(log.empty()) << "no job log";
  const std::vector<std::string> lines = testing::Lines(log);
  EXPECT_NE(lines.back().find("FINISHED JOBS"), std::string::npos) << lines.back();
  EXPECT_EQ(log.find("Job FAILED"), std::string::npos) << log;
  EXPECT_NE(log.find("Encoding finished:"), std::string::npos) << log;
  // x264 made the movie itself: the ffmpeg re-encode steps in only for a broken encode.
  EXPECT_EQ(log.find("Switched to FFmpeg for Video Encoding!"), std::string::npos) << log;

  const std::string movie = Out() + "/" + c.movie;
  ASSERT_TRUE(stdfs::exists(movie)) << log;
  std::string types = "video";
  for (std::size_t i = 0; i < testing::Words(c.audio).size(); ++i) types += " audio";
  EXPECT_EQ(testing::StreamTypes(movie), types) << "one video track and the audio tracks, nothing else";
  EXPECT_EQ(testing::VideoEntry(movie, "codec_name"), "h264");
  EXPECT_EQ(testing::AudioCodecs(movie), c.audio);
  // The chosen track: the source's two tracks differ in their rates.
  if (*c.audioRates) {
    EXPECT_EQ(testing::AudioEntry(movie, "sample_rate"), c.audioRates);
  }
  EXPECT_NEAR(testing::DurationSeconds(movie), 9.96, 0.3);
  // "Same as Source" is the source's size in whole MB.
  const double targetMb =
      c.targetMb < 0 ? std::round(static_cast<double>(stdfs::file_size(source)) / 1024 / 1024) : c.targetMb;
  if (targetMb > 0) {
    // The job's window (5 % under, 1 % over) is its verdict's: a movie
    // beyond it finishes and tells its size. x264's two passes keep to their
    // bitrate within a few per cent on 10 s, and where within them depends on
    // its thread count: that, not the window, is what the encoder promises.
    const testing::SizeWindow window = testing::SizeWindowOf(targetMb, c.overPercent);
    const testing::SizeWindow promise = testing::SizeWindowOf(targetMb, std::max(3.0, c.overPercent));
    const double size = static_cast<double>(stdfs::file_size(movie));
    EXPECT_GE(size, promise.low) << "the movie is smaller than its encoder's tolerance";
    EXPECT_LE(size, promise.high) << "the movie is larger than its encoder's tolerance";
    if (size < window.low || size > window.high)
      EXPECT_NE(log.find("Movie size: "), std::string::npos) << "a movie off its window tells its size\n" << log;
  }
  // MP4 and M2TS play right: x264's B-frames in their order, the sound with the picture.
  const std::string container = stdfs::path(movie).extension().string();
  if (container == ".mp4" || container == ".m2ts")
    testing::ExpectMuxedTimes(movie, static_cast<int>(testing::Words(c.audio).size()));
  if (c.width > 0) {
    EXPECT_EQ(testing::VideoEntry(movie, "width"), std::to_string(c.width));
    EXPECT_EQ(testing::VideoEntry(movie, "height"), std::to_string(c.height));
  } else {
    testing::ExpectCroppedAndResized(movie);
  }
}

}  // namespace tolvana::testing
