#pragma once
// What the mux and job-log tests share: the job's test window with the
// controls the mux reads, the job globals at their start values, and a work
// and output folder of their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvana::testing {

// Runs a program by argument vector, hidden, and waits: true when it ended
// with exit code 0; its standard output in `output` when asked.
bool Run(const std::string& program, const std::vector<std::string>& arguments, std::string* output = nullptr);
// Debian's ffmpeg, quiet, replacing its output: a fatal failure when it fails.
void Ffmpeg(std::vector<std::string> arguments);

class MuxTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The subtitle combos hold "NONE", two tracks and "RIP ALL SUBS".
  // The job log's messages, without their clock texts.
  std::vector<std::string> LogMessages() const;

  std::string work;    // workDir
  std::string output;  // outputDir
};

}  // namespace tolvana::testing
