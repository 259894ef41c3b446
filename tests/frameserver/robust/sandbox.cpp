/*
 * Runs a function in a forked child under kernel limits and works out how it ended. The child sets
 * its limits, runs the body and sends one report through a pipe; the parent reads the pipe to its
 * end, then collects the exit status and CPU time. A signal that ended the child outranks the
 * report, which counts only after a normal exit.
 */
#include "sandbox.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "frameserver/core/script_error.h"

namespace tolvana::fs::test {

namespace {

// The child's report on the pipe: one byte of kind, then the text.
void Report(int fd, SandboxOutcome::Kind kind, const std::string& text) {
  // Finished is 0, so its report is a single zero byte: the string is built by length, and the
  // parent still sees it as not empty.
  const char k = static_cast<char>(kind);
  std::string message(1, k);
  message += text;
  // write may take only a part of the message, so the loop sends the rest.
  for (std::size_t done = 0; done < message.size();) {
    const ssize_t n = write(fd, message.data() + done, message.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

[[noreturn]] void RunChild(int fd, const std::function<void()>& body, const SandboxLimits& limits) {
#ifndef __SANITIZE_ADDRESS__
  // AddressSanitizer maps terabytes of shadow memory, which no address-space
  // limit allows; under it, the frameserver's own limits bound what a case takes.
  const rlimit memory{limits.address_space, limits.address_space};
  setrlimit(RLIMIT_AS, &memory);
#endif
  const rlimit no_core{0, 0};
  // A crash is an expected outcome here and leaves no core file behind.
  setrlimit(RLIMIT_CORE, &no_core);
  // SIGXCPU at the soft limit; SIGKILL at the hard one, should the child
  // catch or block the first.
  const rlim_t cpu = static_cast<rlim_t>(limits.seconds);
  // With a limit of 10 seconds, SIGXCPU comes at 10 and SIGKILL at 12.
  const rlimit cpu_time{cpu, cpu + 2};
  setrlimit(RLIMIT_CPU, &cpu_time);
  // fork hands down the parent's signal settings; were either signal ignored there, its limit
  // would not end the child.
  signal(SIGXCPU, SIG_DFL);
  signal(SIGALRM, SIG_DFL);
  alarm(static_cast<unsigned>(limits.backstopSeconds()));
  try {
    body();
    Report(fd, SandboxOutcome::Kind::Finished, "");
  } catch (const ScriptError& e) {
    Report(fd, SandboxOutcome::Kind::ScriptError, e.what());
  } catch (const std::bad_alloc& e) {
    Report(fd, SandboxOutcome::Kind::OutOfMemory, e.what());
  } catch (const std::exception& e) {
    Report(fd, SandboxOutcome::Kind::OtherException, e.what());
  } catch (...) {
    Report(fd, SandboxOutcome::Kind::OtherException, "an exception of unknown type");
  }
  // Reached after a caught exception too, so the exit code says nothing about the outcome.
  _exit(0);  // no destructors, atexit handlers or test-framework teardown of the parent's state
}

double CpuSeconds(const rusage& usage) {
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::string SecondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", seconds);
  return text;
}

}  // namespace

SandboxOutcome RunSandboxed(const std::function<void()>& body, const SandboxLimits& limits) {
  SandboxOutcome outcome;
  int fds[2];
  if (pipe(fds) != 0) {
    outcome.kind = SandboxOutcome::Kind::OtherException;
    outcome.text = "no pipe for the child";
    return outcome;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    RunChild(fds[1], body, limits);
  }
  // While the parent holds a write end, read never reports the end of the pipe and the loop below
  // would not finish.
  close(fds[1]);
  std::string report;
  char buffer[4096];
  // Reading comes before waiting: a report larger than the pipe's buffer would otherwise block the
  // child while the parent waits for it.
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    report.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  const double cpu = CpuSeconds(usage);
  const int signal_number = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  // SIGKILL counts as a timeout only if the CPU time was used up: with a limit of 10, a child
  // killed after 3 seconds of CPU time is a crash.
  if (signal_number == SIGXCPU || (signal_number == SIGKILL && cpu >= limits.seconds)) {
    outcome.kind = SandboxOutcome::Kind::TimedOut;
    outcome.text = SecondsText(cpu);
  } else if (signal_number == SIGALRM) {
    outcome.kind = SandboxOutcome::Kind::Stalled;
    outcome.text = SecondsText(cpu);
  } else if (signal_number != 0) {
    outcome.kind = SandboxOutcome::Kind::Crashed;
    outcome.text = strsignal(signal_number);
  } else if (report.empty()) {
    // The body ended the process itself, for example by calling _exit(3).
    outcome.kind = SandboxOutcome::Kind::Crashed;
    outcome.text = "exit code " + std::to_string(WEXITSTATUS(status)) + " without a report";
  } else {
    outcome.kind = static_cast<SandboxOutcome::Kind>(report[0]);
    outcome.text = report.substr(1);
  }
  return outcome;
}

std::string Describe(const SandboxOutcome& o, const SandboxLimits& limits) {
  switch (o.kind) {
    case SandboxOutcome::Kind::Finished:
      return "finished";
    case SandboxOutcome::Kind::ScriptError:
      return "script error: " + o.text;
    case SandboxOutcome::Kind::OutOfMemory:
      // The shift turns bytes into MiB: the default 3 << 30 gives 3072.
      return "out of memory within " + std::to_string(limits.address_space >> 20) + " MiB: " + o.text;
    case SandboxOutcome::Kind::OtherException:
      return "exception: " + o.text;
    case SandboxOutcome::Kind::Crashed:
      return "crashed (" + o.text + ")";
    case SandboxOutcome::Kind::TimedOut:
      return "used more than its " + std::to_string(limits.seconds) + " s of CPU time (" + o.text + ")";
    case SandboxOutcome::Kind::Stalled:
      return "still ran after " + std::to_string(limits.backstopSeconds()) + " s, having used " + o.text +
             " of CPU time";
  }
  return "";
}

}  // namespace tolvana::fs::test
