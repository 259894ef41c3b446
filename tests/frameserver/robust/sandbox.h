#pragma once
// Running one script in a child process of its own, within limits of CPU
// time and memory, so that a crash or a hang shows as an outcome (with the
// script that caused it) instead of ending the test program. The bound is
// the child's CPU time, which other work on the machine does not use up;
// a child that waits without working is ended by a wall-clock backstop
// far beyond it.
#include <cstddef>
#include <functional>
#include <string>

namespace tolvana::fs::test {

struct SandboxLimits {
  int seconds = 10;                        // CPU seconds of the child (RLIMIT_CPU), all its threads together
  std::size_t address_space = 3ull << 30;  // RLIMIT_AS of the child
  // The child still running after this many wall-clock seconds is ended
  // (SIGALRM): a child that sleeps or waits uses no CPU time.
  int backstopSeconds() const { return 20 * seconds; }
};

struct SandboxOutcome {
  enum class Kind {
    Finished,        // the body returned
    ScriptError,     // it threw a ScriptError: `text` is its what()
    OutOfMemory,     // it threw std::bad_alloc (the address space limit was reached)
    OtherException,  // it threw something else: `text` says what
    Crashed,         // a signal ended the child: `text` names it
    TimedOut,        // it used up its CPU time: `text` says how much it used
    Stalled,         // the wall-clock backstop ended it while it used little CPU time
  };
  Kind kind = Kind::Crashed;
  std::string text;

  // A value or a refusal: what every script must end in.
  bool clean() const { return kind == Kind::Finished || kind == Kind::ScriptError; }
};

// Runs `body` in a forked child with the limits set; the child never
// returns into the test program. `body` must not use test assertions: it
// reports by returning or throwing.
SandboxOutcome RunSandboxed(const std::function<void()>& body, const SandboxLimits& limits = {});

// "script error: ...", "crashed (Segmentation fault)", "used more than its 10 s of CPU time" ...
std::string Describe(const SandboxOutcome& outcome, const SandboxLimits& limits = {});

}  // namespace tolvana::fs::test
