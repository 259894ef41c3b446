#pragma once
// What the queue runner knows of one queued job: read from its job file
// before it runs (where its log is, how large its source is, the end action
// it was saved with), and after its run why it did not make its movie, from
// the part of its log that the run wrote, or from how its instance ended.
#include <cstdint>
#include <string>

namespace tolvana {

struct QueueJobFacts {
  std::string logPath;           // the job's log, as the job names it
  std::int64_t sourceBytes = 0;  // the source's size (a DVD title: its folder's files)
  int endActionChoice = 0;       // the state of GadgetEndAction it was saved with
};

// Read from the job file at `jobFilePath`, as the job's own instance reads it.
QueueJobFacts ReadQueueJobFacts(const std::string& jobFilePath);

// How a job's instance ended, as the runner saw it.
struct QueueJobEnd {
  std::string startError;      // why it could not be started ("" when it started)
  std::int64_t hungAfter = 0;  // seconds after which the runner ended it (0: it ended by itself)
  int exitCode = -1;           // 128 + the signal when a signal ended it
  std::string lastMessage;     // the last line it printed that began "tolvana: ", without that
};

// The size of the job's log before its run (0 when there is none), for
// JobFailureReason to read only what the run added.
std::int64_t JobLogSize(const std::string& logPath);

// "" when the job made its movie (its instance ended with exit code 0);
// otherwise the reason: the last "Job FAILED: " line the run wrote into its
// log (the text after it), why the instance could not start or was ended,
// or its exit code.
std::string JobFailureReason(const QueueJobEnd& end, const std::string& logPath, std::int64_t logOffset);

// The size verdict of a job that made its movie ("Movie size: ..."), the
// last its run wrote into its log; "" when its size was on target.
std::string JobSizeVerdict(const std::string& logPath, std::int64_t logOffset);

}  // namespace tolvana
