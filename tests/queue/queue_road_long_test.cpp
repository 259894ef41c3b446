// A queue of ten real jobs on tiny generated sources, run by the program
// without a window: one has a broken source, one needs an audio encoder
// that the tools tree lacks, one is cancelled by a kill of its process. The
// other seven make their movies, the queue's summary names the three with
// their reasons, and nothing that was in the output folder is replaced.
#include "queue/queue_road_fixture.h"

namespace tolvana::testing {
namespace {

TEST_F(QueueRoadTest, TenJobsOfWhichThreeCannotMakeTheirMovie) {
  SetUpFolder("BeSweet/lame.exe");
  ASSERT_NO_FATAL_FAILURE(QueueJobs({
      {"clip1.avi", {}},
      {"clip2.avi", {}},
      {"clip3.avi", {}, true, false, "source classification: the source analysis failed: "},
      {"clip4.avi", {}},
      {"clip5.avi", {}},
      {"clip6.avi", {"Audio Codec 1=Lame"}, false, false, LoggedReason},
      {"clip7.avi", {}},
      {"clip8.avi", {}, false, true, "its program was ended by signal 9 (Killed) before the job's end"},
      {"clip9.avi", {}},
      {"clip10.avi", {"Enable Shutdown=Shutdown"}},
  }));
  RunQueueAndCheckEachJob();
}

}  // namespace
}  // namespace tolvana::testing
