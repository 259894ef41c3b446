#pragma once
// What the video tests share: a headless main window holding the controls the
// video encoding reads (combos as plain fields, so that a text set is the
// text read), a temporary folder that serves as program, work and output
// folder, the job log written there, and profile files.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tolvana::testing {

class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The job log so far (movie.log in the temporary folder).
  std::string Log() const;
  bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }
  // Writes a file in the temporary folder; lines are ended by CR LF.
  void WriteLines(const std::string& name, const std::vector<std::string>& lines) const;
  // A profile of "<tag>value</tag>" lines.
  static std::vector<std::string> ProfileLines(const std::vector<std::pair<std::string, std::string>>& tags);
  // The tags of `base` with `changes` made: a changed value, a tag left out
  // (nullopt), or a tag of its own added at the end.
  using TagChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;
  static std::vector<std::pair<std::string, std::string>> ChangedTags(
      const std::vector<std::pair<std::string, std::string>>& base, const TagChanges& changes);

  std::string dir_;  // ends with "/"
};

}  // namespace tolvana::testing
