#include "road/side_roads.h"

#include <cmath>
#include <filesystem>

namespace tolvana::testing {
namespace {

namespace stdfs = std::filesystem;

constexpr double sourceSeconds = 15;

}  // namespace

TEST_P(SideRoadTest, EndsWithTheMovieOfTheChosenStreams) {
  const SideRoadCase& c = GetParam();
  stdfs::create_directory(Folder() + "/sources");
  const std::string source = Folder() + "/sources/" + c.source;
  MakeGrainySource(source, sourceSeconds, c.kind != Source::ToneAlone, c.kind != Source::PictureAlone);
  const std::string sourceBytes = ReadFile(source);
  const testing::RunOutput written = WriteJob(source, "2", c.choices);
  ASSERT_EQ(written.exit_code, 0) << written.err;

  const std::string log = RunFinishingJob(stdfs::path(c.source).stem().string());
  EXPECT_EQ(log.find("Switched to FFmpeg for Video Encoding!"), std::string::npos) << log;
  for (const std::string& line : c.logged) EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  EXPECT_EQ(ReadFile(source), sourceBytes) << "the source is the user's";

  const std::string movie = Out() + "/" + c.movie;
  ASSERT_TRUE(stdfs::exists(movie)) << log;
  EXPECT_EQ(testing::StreamCodecs(movie), c.streams);
  const testing::RunOutput decoded =
      testing::RunProgram({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-i", movie, "-f", "null", "-"});
  EXPECT_EQ(decoded.exit_code, 0);
  EXPECT_EQ(decoded.err, "") << "a full decode without an error line";
  EXPECT_NEAR(testing::DurationSeconds(movie), sourceSeconds, 0.3);
}

}  // namespace tolvana::testing
