// What a program with a console window writes: passed on to our own standard
// output and error, and its last line kept as the line its window shows.
#include <dirent.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/process/process.h"
#include "platform/process/run_support.h"

namespace tolvana {
namespace {

using testing::ProbePath;

int EntriesOf(const char* folder) {
  int count = 0;
  if (DIR* d = opendir(folder)) {
    while (readdir(d)) ++count;
    closedir(d);
  }
  return count;
}
int OpenHandles() { return EntriesOf("/proc/self/fd"); }
int Threads() { return EntriesOf("/proc/self/task"); }

// Polls `done` for up to a minute (a broken case must not hang).
template <typename Done>
bool Eventually(Done done) {
  for (int i = 0; i < 6000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ConsoleOutputTest : public testing::ProgramTest {};

struct ShownCase {
  const char* name;
  const char* handle;  // "out" or "err"
  const char* text;
  const char* line;  // what the window shows while the program runs
};

const ShownCase kShown[] = {
    {"ProgressWrittenOver", "out", "\r 10%\r 20%\r", "20%"},
    {"OnStandardError", "err", "[1.0%] 1/100 frames\r[2.0%] 2/100 frames, eta 0:00:09  \r", "[2.0%] 2/100 frames, eta 0:00:09"},
    {"LinesEndedByLf", "out", "first\nsecond\n", "second"},
    {"CrLfAndBlankLinesAfter", "out", "done\r\n   \r\n", "done"},
    {"AnUnendedLineNotYet", "out", "last\n 5%", "last"},
    {"NothingYet", "out", "  ", ""},
};

class ConsoleLineTest : public ConsoleOutputTest, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(ConsoleLineTest, TheWindowShowsTheLastLineAndTheTextStillReachesUs) {
  const ShownCase& c = GetParam();
  const bool error = std::string(c.handle) == "err";
  error ? ::testing::internal::CaptureStderr() : ::testing::internal::CaptureStdout();
  const int p = StartProgramWithArguments(ProbePath(), {"show", c.handle, c.text, dir + "gate"}, dir, programMinimise);
  ASSERT_NE(p, 0);
  const int window = FirstTopLevelWindow();
  ASSERT_NE(window, 0);
  // The whole text has been passed on once it shows; the line is the window's then.
  const std::string text = c.text;
  EXPECT_TRUE(Eventually([&] {
    return WindowConsoleLine(window) == c.line && (c.line[0] != '\0' || ProgramRunning(p));
  })) << WindowConsoleLine(window);
  EXPECT_EQ(NewestConsoleLine(), c.line);
  EXPECT_TRUE(ProgramRunning(p));
  Put("gate", "");
  WaitProgram(p);
  CloseProgram(p);
  const std::string seen = error ? ::testing::internal::GetCapturedStderr() : ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(seen, text);
  EXPECT_EQ(WindowConsoleLine(window), "");  // the window went with its program
}

INSTANTIATE_TEST_SUITE_P(Cases, ConsoleLineTest, ::testing::ValuesIn(kShown),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleOutputTest, TheNewestWindowWithALineIsTheOneShown) {
  const int older = StartProgramWithArguments(ProbePath(), {"show", "out", " 42%\r", dir + "gate"}, dir, 0);
  ASSERT_NE(older, 0);
  started.push_back(older);
  EXPECT_TRUE(Eventually([] { return NewestConsoleLine() == "42%"; })) << NewestConsoleLine();
  const int silent = StartProgramWithArguments(ProbePath(), {"wait", dir + "gate"}, dir, 0);
  started.push_back(silent);
  EXPECT_EQ(NewestConsoleLine(), "42%");  // a window without a line shows none
  const int newer = StartProgramWithArguments(ProbePath(), {"show", "err", "frame=  12 fps=24\r", dir + "gate"}, dir, 0);
  started.push_back(newer);
  EXPECT_TRUE(Eventually([] { return NewestConsoleLine() == "frame=  12 fps=24"; })) << NewestConsoleLine();
}

// A program whose output we read shows its lines as well; we still get every one.
TEST_F(ConsoleOutputTest, ReadOutputLinesAreShownAndStillRead) {
  const int p = StartProgramWithArguments(ProbePath(), {"show", "out", "pass 1\r 50%\r", dir + "gate"}, dir,
                                          programReadOutput);
  ASSERT_NE(p, 0);
  std::string line;
  ASSERT_TRUE(ReadProgramLine(p, line));
  EXPECT_EQ(line, "pass 1");
  ASSERT_TRUE(ReadProgramLine(p, line));
  EXPECT_EQ(line, " 50%");
  EXPECT_EQ(WindowConsoleLine(FirstTopLevelWindow()), "50%");
  Put("gate", "");
  EXPECT_FALSE(ReadProgramLine(p, line));
  WaitProgram(p);
  CloseProgram(p);
}

// What a waited-for program wrote has reached us when the wait returns, so it
// stands before what we print next.
TEST_F(ConsoleOutputTest, AllIsPassedOnWhenTheWaitReturns) {
  for (int flags : {programWait, 0}) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int p = StartProgramWithArguments(ProbePath(), {"both", "to out", "to err"}, dir, flags);
    ASSERT_NE(p, 0);
    if (flags == 0) WaitProgram(p);
    std::printf("ours\n");
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "to out\nours\n") << flags;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "to err\n") << flags;
    EXPECT_EQ(ProgramExitCode(p), 0);
    CloseProgram(p);
  }
}

// Hidden programs and redirected handles write where they did: nothing of
// theirs is passed on, and they show no line.
TEST_F(ConsoleOutputTest, HiddenAndRedirectedOutputIsNotPassedOn) {
  Put("quiet.bat", "@\"" + ProbePath() + "\" both \"to file\" \"to err\"\r\n");
  ::testing::internal::CaptureStdout();
  const int batch = StartProgram(dir + "quiet.bat", " >\"" + dir + "out.txt\"", dir, programWait);
  ASSERT_NE(batch, 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(Read(dir + "out.txt"), "to file\n");
  CloseProgram(batch);
}

TEST_F(ConsoleOutputTest, AnEndedProgramLeavesNoThreadNorFileBehind) {
  // The first start may make threads that stay (the toolkit's own); count after it.
  CloseProgram(StartProgramWithArguments(ProbePath(), {"exit", "0"}, dir, programWait));
  const int handles = OpenHandles();
  const int threads = Threads();
  ::testing::internal::CaptureStdout();
  for (int i = 0; i < 5; ++i) {
    const int p = StartProgramWithArguments(ProbePath(), {"show", "out", " 1%\r", dir + "gate"}, dir, 0);
    ASSERT_NE(p, 0);
    started.push_back(p);
  }
  EXPECT_GT(OpenHandles(), handles);
  Put("gate", "");
  for (int p : started) {
    WaitProgram(p);
    CloseProgram(p);
  }
  started.clear();
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(OpenHandles(), handles);
  // No more threads than before: a thread of an earlier start may still be
  // ending when the count before is taken, so there may be fewer.
  EXPECT_TRUE(Eventually([&] { return Threads() <= threads; })) << Threads() << " threads, " << threads << " before";
  EXPECT_EQ(FirstTopLevelWindow(), 0);
}

// Closing the window ends the program at once while an outside program runs
// on: that program goes on writing to its console, and none of its writes fails.
TEST_F(ConsoleOutputTest, AProgramOutlivingUsKeepsWriting) {
  const testing::RunResult starter = testing::RunCollecting(
      TOLVANA_CONSOLE_STARTER_PATH, {ProbePath(), "keep-writing", "25", dir + "written"}, dir);
  ASSERT_TRUE(starter.started);
  EXPECT_EQ(starter.exitCode, 0);
  EXPECT_TRUE(Eventually([&] { return Read(dir + "written") == "25"; })) << Read(dir + "written");
}

}  // namespace
}  // namespace tolvana
