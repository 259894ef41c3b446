// Finding running processes by program file name, and idle priority.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "platform/process/process.h"
#include "platform/process/run_support.h"

namespace tolvana {
namespace {

using testing::ProbePath;

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Nice values of every thread of a process.
std::vector<int> ThreadNiceValues(int pid) {
  std::vector<int> values;
  std::string folder = "/proc/" + std::to_string(pid) + "/task";
  if (DIR* tasks = opendir(folder.c_str())) {
    while (dirent* d = readdir(tasks))
      if (d->d_name[0] != '.') values.push_back(testing::NiceOf(folder + "/" + d->d_name + "/stat"));
    closedir(tasks);
  }
  return values;
}

class ProcessListTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // A name no other test uses: the suffix of this test's folder.
    std::string folder = dir.substr(0, dir.size() - 1);
    suffix = folder.substr(folder.rfind('-') + 1);
  }
  // Starts the probe through a link named `name`, waiting for the gate.
  int StartWaiting(const std::string& name) {
    if (!Exists(name)) std::filesystem::create_symlink(ProbePath(), dir + name);
    int p = StartProgramWithArguments(dir + name, {"wait", dir + "gate"}, dir, programHide);
    EXPECT_NE(p, 0);
    started.push_back(p);
    return ProgramProcessId(p);
  }
  std::string suffix;
};

TEST_F(ProcessListTest, FindsProcessesByTheirNameWithoutRegardToCaseTheNewestLast) {
  std::string name = "e" + suffix + ".exe";
  int first = StartWaiting(name);
  int second = StartWaiting(name);
  EXPECT_EQ(FindProcessesByName(name), (std::vector<int>{first, second}));
  EXPECT_EQ(FindProcessesByName(Upper(name)), (std::vector<int>{first, second}));
  EXPECT_TRUE(FindProcessesByName("e" + suffix).empty());  // the whole name, not a part
  EXPECT_TRUE(FindProcessesByName("").empty());
}

TEST_F(ProcessListTest, LongNamesMatchByTheNameTheProcessWasStartedBy) {
  // Longer than the kernel's 15-character command name.
  std::string name = "UncompAVIToWMV_" + suffix + ".exe";
  int pid = StartWaiting(name);
  EXPECT_EQ(FindProcessesByName(Upper(name)), (std::vector<int>{pid}));
}

TEST_F(ProcessListTest, TheRealExecutableNameMatchesToo) {
  int pid = StartWaiting("alias" + suffix + ".exe");
  std::string real = std::filesystem::path(ProbePath()).filename().string();
  std::vector<int> found = FindProcessesByName(real);
  EXPECT_NE(std::find(found.begin(), found.end(), pid), found.end());
}

TEST_F(ProcessListTest, EndedProcessesAreNotListed) {
  std::string name = "d" + suffix + ".exe";
  std::filesystem::create_symlink(ProbePath(), dir + name);
  int p = StartProgramWithArguments(dir + name, {"exit", "0"}, dir, programHide | programWait);
  ASSERT_NE(p, 0);
  EXPECT_TRUE(FindProcessesByName(name).empty());
  CloseProgram(p);
}

TEST_F(ProcessListTest, IdlePriorityReachesEveryThread) {
  int pid = StartWaiting("t" + suffix + ".exe");
  ASSERT_TRUE(SetProcessPriorityIdle(pid));
  std::vector<int> nice = ThreadNiceValues(pid);
  ASSERT_FALSE(nice.empty());
  for (int value : nice) EXPECT_EQ(value, 19);
}

TEST_F(ProcessListTest, IdlePriorityReachesTheProgramsAProcessStarted) {
  std::string name = "c" + suffix + ".exe";
  std::filesystem::create_symlink(ProbePath(), dir + name);
  Put("job.bat", "@\"" + dir + name + "\" wait \"" + dir + "gate\"\r\n");
  int batch = StartProgram(dir + "job.bat", "", dir, programHide);
  ASSERT_NE(batch, 0);
  started.push_back(batch);
  std::vector<int> child;
  for (int i = 0; i < 6000 && child.empty(); ++i) {
    child = FindProcessesByName(name);
    if (child.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(child.size(), 1u);
  ASSERT_TRUE(SetProcessPriorityIdle(ProgramProcessId(batch)));
  EXPECT_EQ(testing::NiceOf("/proc/" + std::to_string(ProgramProcessId(batch)) + "/stat"), 19);
  EXPECT_EQ(testing::NiceOf("/proc/" + std::to_string(child[0]) + "/stat"), 19);
}

TEST_F(ProcessListTest, OwnProcessCanBeSetIdle) {
  ASSERT_TRUE(SetProcessPriorityIdle(0));
  for (int value : ThreadNiceValues(getpid())) EXPECT_EQ(value, 19);
}

TEST_F(ProcessListTest, AMissingProcessIsNotChanged) {
  EXPECT_FALSE(SetProcessPriorityIdle(0x7ffffff0));
  EXPECT_FALSE(SetProcessPriorityIdle(-5));
}

}  // namespace
}  // namespace tolvana
