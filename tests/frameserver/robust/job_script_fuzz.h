#pragma once
// The fuzz run over the scripts of a real job (job_script_seeds.h): each
// mutated script (script_mutator.h) is opened and played briefly
// (script_play.h) in a child process of its own (sandbox.h). Every one must
// give a clip or a script error; anything else is reported as a test
// failure with the script that caused it.
#include <cstdint>

namespace tolvana::fs::test {

// `cases` scripts from `seed`; stops after ten failures.
void FuzzJobScripts(int cases, std::uint32_t seed);

// An int from the environment variable `name`, else `dflt`.
int IntFromEnvironment(const char* name, int dflt);

}  // namespace tolvana::fs::test
