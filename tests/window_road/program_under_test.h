#pragma once
// The program as a user starts it, from its program folder, while the test
// goes on beside it.
#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/process/work_bound.h"

namespace tolvana::window_road {

// The CPU time the program, and each program it starts, may use (RLIMIT_CPU,
// all its threads together): a program that works on without end is ended
// by SIGXCPU however loaded the machine is.
constexpr rlim_t CpuSecondsOfEachProcess = 900;

class RunningProgram {
 public:
  RunningProgram() = default;
  ~RunningProgram();  // ends the program if it still runs, and what it started
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // Starts `folder`/`name` with `arguments` in `folder`, in a process group
  // of its own, with the test's environment changed by `set` ("NAME=value")
  // and without the variables named in `unset`; its output and errors go to
  // `outputFile`.
  bool Start(const std::string& folder, const std::string& name, const std::vector<std::string>& set,
             const std::vector<std::string>& unset, const std::string& outputFile,
             const std::vector<std::string>& arguments = {});
  bool Running();
  pid_t pid() const { return pid_; }
  // Waits for the end; a failure saying why when it still ran once it, and
  // what it started, had used `cpuSeconds` of processor time since, or
  // `backstop` had passed.
  ::testing::AssertionResult WaitForExit(double cpuSeconds, int& exitCode,
                                         std::chrono::seconds backstop = testing::HangBackstop);

 private:
  pid_t pid_ = -1;
  int status_ = 0;
  bool ended_ = false;
};

}  // namespace tolvana::window_road
