// Starting programs: arguments, console output line by line, waiting, exit
// codes, working folders, idle priority, and how each kind of file starts.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/process/process.h"
#include "platform/process/run_support.h"

namespace tolvana {
namespace {

using Lines = std::vector<std::string>;
using testing::ProbePath;

class ProgramStartTest : public testing::ProgramTest {
 protected:
  // A link named `name` in the test folder to the probe.
  std::string LinkProbe(const std::string& name) {
    std::string path = dir + name;
    std::filesystem::create_symlink(ProbePath(), path);
    return path;
  }
};

TEST_F(ProgramStartTest, ParameterTextIsSplitAsWindowsProgramsDo) {
  int p = StartProgram(ProbePath(), " args \"a b\" c\\\"d \"\" e\\\\f", dir, programReadOutput | programHide);
  ASSERT_NE(p, 0);
  Lines lines;
  std::string line;
  while (ReadProgramLine(p, line)) lines.push_back(line);
  EXPECT_EQ(lines, (Lines{"[a b]", "[c\"d]", "[]", "[e\\\\f]"}));
  CloseProgram(p);
}

TEST_F(ProgramStartTest, StandardOutputAndErrorArriveTogetherInOrder) {
  testing::RunResult r = testing::RunCollecting(ProbePath(), {"both", "to output", "to error"}, dir);
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.lines, (Lines{"to output", "to error"}));
  EXPECT_EQ(r.exitCode, 0);
}

TEST_F(ProgramStartTest, LinesEndAtLfCrLfOrALoneCr) {
  testing::RunResult r = testing::RunCollecting(ProbePath(), {"raw", "a\r\nb\rc\n\nd"}, dir);
  EXPECT_EQ(r.lines, (Lines{"a", "b", "c", "", "d"}));
}

TEST_F(ProgramStartTest, OutputIsReadLineByLineWhileTheProgramRuns) {
  std::string gate = dir + "gate";
  int p = StartProgramWithArguments(ProbePath(), {"first-then", gate}, dir, programReadOutput | programHide);
  ASSERT_NE(p, 0);
  std::string line;
  // The probe prints its second line only once the gate exists, and the gate
  // is made only after the first line has been read: so it was read while
  // the program ran.
  ASSERT_TRUE(ReadProgramLine(p, line));
  EXPECT_EQ(line, "first");
  EXPECT_TRUE(ProgramRunning(p));
  EXPECT_FALSE(ProgramOutputAvailable(p));
  Put("gate", "");
  ASSERT_TRUE(ReadProgramLine(p, line));
  EXPECT_EQ(line, "second");
  EXPECT_FALSE(ReadProgramLine(p, line));
  WaitProgram(p);
  EXPECT_FALSE(ProgramRunning(p));
  EXPECT_TRUE(ProgramOutputAvailable(p));  // the end of the output
  CloseProgram(p);
}

TEST_F(ProgramStartTest, WaitFlagReturnsAfterTheEndWithTheOutputStillReadable) {
  int p = StartProgram(ProbePath(), " out done", dir, programReadOutput | programHide | programWait);
  ASSERT_NE(p, 0);
  EXPECT_FALSE(ProgramRunning(p));
  std::string line;
  ASSERT_TRUE(ReadProgramLine(p, line));
  EXPECT_EQ(line, "done");
  CloseProgram(p);
}

TEST_F(ProgramStartTest, ExitCodeIsAvailableOnceEnded) {
  int p = StartProgram(ProbePath(), " exit 7", dir, programHide | programWait);
  ASSERT_NE(p, 0);
  EXPECT_EQ(ProgramExitCode(p), 7);
  EXPECT_GT(ProgramProcessId(p), 0);
  CloseProgram(p);
  EXPECT_EQ(ProgramExitCode(p), -1);
  EXPECT_EQ(ProgramProcessId(p), 0);
  EXPECT_FALSE(ProgramRunning(p));
}

TEST_F(ProgramStartTest, WorkingFolderIsResolvedWithoutRegardToCase) {
  MakeFolder("Work Folder");
  testing::RunResult r = testing::RunCollecting(ProbePath(), {"cwd"}, dir + "work folder");
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.lines, (Lines{dir + "Work Folder"}));
  r = testing::RunCollecting(ProbePath(), {"cwd"}, "");
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  EXPECT_EQ(r.lines, (Lines{here}));
}

