// The sandbox's own bounds: a child that works on without end is ended by
// its CPU time, however long the machine makes it wait for that time; one
// that waits without working by the wall-clock backstop; and what ends
// cleanly says so.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <new>
#include <stdexcept>

#include "frameserver/core/script_error.h"
#include "sandbox.h"

namespace tolvana::fs::test {
namespace {

struct BoundCase {
  const char* what;
  std::function<void()> body;
  SandboxOutcome::Kind kind;
  const char* described;  // part of Describe's text
};

void PrintTo(const BoundCase& c, std::ostream* out) { *out << c.what; }

std::atomic<unsigned long> spun{0};

const BoundCase kBounds[] = {
    {"a body that returns", [] {}, SandboxOutcome::Kind::Finished, "finished"},
    {"a body that throws a script error", [] { throw ScriptError("no such filter"); },
     SandboxOutcome::Kind::ScriptError, "script error: no such filter"},
    {"a body that computes without end",
     [] {
       for (;;) spun.fetch_add(1, std::memory_order_relaxed);
     },
     SandboxOutcome::Kind::TimedOut, "used more than its 1 s of CPU time"},
    {"a body that waits without end",
     [] {
       for (;;) pause();
     },
     SandboxOutcome::Kind::Stalled, "still ran after 20 s, having used "},
    {"a body that asks for more memory than the limit",
     [] {
       // Called as a function, the allocation cannot be left out by the compiler.
       volatile char* block = static_cast<volatile char*>(::operator new(std::size_t(8) << 30));
       block[0] = 1;
       throw std::runtime_error("allocated");
     },
     SandboxOutcome::Kind::OutOfMemory, "out of memory within"},
};

class SandboxBoundTest : public ::testing::TestWithParam<BoundCase> {};

TEST_P(SandboxBoundTest, EndsAsItsOutcomeTells) {
  const BoundCase& c = GetParam();
#ifdef __SANITIZE_ADDRESS__
  if (c.kind == SandboxOutcome::Kind::OutOfMemory) GTEST_SKIP() << "no address-space limit under AddressSanitizer";
#endif
  SandboxLimits limits;
  limits.seconds = 1;
  const SandboxOutcome outcome = RunSandboxed(c.body, limits);
  EXPECT_EQ(outcome.kind, c.kind) << Describe(outcome, limits);
  EXPECT_NE(Describe(outcome, limits).find(c.described), std::string::npos) << Describe(outcome, limits);
}

INSTANTIATE_TEST_SUITE_P(Bodies, SandboxBoundTest, ::testing::ValuesIn(kBounds),
                         [](const ::testing::TestParamInfo<BoundCase>& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace tolvana::fs::test
