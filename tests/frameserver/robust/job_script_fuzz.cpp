/*
 * Plays mutated job scripts one at a time, each in a forked child working in the run's temporary
 * folder, and turns every unclean outcome into a test failure that carries the script. The parent
 * mutates the text and keeps the counts; the child writes the script, changes into the folder and
 * plays it. The source script must be in place before the first case, since job scripts open it by
 * its bare name.
 */
#include "job_script_fuzz.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "frameserver/capi/engine.h"
#include "frameserver/io/io_test_support.h"
#include "job_script_seeds.h"
#include "sandbox.h"
#include "script_mutator.h"
#include "script_play.h"

namespace tolvana::fs::test {

namespace {
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
}  // namespace

int IntFromEnvironment(const char* name, int dflt) {
  const char* v = std::getenv(name);
  // An empty value counts as unset; text that is no number gives 0 from atoi.
  return v && *v ? std::atoi(v) : dflt;
}

void FuzzJobScripts(int cases, std::uint32_t seed) {
  tolvana::testing::TempFolder dir;
  ASSERT_FALSE(dir.path().empty());
  WriteText(dir / "source.avs", tolvana::testing::WithCrLf(kSourceScript));
  const SandboxLimits limits;
  ScriptMutator mutator(seed);
  int played = 0, refused = 0, failures = 0;
  for (int i = 0; i < cases && failures < 10; ++i) {
    // The scripts take turns: with eight of them, case 9 is the second one again.
    const JobScript& job = JobScripts()[static_cast<std::size_t>(i) % JobScripts().size()];
    const std::string text = mutator.Mutate(tolvana::testing::WithCrLf(job.text));
    const std::string path = dir / job.name;
    const SandboxOutcome outcome = RunSandboxed(
        [&] {
          WriteText(path, text);
          // What the scripts write (AutoCrop.log, frame.txt) stays in the folder.
          if (chdir(dir.path().c_str()) != 0) throw std::runtime_error("no working folder");
          auto env = CreateScriptEnvironment();
          OpenAndPlayBriefly(*env, path);
        },
        limits);
    if (outcome.kind == SandboxOutcome::Kind::Finished) ++played;
    if (outcome.kind == SandboxOutcome::Kind::ScriptError) ++refused;
    if (!outcome.clean()) {
      ++failures;
      ADD_FAILURE() << "case " << i << " of seed " << seed << " (" << job.name << "): " << Describe(outcome, limits)
                    << "\n"
                    << text;
    }
  }
  // The mutations leave many scripts working and break many.
  if (cases >= 200) {
    // With 400 cases, at least 41 must play and 41 be refused.
    EXPECT_GT(played, cases / 10);
    EXPECT_GT(refused, cases / 10);
  }
}

}  // namespace tolvana::fs::test
