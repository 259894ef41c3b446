// The job log: the line format, the file's creation and appends, the log
// window, and lines from several threads at once.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/job_test_window.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"

namespace tolvana {
namespace {

using testing::BuildJobTestWindow;
using testing::CloseJobTestWindow;
using testing::MakeTempFolder;
using testing::ReadFileBytes;
using testing::RemoveTempFolder;
using testing::WriteFileBytes;

const std::regex clockPattern("([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]");

std::vector<std::string> SplitCrLfLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  EXPECT_EQ(start, bytes.size()) << "the file does not end with CR LF";
  return lines;
}

class LogLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildJobTestWindow();
    outputDir = MakeTempFolder("log");
    gui::SetText(GadgetOutputName, "movie");
  }
  void TearDown() override {
    CloseJobTestWindow();
    RemoveTempFolder(outputDir);
  }
  std::string LogPath() const { return outputDir + "movie.log"; }
};

TEST(JobLogLineFormat, ClockBlankAndMessageUnchanged) {
  EXPECT_EQ(JobLogLine("07:08:09", "Encoding finished"), "07:08:09 Encoding finished");
  EXPECT_EQ(JobLogLine("23:59:59", ""), "23:59:59 ");
  EXPECT_EQ(JobLogLine("00:00:00", "  two  blanks\t\"quoted\"  "), "00:00:00   two  blanks\t\"quoted\"  ");
}

TEST_F(LogLineTest, FirstLineCreatesTheLogWithOneCrLfEndedLine) {
  ASSERT_FALSE(FileExists(LogPath()));
  LogLine("Selected Encoder:        X264");
  const std::string bytes = ReadFileBytes(LogPath());
  EXPECT_EQ(bytes, ThisJob().logTimeText + " Selected Encoder:        X264\r\n");
  EXPECT_TRUE(std::regex_match(ThisJob().logTimeText, clockPattern)) << ThisJob().logTimeText;
}

TEST_F(LogLineTest, LinesAreAppendedAfterWhatTheLogHolds) {
  WriteFileBytes(LogPath(), "10:00:00 earlier job\r\n");
  LogLine("first");
  LogLine("second");
  const std::vector<std::string> lines = SplitCrLfLines(ReadFileBytes(LogPath()));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "10:00:00 earlier job");
  EXPECT_EQ(lines[1].substr(8), " first");
  EXPECT_EQ(lines[2].substr(8), " second");
}

TEST_F(LogLineTest, MessagesAreNeitherTrimmedNorEscaped) {
  const std::vector<std::string> messages = {"", "  padded  ", "\"quoted\" 100% \\ back", std::string(3000, 'x')};
  for (const std::string& message : messages) LogLine(message);
  const std::vector<std::string> lines = SplitCrLfLines(ReadFileBytes(LogPath()));
  ASSERT_EQ(lines.size(), messages.size());
  for (std::size_t i = 0; i < messages.size(); ++i) {
    EXPECT_TRUE(std::regex_match(lines[i].substr(0, 8), clockPattern));
    EXPECT_EQ(lines[i].substr(8), " " + messages[i]);
  }
}

TEST_F(LogLineTest, TheLogFollowsTheOutputNameField) {
  LogLine("one");
  gui::SetText(GadgetOutputName, "other");
  LogLine("two");
  EXPECT_EQ(SplitCrLfLines(ReadFileBytes(LogPath())).size(), 1u);
  EXPECT_EQ(SplitCrLfLines(ReadFileBytes(outputDir + "other.log")).size(), 1u);
}

TEST_F(LogLineTest, EachLineIsAlsoTheLastLineOfTheLogWindow) {
  LogLine("alpha");
  LogLine("beta");
  ASSERT_EQ(gui::CountItems(GadgetLog), 2);
  EXPECT_EQ(gui::GetItemText(GadgetLog, 1), ThisJob().logTimeText + " beta");
  EXPECT_EQ(gui::GetItemText(GadgetLog, 0).substr(8), " alpha");
}

TEST_F(LogLineTest, AMissingOutputFolderLosesTheFileLineOnly) {
  const std::string kept = outputDir;
  outputDir = kept + "missing/";
  LogLine("lost on disk");
  EXPECT_FALSE(FileExists(outputDir));
  ASSERT_EQ(gui::CountItems(GadgetLog), 1);
  EXPECT_EQ(gui::GetItemText(GadgetLog, 0).substr(8), " lost on disk");
  outputDir = kept;
}

TEST_F(LogLineTest, LinesOfSeveralThreadsNeverInterleave) {
  constexpr int threadCount = 8;
  constexpr int linesPerThread = 150;
  const auto message = [](int thread, int line) {
    std::ostringstream text;
    text << "thread " << thread << " line " << line << " " << std::string(200 + thread, 'a' + thread);
    return text.str();
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < threadCount; ++t)
    threads.emplace_back([t, &message] {
      for (int n = 0; n < linesPerThread; ++n) LogLine(message(t, n));
    });
  for (std::thread& thread : threads) thread.join();

  std::set<std::string> expected;
  for (int t = 0; t < threadCount; ++t)
    for (int n = 0; n < linesPerThread; ++n) expected.insert(message(t, n));

  const auto checkWholeLines = [&](const std::vector<std::string>& lines, const char* where) {
    ASSERT_EQ(lines.size(), expected.size()) << where;
    std::set<std::string> seen;
    for (const std::string& line : lines) {
      ASSERT_GT(line.size(), 9u) << where;
      EXPECT_TRUE(std::regex_match(line.substr(0, 8), clockPattern)) << where << ": " << line.substr(0, 40);
      seen.insert(line.substr(9));
    }
    EXPECT_EQ(seen, expected) << where;
  };
  const std::vector<std::string> fileLines = SplitCrLfLines(ReadFileBytes(LogPath()));
  checkWholeLines(fileLines, "log file");
  std::vector<std::string> windowLines;
  for (int i = 0; i < gui::CountItems(GadgetLog); ++i) windowLines.push_back(gui::GetItemText(GadgetLog, i));
  checkWholeLines(windowLines, "log window");
  // File and window are written under one lock, so they hold the same order.
  EXPECT_EQ(windowLines, fileLines);
}

}  // namespace
}  // namespace tolvana