TEST_F(ProgramStartTest, ProgramPathIsResolvedWithoutRegardToCase) {
  MakeFolder("Encoder");
  std::filesystem::create_symlink(ProbePath(), dir + "Encoder/X264.exe");
  testing::RunResult r = testing::RunCollecting(dir + "encoder/x264.EXE", {"out", "ran"}, dir);
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.lines, (Lines{"ran"}));
}

TEST_F(ProgramStartTest, WhatCannotStartGivesZero) {
  EXPECT_EQ(StartProgram(dir + "missing.exe", "", dir, programHide), 0);
  EXPECT_EQ(StartProgram(ProbePath(), " out x", dir + "no such folder", programHide), 0);
  Put("plain.txt", "not a program");
  EXPECT_EQ(StartProgram(dir + "plain.txt", "", dir, programHide), 0);
  EXPECT_EQ(StartProgram("", "", dir, programHide), 0);
}

TEST_F(ProgramStartTest, IdleStartRunsAtNice19AndANormalStartDoesNot) {
  for (bool idle : {true, false}) {
    std::string gate = dir + (idle ? "gate-idle" : "gate-normal");
    int p = StartProgramWithArguments(ProbePath(), {"wait", gate}, dir, programHide | (idle ? programIdle : 0));
    ASSERT_NE(p, 0);
    int nice = testing::NiceOf("/proc/" + std::to_string(ProgramProcessId(p)) + "/stat");
    Put(idle ? "gate-idle" : "gate-normal", "");
    WaitProgram(p);
    CloseProgram(p);
    EXPECT_EQ(nice, idle ? 19 : getpriority(PRIO_PROCESS, 0)) << (idle ? "idle" : "normal");
  }
}

TEST_F(ProgramStartTest, StandardInputIsTheNullDevice) {
  testing::RunResult r = testing::RunCollecting(ProbePath(), {"cat"}, dir);
  ASSERT_TRUE(r.started);
  EXPECT_TRUE(r.lines.empty());
  EXPECT_EQ(r.exitCode, 0);
}

TEST_F(ProgramStartTest, BareNamesAreFoundInThePathFolders) {
  MakeFolder("tools");
  std::filesystem::create_symlink(ProbePath(), dir + "tools/Tool.exe");
  std::filesystem::create_symlink(ProbePath(), dir + "tools/plain");
  setenv("PATH", (dir + "tools").c_str(), 1);
  EXPECT_EQ(FindProgram("tool.exe"), dir + "tools/Tool.exe");
  EXPECT_EQ(FindProgram("TOOL"), dir + "tools/Tool.exe");  // ".exe" added
  EXPECT_EQ(FindProgram("plain"), dir + "tools/plain");
  EXPECT_EQ(FindProgram("absent"), "");
  // An empty PATH entry does not mean the current folder.
  LinkProbe("here.exe");
  setenv("PATH", ":", 1);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  EXPECT_EQ(FindProgram("here.exe"), "");
  ASSERT_EQ(chdir("/"), 0);
}

TEST_F(ProgramStartTest, EachKindOfFileStartsItsOwnWay) {
  Put("job.BAT", "echo x\r\n");
  Put("wrap.vbs", "");
  Put("ProjectX.jar", "");
  LinkProbe("x264.exe");
  LinkProbe("ours.jar");  // a program of this system under a Java archive's name
  std::string runners = RunnerFolder();
  ASSERT_FALSE(runners.empty());
  struct Case {
    std::string program;
    std::vector<std::string> expected;
  };
  std::vector<Case> cases{
      {dir + "job.bat", {runners + "/batchrun", dir + "job.BAT", "a"}},
      {dir + "wrap.vbs", {runners + "/vbsrun", dir + "wrap.vbs", "a"}},
      {dir + "x264.exe", {dir + "x264.exe", "a"}},
      {dir + "ours.jar", {dir + "ours.jar", "a"}},
  };
  std::string java = FindProgram("java");
  if (!java.empty()) cases.push_back({dir + "projectx.jar", {java, "-jar", dir + "ProjectX.jar", "a"}});
  for (const Case& c : cases) {
    std::vector<std::string> argv;
    std::string error;
    EXPECT_TRUE(BuildProgramArgv(c.program, {"a"}, argv, error)) << c.program << ": " << error;
    EXPECT_EQ(argv, c.expected) << c.program;
  }
  std::vector<std::string> argv;
  std::string error;
  EXPECT_FALSE(BuildProgramArgv(dir + "gone.exe", {}, argv, error));
  EXPECT_NE(error.find("gone.exe"), std::string::npos) << error;
}

