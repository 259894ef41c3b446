#pragma once
// Running one script in a child process of its own, within limits of time
// and memory, so that a crash or a hang shows as an outcome (with the
// script that caused it) instead of ending the test program.
#include <cstddef>
#include <functional>
#include <string>

namespace tolvana::fs::test {

struct SandboxLimits {
  int seconds = 10;                        // the child is ended by SIGALRM after this long
  std::size_t address_space = 3ull << 30;  // RLIMIT_AS of the child
};

struct SandboxOutcome {
  enum class Kind {
    Finished,        // the body returned
    ScriptError,     // it threw a ScriptError: `text` is its what()
    OutOfMemory,     // it threw std::bad_alloc (the address space limit was reached)
    OtherException,  // it threw something else: `text` says what
    Crashed,         // a signal ended the child: `text` names it
    TimedOut,        // the alarm ended the child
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

// "script error: ...", "crashed (Segmentation fault)", "timed out after 10 s" ...
std::string Describe(const SandboxOutcome& outcome, const SandboxLimits& limits = {});

}  // namespace tolvana::fs::test
