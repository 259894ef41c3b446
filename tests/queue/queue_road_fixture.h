#pragma once
// What the queues of real jobs share: job files written through the
// window's own controls (road_job_file) as queue1.ini on, queue.bat written
// for them by the program's start-up, the queue run without a window (with
// one job cancelled by a kill of its process, if asked), and the readings of
// what the run left: the movies, the output folder, queue.log, queue.bat.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "road/road_fixture.h"

namespace tolvana::testing {

// 2 s of a noisy 160x120 picture and a tone at `path` (an AVI): enough for a
// video of a plausible size at a bitrate of some hundred kbit/s, quick to encode.
void MakeTinySource(const std::string& path);

// One queued job and how it must end.
struct QueuedJobCase {
  const char* source;  // its source's file name; its movie and log take its stem
  std::vector<std::string> choices;
  bool broken = false;  // the source replaced by bytes no program reads, once its job is written
  bool killed = false;  // its instance is killed once its job has started
  // "" when it makes its movie; LoggedReason when the reason is the one its
  // own log gives; else the reason the summary gives.
  const char* reason = "";
};
inline constexpr const char* LoggedReason = "<the reason its log gives>";

class QueueRoadTest : public ::testing::Test, protected RoadFixture {
 protected:
  // Writes the jobs and has the program's start-up write queue.bat.
  void QueueJobs(const std::vector<QueuedJobCase>& jobs);
  // Runs `program` (a path in the program folder) with `arguments` there,
  // without a display; the power actions only printed. Kills the instance
  // of the job marked `killed` once its job has started. Returns the output.
  std::string Run(const std::string& program, const std::vector<std::string>& arguments, int& exitCode);
  // "tolvana queue.bat" with the output folder holding a file of the user's
  // and a movie of the first job's name from before, then every check of
  // what the queue left against the jobs' cases.
  void RunQueueAndCheckEachJob();

  std::vector<QueuedJobCase> jobs_;
};

}  // namespace tolvana::testing
