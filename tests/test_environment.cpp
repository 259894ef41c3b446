// Every test program starts with the environment of the build it belongs to,
// unless its caller set these already: the laid-out program folder, the
// source tree, the headless toolkit, and the frameserver's source indexes in
// the build tree rather than the user's cache. It is set before any other
// initialisation of the program, as tables of cases read it when they are
// built.
#include <stdlib.h>

namespace {

__attribute__((constructor(101))) void SetTestEnvironment() {
  setenv("TOLVANA_DIST", TOLVANA_TEST_DIST, 0);
  setenv("TOLVANA_SOURCE", TOLVANA_TEST_SOURCE, 0);
  setenv("TOLVANA_HEADLESS", "1", 0);
  setenv("XDG_CACHE_HOME", TOLVANA_TEST_CACHE, 0);
}

}  // namespace
