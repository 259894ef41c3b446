// Queues of real jobs run by the program itself, without a window: three
// jobs on tiny generated sources, of which one has a broken source and one
// is cancelled by a kill of its process (the ten-job queue is the long
// test's); and queue.bat run by the batch runner from a shell.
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

}  // namespace
}  // namespace tolvana::testing