TEST_F(ProgramStartTest, RunnersAreFoundFromTheProgramFolder) {
  EXPECT_EQ(RunnerFolder(), testing::DistBin());
  // Neither that folder nor the test program's own folder holds the runners.
  setenv("TOLVANA_APPDIR", dir.c_str(), 1);
  EXPECT_EQ(RunnerFolder(), "");
}

TEST_F(ProgramStartTest, ABatchFileRunsWithTheRedirectionsOfItsParameterText) {
  Put("job.bat", "@\"" + ProbePath() + "\" both \"to output\" \"to error\"\r\n");
  int p = StartProgram(dir + "job.bat", " 2>\"" + dir + "crf log.txt\"", dir,
                       programReadOutput | programHide | programWait);
  ASSERT_NE(p, 0);
  std::string line;
  Lines lines;
  while (ReadProgramLine(p, line)) lines.push_back(line);
  EXPECT_EQ(lines, (Lines{"to output"}));
  EXPECT_EQ(Content("crf log.txt"), "to error\n");
  EXPECT_EQ(ProgramExitCode(p), 0);
  CloseProgram(p);
  EXPECT_EQ(StartProgram(dir + "job.bat", " | other", dir, programHide), 0);
}

TEST_F(ProgramStartTest, AVbsWrapperRunsItsBatchFileAndIsWaitedFor) {
  Put("job.bat", "@\"" + ProbePath() + "\" slow-write \"" + dir + "done.txt\" finished\r\n");
  Put("job.vbs",
      "set objShell = CreateObject(\"WScript.Shell\")\r\nobjShell.Run \"\"\"" + dir + "job.bat\"\"\",7,True\r\n");
  int p = StartProgram(dir + "job.vbs", "", dir, programMinimise | programWait);
  ASSERT_NE(p, 0);
  EXPECT_EQ(Content("done.txt"), "finished");
  EXPECT_EQ(ProgramExitCode(p), 0);
  CloseProgram(p);
}

// Whether the process `pid` has ended (or only waits to be collected by
// whoever took it over), within two seconds.
bool Ends(int pid) {
  for (int wait = 0; wait < 100; ++wait) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field, state;
    if (!(stat >> field >> field >> state) || state == "Z") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// A shell that starts `sleep` in the background, notes its number in
// dir + "pid" and then does `rest`; the number, once it is noted.
class ProgramGroupTest : public ProgramStartTest {
 protected:
  int StartShell(const std::string& rest, int flags) {
    program = StartProgramWithArguments("/bin/sh", {"-c", "sleep 300 & echo $! > pid.new && mv pid.new pid\n" + rest},
                                        dir, flags | programHide);
    EXPECT_NE(program, 0);
    for (int wait = 0; wait < 500 && !std::filesystem::exists(dir + "pid"); ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return std::atoi(Content("pid").c_str());
  }
  int program = 0;
};

TEST_F(ProgramGroupTest, AProgramOfAGroupOfItsOwnTakesWhatItLeftRunningWithIt) {
  const int left = StartShell("exit 0", programOwnGroup);
  ASSERT_GT(left, 0);
  WaitProgram(program);
  EXPECT_EQ(ProgramExitCode(program), 0);
  EXPECT_TRUE(Ends(left));
  EXPECT_FALSE(StopProgramGroup(program)) << "it has ended";
  CloseProgram(program);
}

TEST_F(ProgramGroupTest, StopProgramGroupEndsTheProgramAndAllItStarted) {
  const int started = StartShell("exec sleep 300", programOwnGroup);
  ASSERT_GT(started, 0);
  EXPECT_TRUE(ProgramRunning(program));
  EXPECT_TRUE(StopProgramGroup(program));
  WaitProgram(program);
  EXPECT_EQ(ProgramExitCode(program), 128 + SIGKILL);
  EXPECT_TRUE(Ends(started));
  CloseProgram(program);
}

TEST_F(ProgramGroupTest, AProgramWithoutAGroupOfItsOwnIsNotStoppedAsAGroup) {
  const int left = StartShell("exit 0", 0);
  ASSERT_GT(left, 0);
  WaitProgram(program);
  EXPECT_FALSE(StopProgramGroup(program));
  // What an ordinary program leaves running runs on: the test ends it.
  kill(left, SIGKILL);
  CloseProgram(program);
}

TEST(RunningProgramPath, IsTheRunningProgramsOwnFile) {
  EXPECT_EQ(RunningProgramPath(), std::filesystem::read_symlink("/proc/self/exe").string());
}

}  // namespace
}  // namespace tolvana
