// The bound of the tests' waits for a program: over once the program and
// what it started used the processor time given (also when that was done by
// short-lived children it waited for), or when it ended; a program that
// waits without working meets only the clock's backstop.
#include "platform/process/work_bound.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace tolvana::testing {
namespace {

using namespace std::chrono_literals;

// A shell running `script`, ended and reaped with the test.
class Shell {
 public:
  explicit Shell(const std::string& script) {
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid_ > 0) setpgid(pid_, pid_);
  }
  ~Shell() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// Spins in the shell itself; the same spin in children that each end well
// within a look at the processes; sleeps.
constexpr const char* Spin = "while :; do :; done";
constexpr const char* SpinInShortChildren = "while :; do sh -c 'i=0; while [ $i -lt 3000 ]; do i=$((i+1)); done'; done";
constexpr const char* Sleep = "sleep 100";

struct EndCase {
  const char* name;
  const char* script;
  const char* why;  // part of the reason the wait ended
};

class WorkBoundEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(WorkBoundEnds, WithItsReason) {
  Shell shell(GetParam().script);
  ASSERT_GT(shell.pid(), 0);
  const WorkBound bound({shell.pid()}, 0.5, 60s);
  EXPECT_FALSE(Eventually([] { return false; }, bound));
  EXPECT_NE(bound.Why().find(GetParam().why), std::string::npos) << bound.Why();
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkBoundEnds,
                         ::testing::Values(EndCase{"Spinning", Spin, "0.5 s of processor time"},
                                           EndCase{"SpinningInShortChildren", SpinInShortChildren,
                                                   "0.5 s of processor time"},
                                           EndCase{"Ending", "exit 0", "the program ended"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WorkBound, AProgramThatWaitsWithoutWorkingMeetsOnlyTheBackstop) {
  Shell shell(Sleep);
  ASSERT_GT(shell.pid(), 0);
  const WorkBound bound({shell.pid()}, 0.5, 3s);
  std::this_thread::sleep_for(1500ms);
  EXPECT_FALSE(bound.Over()) << bound.Why();
  EXPECT_FALSE(Eventually([] { return false; }, bound));
  EXPECT_NE(bound.Why().find("backstop"), std::string::npos) << bound.Why();
}

TEST(WorkBound, AWaitThatHoldsEndsAtOnce) {
  Shell shell(Sleep);
  EXPECT_TRUE(Eventually([] { return true; }, WorkBound({shell.pid()}, 0.5)));
  EXPECT_TRUE(Eventually([] { return true; }, WorkBound::ByTheClock(0ms)));
}

}  // namespace
}  // namespace tolvana::testing
