// The scripts of a real job, mutated from a fixed seed (numbers at the
// edges of what they hold, other strings, tokens and lines dropped, doubled
// or added), each opened and played briefly in a child process of its own
// with limits of time and memory: every one gives a clip or a script error,
// never a crash, another exception, a hang or an allocation beyond the
// limit. The run takes a few seconds; TOLVANA_FUZZ_CASES and
// TOLVANA_FUZZ_SEED ask for another number of cases and another seed.
#include "job_script_fuzz.h"

#include <gtest/gtest.h>

namespace tolvana::fs::test {
namespace {

TEST(JobScriptFuzz, MutatedJobScriptsPlayOrGiveAScriptError) {
  FuzzJobScripts(IntFromEnvironment("TOLVANA_FUZZ_CASES", 400),
                 static_cast<std::uint32_t>(IntFromEnvironment("TOLVANA_FUZZ_SEED", 20240611)));
}

}  // namespace
}  // namespace tolvana::fs::test
