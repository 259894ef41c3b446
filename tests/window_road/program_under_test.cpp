/*
 * Starts a program in a process group of its own, waits for its end and clears away what is left
 * of it. Start forks and stores the pid, Running collects the exit status once, and WaitForExit
 * turns that status into an exit code. The destructor asks the group to stop and then kills it.
 */
#include "window_road/program_under_test.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tolvana::window_road {

namespace {

std::string NameOf(const std::string& variable) { return variable.substr(0, variable.find('=')); }

// The test's environment with `set` put in and the names of `unset` taken out.
std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& set,
                                            const std::vector<std::string>& unset) {
  // The set names are dropped too, so the copy appended at the end replaces the inherited entry of
  // that name.
  std::vector<std::string> names;
  for (const std::string& variable : set) names.push_back(NameOf(variable));
  names.insert(names.end(), unset.begin(), unset.end());
  std::vector<std::string> changed;
  for (char** variable = environ; *variable; ++variable) {
    const std::string text = *variable;
    bool replaced = false;
    for (const std::string& name : names) replaced = replaced || NameOf(text) == name;
    if (!replaced) changed.push_back(text);
  }
  changed.insert(changed.end(), set.begin(), set.end());
  return changed;
}

}  // namespace

RunningProgram::~RunningProgram() {
  // Must come first: kill with a pid of 0 would signal the test's own group.
  if (pid_ <= 0) return;
  if (Running()) {
    kill(-pid_, SIGTERM);
    int exitCode = 0;
    if (!WaitForExit(10, exitCode, std::chrono::seconds(60))) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, &status_, 0);
    }
  }
  // What it started may run on after it ended (a job's outside programs).
  kill(-pid_, SIGKILL);
}

bool RunningProgram::Start(const std::string& folder, const std::string& name, const std::vector<std::string>& set,
                           const std::vector<std::string>& unset, const std::string& outputFile,
                           const std::vector<std::string>& arguments) {
  // Opened before the child changes folder, so a relative path counts from the test's folder. The
  // descriptor closes at exec, but its dup2 copies on 1 and 2 stay open.
  const int output = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (output < 0) return false;
  // Everything the child needs is made before the fork: the test has threads.
  const std::string program = "./" + name;
  std::vector<std::string> environment = ChangedEnvironment(set, unset);
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    setpgid(0, 0);
    // The soft limit raises SIGXCPU; two CPU seconds later the hard limit kills the process if it
    // ran on.
    const rlimit cpu{CpuSecondsOfEachProcess, CpuSecondsOfEachProcess + 2};
    setrlimit(RLIMIT_CPU, &cpu);
    signal(SIGXCPU, SIG_DFL);
    if (chdir(folder.c_str()) != 0) _exit(126);
    const int input = open("/dev/null", O_RDONLY);
    dup2(input, 0);
    dup2(output, 1);
    dup2(output, 2);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(output);
  if (pid_ > 0) setpgid(pid_, pid_);  // either side may come first
  return pid_ > 0;
}

bool RunningProgram::Running() {
  if (pid_ <= 0 || ended_) return false;
  // A pid can be collected only once, so ended_ keeps later calls from waiting again.
  if (waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
  return !ended_;
}

::testing::AssertionResult RunningProgram::WaitForExit(double cpuSeconds, int& exitCode,
                                                       std::chrono::seconds backstop) {
  if (pid_ <= 0) return ::testing::AssertionFailure() << "the program was not started";
  ::testing::AssertionResult ended =
      testing::Eventually([&] { return !Running(); }, testing::WorkBound({pid_}, cpuSeconds, backstop));
  // A death by signal 9 gives 128 + 9 = 137. When the bound runs out first, exitCode stays
  // untouched.
  if (ended) exitCode = WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
  return ended;
}

}  // namespace tolvana::window_road
