#pragma once
// How long a test waits for what a program under test does: until the
// program, and what works for it, have used so many seconds of processor
// time since the wait began. On a machine loaded by other work the program
// gets its share of the processors late, and a wait by the clock would end
// before it had done what it does in that time on an idle machine; a wait by
// its processor time lasts as long as the machine makes it. The clock bounds
// a wait only as the backstop for a program that hangs without working, and
// a wait ends at once when the program has ended.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tolvana::testing {

// The backstop of a wait for a step of a program (a window, a text, an end):
// far beyond what the slowest machine takes, below CTest's time-out, so that
// a hang fails the test with what the program said.
constexpr std::chrono::seconds HangBackstop{300};
// The backstop of a wait for a whole job or queue.
constexpr std::chrono::seconds JobHangBackstop{1500};

// A process as its stat file shows it.
struct ProcessTimes {
  pid_t parent = 0;
  char state = '?';
  long long ticks = 0;  // user and system time of all its threads and of the children it waited for
};

// Every process of the machine by its id (those that end while they are
// read are left out).
inline std::map<pid_t, ProcessTimes> EveryProcess() {
  std::map<pid_t, ProcessTimes> found;
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  while (const dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    char path[64], stat[1024];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    std::FILE* file = std::fopen(path, "r");
    if (!file) continue;
    const std::size_t size = std::fread(stat, 1, sizeof stat - 1, file);
    std::fclose(file);
    stat[size] = '\0';
    // The name, in parentheses, may hold spaces and parentheses itself.
    const char* after = nullptr;
    for (const char* at = stat; *at; ++at)
      if (*at == ')') after = at + 1;
    ProcessTimes times;
    long long user = 0, system = 0, childrenUser = 0, childrenSystem = 0;
    int parent = 0;
    if (!after || std::sscanf(after, " %c %d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lld %lld %lld %lld", &times.state,
                              &parent, &user, &system, &childrenUser, &childrenSystem) != 6)
      continue;
    times.parent = parent;
    times.ticks = user + system + childrenUser + childrenSystem;
    found[static_cast<pid_t>(pid)] = times;
  }
  closedir(proc);
  return found;
}

// The bound of a wait for `workers`: the program waited for first, then
// what else works for it (its X server); each counts with every process
// descended from it (what the program starts). Without workers, a bound
// by the clock alone: for one attempt of a retry whose loop a bound by
// work ends.
class WorkBound {
 public:
  WorkBound(std::vector<pid_t> workers, double cpuSeconds, std::chrono::seconds backstop = HangBackstop)
      : workers_(std::move(workers)),
        ticks_(static_cast<long long>(cpuSeconds * sysconf(_SC_CLK_TCK))),
        seconds_(cpuSeconds),
        deadline_(Clock::now() + backstop) {
    if (!workers_.empty()) Sample();
  }
  static WorkBound ByTheClock(std::chrono::milliseconds timeout) { return WorkBound(timeout); }

  // Whether the wait is over: the work used up, the program ended, or the
  // backstop passed. The processes are read at most twice a second.
  bool Over() const {
    if (over_) return true;
    const auto now = Clock::now();
    if (now >= deadline_) return End(workers_.empty() ? "the time given passed" : "the clock's backstop passed");
    if (workers_.empty() || now < nextSample_) return false;
    if (!Sample()) return End("the program ended");
    if (used_ >= ticks_) return End("it used " + Seconds(seconds_) + " of processor time");
    return false;
  }
  // Why it is over, for the failure's message.
  const std::string& Why() const { return why_; }

 private:
  using Clock = std::chrono::steady_clock;
  explicit WorkBound(std::chrono::milliseconds timeout) : deadline_(Clock::now() + timeout) {}

  static std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", seconds);
    return text;
  }
  bool End(const std::string& why) const {
    over_ = true;
    why_ = "the wait ended when " + why;
    return true;
  }

  // Adds what the workers and their descendants used since the last look;
  // false when the program (the first worker) no longer runs. Each counts
  // with the children it waited for: a child that ends moves its time into
  // its parent's, and the sum only grows, unless a process that left the
  // tree took its time away (an orphan ended by init), which is not taken
  // back from what was counted.
  bool Sample() const {
    nextSample_ = Clock::now() + std::chrono::milliseconds(500);
    const std::map<pid_t, ProcessTimes> every = EveryProcess();
    std::multimap<pid_t, pid_t> children;
    for (const auto& [pid, times] : every) children.emplace(times.parent, pid);
    std::vector<pid_t> next;
    for (pid_t worker : workers_)
      if (every.count(worker)) next.push_back(worker);
    std::set<pid_t> seen;
    long long ticks = 0;
    while (!next.empty()) {
      const pid_t pid = next.back();
      next.pop_back();
      if (!seen.insert(pid).second) continue;
      ticks += every.at(pid).ticks;
      const auto [first, last] = children.equal_range(pid);
      for (auto child = first; child != last; ++child) next.push_back(child->second);
    }
    if (looked_) used_ += std::max(0LL, ticks - lastTicks_);
    lastTicks_ = ticks;
    looked_ = true;
    const auto program = every.find(workers_.front());
    return program != every.end() && program->second.state != 'Z' && program->second.state != 'X';
  }

  std::vector<pid_t> workers_;
  long long ticks_ = 0;
  double seconds_ = 0;
  Clock::time_point deadline_;
  mutable Clock::time_point nextSample_{};
  mutable long long lastTicks_ = 0;
  mutable long long used_ = 0;
  mutable bool looked_ = false;
  mutable bool over_ = false;
  mutable std::string why_;
};

// A wait for what this process does itself (a window of its own toolkit, a
// job of its own), with what it started: its X server, a job's programs.
inline WorkBound WorkOfThisProcess(double cpuSeconds, std::chrono::seconds backstop = HangBackstop) {
  return WorkBound({getpid()}, cpuSeconds, backstop);
}

// Waits in steps of `step` until `holds`; a failure saying why the wait
// ended when `bound` was over first.
inline ::testing::AssertionResult Eventually(const std::function<bool()>& holds, const WorkBound& bound,
                                             std::chrono::milliseconds step = std::chrono::milliseconds(50)) {
  for (;;) {
    if (holds()) return ::testing::AssertionSuccess();
    if (bound.Over()) return ::testing::AssertionFailure() << bound.Why();
    std::this_thread::sleep_for(step);
  }
}

}  // namespace tolvana::testing
