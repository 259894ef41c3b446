// The helpers around outside programs: the start at idle priority that waits,
// the priority of a running program found by its name, and the walk through
// the console windows that minimises the one whose title matches.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "job/job_test_window.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "platform/files/files.h"
#include "platform/process/process.h"

namespace tolvana {
namespace {

using testing::MakeTempFolder;
using testing::ReadFileBytes;
using testing::RemoveTempFolder;

class ProcessHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = MakeTempFolder("procs");
    JobRecord& window = ThisJob();
    window.windowEnumStarted = 0;
    window.windowEnumHandle = 0;
    window.windowTitle.clear();
    window.matchedWindowTitle.clear();
    window.windowMatched = 0;
  }
  void TearDown() override {
    for (const int program : started) {
      if (ProgramRunning(program)) kill(ProgramProcessId(program), SIGKILL);
      WaitProgram(program);
      CloseProgram(program);
    }
    RemoveTempFolder(folder);
  }
  // The probe under another program file name, as the encoders are named.
  std::string ProbeNamed(const std::string& name) {
    const std::string link = folder + name;
    std::filesystem::create_symlink(IDLE_PROBE, link);
    return link;
  }
  int StartSleeper(const std::string& program, int flags) {
    const int number = StartProgram(program, "--sleep", "", flags);
    EXPECT_NE(number, 0) << program;
    if (number) started.push_back(number);
    return number;
  }
  static int NiceOf(int program) { return getpriority(PRIO_PROCESS, ProgramProcessId(program)); }

  std::string folder;
  std::vector<int> started;
};

TEST_F(ProcessHelpersTest, RunAndWaitRunsTheProgramAtIdlePriorityInItsFolderAndWaits) {
  const std::string work = MakeTempFolder("work");
  RunAndWaitAtIdlePriority(IDLE_PROBE, " \"" + folder + "report.txt\"", work, ShowMinimise);
  // The probe writes its report only at its end: it is there, so the call waited.
  const std::string work_without_slash = work.substr(0, work.size() - 1);
  EXPECT_EQ(ReadFileBytes(folder + "report.txt"),
            "nice=19\ncwd=" + std::filesystem::canonical(work_without_slash).string() + "\n");
  EXPECT_NE(ThisJob().idleProgram, 0);
  EXPECT_EQ(ThisJob().startupShowWindow, ShowMinimise);
  RemoveTempFolder(work);
}

TEST_F(ProcessHelpersTest, RunAndWaitReturnsAtOnceWhenTheProgramCannotStart) {
  RunAndWaitAtIdlePriority(folder + "no-such-program.exe", " x", folder, ShowMinimise);
  EXPECT_EQ(ThisJob().idleProgram, 0);
}

TEST_F(ProcessHelpersTest, TheNewestProgramOfThatNameGetsIdlePriorityWhateverTheCase) {
  const std::string name = "tvsleep" + std::to_string(getpid()) + ".exe";
  const std::string program = ProbeNamed(name);
  const int older = StartSleeper(program, programHide);
  const int newer = StartSleeper(program, programHide);
  ASSERT_TRUE(older && newer);
  const int before = NiceOf(older);
  ASSERT_LT(before, 19);

  std::string capitals = name;
  for (char& c : capitals) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  SetProcessIdlePriority(capitals);

  EXPECT_EQ(NiceOf(newer), 19);
  EXPECT_EQ(NiceOf(older), before);
}

TEST_F(ProcessHelpersTest, NoProgramOfThatNameChangesNothing) {
  const int sleeper = StartSleeper(ProbeNamed("tvidle" + std::to_string(getpid()) + ".exe"), programHide);
  const int before = NiceOf(sleeper);
  SetProcessIdlePriority("tvnothing" + std::to_string(getpid()) + ".exe");
  EXPECT_EQ(NiceOf(sleeper), before);
}

// Console windows: one per program started with a window, newest first,
// titled with the program's path.
TEST_F(ProcessHelpersTest, AMatchingTitleIsMinimised) {
  const std::string program = ProbeNamed("x264.exe");
  StartSleeper(program, 0);
  MinimiseNextWindowIfTitleMatches("x264.exe");
  EXPECT_EQ(ThisJob().windowMatched, 1);
  EXPECT_EQ(ThisJob().matchedWindowTitle, ThisJob().windowTitle);
  EXPECT_NE(ThisJob().windowTitle.find("x264.exe"), std::string::npos);
  EXPECT_TRUE(WindowMinimised(FindWindowByTitle(ThisJob().windowTitle)));
}

TEST_F(ProcessHelpersTest, TheTitleIsComparedWithItsCase) {
  StartSleeper(ProbeNamed("X264.EXE"), 0);
  MinimiseNextWindowIfTitleMatches("x264.exe");
  EXPECT_NE(ThisJob().windowTitle.find("X264.EXE"), std::string::npos) << "the window was looked at";
  EXPECT_EQ(ThisJob().windowMatched, 0);
  EXPECT_FALSE(WindowMinimised(FindWindowByTitle(ThisJob().windowTitle)));
}

TEST_F(ProcessHelpersTest, EachCallLooksAtOneWindowAndTheWalkStartsAgainAfterTheEnd) {
  StartSleeper(ProbeNamed("avs2avi.exe"), 0);
  StartSleeper(ProbeNamed("x264.exe"), 0);  // newest: first in the walk

  MinimiseNextWindowIfTitleMatches("avs2avi.exe");  // looks at x264.exe only
  EXPECT_NE(ThisJob().windowTitle.find("x264.exe"), std::string::npos);
  EXPECT_EQ(ThisJob().windowMatched, 0);

  MinimiseNextWindowIfTitleMatches("avs2avi.exe");  // the next one
  EXPECT_NE(ThisJob().windowTitle.find("avs2avi.exe"), std::string::npos);
  EXPECT_EQ(ThisJob().windowMatched, 1);

  ThisJob().matchedWindowTitle.clear();
  MinimiseNextWindowIfTitleMatches("");  // the end of the list matches nothing
  EXPECT_EQ(ThisJob().windowTitle, "");
  EXPECT_EQ(ThisJob().matchedWindowTitle, "");
  EXPECT_EQ(ThisJob().windowEnumStarted, 0);

  MinimiseNextWindowIfTitleMatches("x264.exe");  // from the top again
  EXPECT_NE(ThisJob().windowTitle.find("x264.exe"), std::string::npos);
  EXPECT_EQ(ThisJob().matchedWindowTitle, ThisJob().windowTitle);
}

TEST_F(ProcessHelpersTest, HiddenProgramsHaveNoWindowInTheWalk) {
  StartSleeper(ProbeNamed("x264.exe"), programHide);
  EXPECT_EQ(NextVisibleWindowTitle(), "");
}

}  // namespace
}  // namespace tolvana
