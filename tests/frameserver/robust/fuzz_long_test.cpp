// The long fuzz run: the job scripts' fuzz run (job_script_fuzz.h) with
// 20000 cases from seeds of their own, some minutes long. The test command
// leaves its label out; it runs with `ctest -L long`.
#include <gtest/gtest.h>

#include "job_script_fuzz.h"

namespace tolvana::fs::test {
namespace {

TEST(JobScriptFuzzLong, TwentyThousandMutatedJobScriptsPlayOrGiveAScriptError) {
  const int cases = IntFromEnvironment("TOLVANA_FUZZ_CASES", 20000);
  const auto first_seed = static_cast<std::uint32_t>(IntFromEnvironment("TOLVANA_FUZZ_SEED", 1));
  for (std::uint32_t seed = first_seed; seed < first_seed + 4; ++seed) FuzzJobScripts(cases / 4, seed);
}

}  // namespace
}  // namespace tolvana::fs::test
