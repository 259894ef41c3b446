// Whole jobs that fail: one on a source that is replaced, once its job is
// written, by bytes no program can read, one without its muxer. Each must
// end as failed in its log and say what failed, keep its work folder
// although "Delete temporary files" is on, and leave the file of the
// movie's name that was in the output folder before.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "road/road_fixture.h"

namespace tolvana {
namespace {

namespace stdfs = std::filesystem;
using testing::ReadFile;

struct FailureCase {
  const char* what;
  bool breakSource;
  const char* missingTool;  // under exe/, "" none
  // What the log must say, with "<app>" and "<out>" for the program and output folders.
  std::vector<std::string> logged;
};

std::ostream& operator<<(std::ostream& out, const FailureCase& c) { return out << c.what; }

class FailureRoadTest : public ::testing::TestWithParam<FailureCase>, protected testing::RoadFixture {
 protected:
  void SetUp() override { SetUpFolder(GetParam().missingTool); }
};

TEST_P(FailureRoadTest, FailsTheJobAndLosesNothing) {
  const FailureCase& c = GetParam();
  const std::string source = Folder() + "/movie.avi";
  testing::MakeSource(source, 1);
  const testing::RunOutput written = WriteJob(source, "1", {"Width=480", "Delete temporary files=1"});
  ASSERT_EQ(written.exit_code, 0) << written.err;
  if (c.breakSource) {
    std::ofstream broken(source, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < 20000; ++i) broken << static_cast<char>((i * 7919) % 251);
  }
  const std::string earlier = Out() + "/movie.mkv";
  { std::ofstream(earlier, std::ios::binary) << "an earlier movie"; }

  const testing::RunOutput run = RunJob();
  ASSERT_FALSE(run.timed_out) << run.err;
  EXPECT_EQ(run.exit_code, 1) << run.err;

  const std::string log = ReadFile(Out() + "/movie.log");
  ASSERT_FALSE(log.empty()) << "no job log";
  EXPECT_NE(log.find("Job FAILED: "), std::string::npos) << log;
  for (const std::string& text : c.logged)
    EXPECT_NE(log.find(testing::Substituted(testing::Substituted(text, "<app>", App()), "<out>", Out())),
              std::string::npos)
        << text << "\n"
        << log;
  EXPECT_NE(log.find("Encoding failed:"), std::string::npos) << log;
  EXPECT_EQ(log.find("Encoding finished:"), std::string::npos) << log;
  EXPECT_NE(log.find("The work folder " + Out() + "/temp/ is kept: the job failed"), std::string::npos) << log;
  EXPECT_TRUE(stdfs::exists(Out() + "/temp/dummy.log")) << "the work folder is gone";
  EXPECT_EQ(ReadFile(earlier), "an earlier movie");
  for (const stdfs::directory_entry& entry : stdfs::directory_iterator(Out()))
    EXPECT_TRUE(entry.path().filename() == "movie.mkv" || entry.path().filename() == "movie.log" ||
                entry.path().filename() == "temp")
        << "the failed job left " << entry.path();
}

// Where the road of the broken source ends depends on which stage first
// finds nothing to work on; its log tells which.
INSTANTIATE_TEST_SUITE_P(Failures, FailureRoadTest,
                         ::testing::Values(FailureCase{"a broken source", true, "", {}},
                                           FailureCase{"no muxer",
                                                       false,
                                                       "matroska/mkvmerge.exe",
                                                       {"Cannot start <app>/exe/matroska/mkvmerge.exe",
                                                        "Job FAILED: mux: cannot start <app>/exe/matroska/mkvmerge.exe"}}));

}  // namespace
}  // namespace tolvana
