// The long fuzz run: the job scripts' fuzz run (job_script_fuzz.h) with
// 20000 cases from seeds of their own, some minutes long. It runs only when
// TOLVANA_FUZZ_LONG=1 is set (TOLVANA_FUZZ_LONG=1 ctest -L fuzz_long).
#include <gtest/gtest.h>

#include "job_script_fuzz.h"

namespace tolvana::fs::test {
namespace {

TEST(JobScriptFuzzLong, TwentyThousandMutatedJobScriptsPlayOrGiveAScriptError) {
  if (IntFromEnvironment("TOLVANA_FUZZ_LONG", 0) != 1) GTEST_SKIP() << "the long run wants TOLVANA_FUZZ_LONG=1";
  const int cases = IntFromEnvironment("TOLVANA_FUZZ_CASES", 20000);
  const auto first_seed = static_cast<std::uint32_t>(IntFromEnvironment("TOLVANA_FUZZ_SEED", 1));
  for (std::uint32_t seed = first_seed; seed < first_seed + 4; ++seed) FuzzJobScripts(cases / 4, seed);
}

}  // namespace
}  // namespace tolvana::fs::test
