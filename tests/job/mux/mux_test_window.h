#pragma once
// What the mux and job-log tests share: the job's test window with the
// controls the mux reads, the job globals at their start values, and a work
// and output folder of their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvana::testing {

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
