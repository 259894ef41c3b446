// A whole job that fails: the job is written for a good source, which is
// then replaced by bytes no program can read. The job must end as failed in
// its log, keep its work folder although "Delete temporary files" is on, and
// leave the file of the movie's name that was in the output folder before.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "road/road_fixture.h"

namespace tolvana {
namespace {

namespace stdfs = std::filesystem;
using testing::ReadFile;

class FailureRoadTest : public ::testing::Test, protected testing::RoadFixture {
 protected:
  void SetUp() override { SetUpFolder(); }
};

TEST_F(FailureRoadTest, BrokenSourceFailsTheJobAndLosesNothing) {
  const std::string source = Folder() + "/movie.avi";
  testing::MakeSource(source, 1);
  const testing::RunOutput written = WriteJob(source, "1", {"Width=480", "Delete temporary files=1"});
  ASSERT_EQ(written.exit_code, 0) << written.err;
  {
    std::ofstream broken(source, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < 20000; ++i) broken << static_cast<char>((i * 7919) % 251);
  }
  const std::string earlier = Out() + "/movie.mkv";
  { std::ofstream(earlier, std::ios::binary) << "an earlier movie"; }

  const testing::RunOutput run = RunJob();
  ASSERT_FALSE(run.timed_out) << run.err;
  EXPECT_EQ(run.exit_code, 0) << run.err;

  const std::string log = ReadFile(Out() + "/movie.log");
  ASSERT_FALSE(log.empty()) << "no job log";
  // Where the road ends depends on which stage first finds nothing to work
  // on; the log tells which.
  EXPECT_NE(log.find("Job FAILED: "), std::string::npos) << log;
  EXPECT_NE(log.find("Encoding failed:"), std::string::npos) << log;
  EXPECT_EQ(log.find("Encoding finished:"), std::string::npos) << log;
  EXPECT_NE(log.find("The work folder " + Out() + "/temp/ is kept: the job failed"), std::string::npos) << log;
  EXPECT_TRUE(stdfs::exists(Out() + "/temp/movie.avs")) << "the work folder is gone";
  EXPECT_EQ(ReadFile(earlier), "an earlier movie");
  for (const stdfs::directory_entry& entry : stdfs::directory_iterator(Out()))
    EXPECT_TRUE(entry.path().filename() == "movie.mkv" || entry.path().filename() == "movie.log" ||
                entry.path().filename() == "temp")
        << "the failed job left " << entry.path();
}

}  // namespace
}  // namespace tolvana
