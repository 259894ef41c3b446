// Queues of real jobs run by the program itself, without a window: three
// jobs on tiny generated sources, of which one has a broken source and one
// is cancelled by a kill of its process (the ten-job queue is the long
// test's); queue.bat run by the batch runner from a shell; and an
// audio-only job whose name is taken.
#include <filesystem>
#include <fstream>
#include <regex>

#include "queue/queue_road_fixture.h"

namespace tolvana::testing {
namespace {

TEST_F(QueueRoadTest, AJobThatFailsOrIsKilledDoesNotStopTheQueue) {
  SetUpFolder();
  ASSERT_NO_FATAL_FAILURE(QueueJobs({
      {"made.avi", {"Enable Shutdown=Shutdown"}},
      {"broken.avi", {}, true, false, "source classification: the source analysis failed: "},
      {"cancelled.avi", {}, false, true, "its program was ended by signal 9 (Killed) before the job's end"},
  }));
  RunQueueAndCheckEachJob();
  EXPECT_NE(ReadFile(Out() + "/cancelled.log").find("Job FAILED: queue: its program was ended by signal 9"),
            std::string::npos);
}

TEST_F(QueueRoadTest, QueueBatRunByTheBatchRunnerRunsItsJobsUnattended) {
  SetUpFolder();
  ASSERT_NO_FATAL_FAILURE(QueueJobs({{"first.avi", {"Enable Shutdown=Shutdown"}}}));
  int exitCode = -1;
  const std::string output = Run("bin/batchrun", {"queue.bat"}, exitCode);
  EXPECT_EQ(exitCode, 0) << output;
  EXPECT_EQ(StreamTypes(Out() + "/first.mkv"), "video audio") << output;
  // A queued job's own instance leaves its end action to the queue.
  EXPECT_EQ(output.find("power action:"), std::string::npos) << output;
}

// An audio-only job queued beside a track of its name from before: the
// earlier track stays, the job makes its track under the dated name, and
// the queue counts it as made.
TEST_F(QueueRoadTest, AQueuedAudioOnlyJobWithItsNameTakenMakesItsDatedTrack) {
  SetUpFolder();
  const std::string source = Folder() + "/sound.ac3";
  Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "15", "-ac", "2", "-c:a", "ac3", source});
  const RunOutput written = WriteJob(source, "1", {"Audio Codec 1=Lame"});
  ASSERT_EQ(written.exit_code, 0) << written.err;
  std::filesystem::rename(JobFile(), App() + "/queue1.ini");
  const RunOutput started = RunProgram(
      {"/usr/bin/env", "-C", App(), "TOLVANA_HEADLESS=1", "XDG_CACHE_HOME=" + Folder() + "/cache", "./tolvana"});
  ASSERT_EQ(started.exit_code, 0) << started.err;
  { std::ofstream(Out() + "/sound.mp3", std::ios::binary) << "an earlier track"; }

  int exitCode = -1;
  const std::string output = Run("tolvana", {"queue.bat"}, exitCode);
  EXPECT_EQ(exitCode, 0) << output;
  EXPECT_EQ(ReadFile(Out() + "/sound.mp3"), "an earlier track");
  std::string dated;
  for (const auto& entry : std::filesystem::directory_iterator(Out()))
    if (std::regex_match(entry.path().filename().string(), std::regex("[0-9]{10}_sound\\.mp3")))
      dated = entry.path().string();
  const std::string log = ReadFile(Out() + "/sound.log");
  ASSERT_FALSE(dated.empty()) << log;
  EXPECT_NE(log.find("Final audio file:        " + dated), std::string::npos) << log;
  EXPECT_NE(log.find("Encoding finished:"), std::string::npos) << log;
  EXPECT_EQ(StreamCodecs(dated), "mp3");
  EXPECT_NEAR(DurationSeconds(dated), 15, 0.3);
  const RunOutput decoded = RunProgram({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-i", dated, "-f", "null", "-"});
  EXPECT_EQ(decoded.err, "") << "a full decode without an error line";
  EXPECT_NE(ReadFile(App() + "/queue.log").find("queue1.ini made its movie"), std::string::npos)
      << ReadFile(App() + "/queue.log");
  EXPECT_FALSE(std::filesystem::exists(App() + "/queue1.ini")) << "a job that made its track leaves the queue";
}

}  // namespace
}  // namespace tolvana::testing
