// Every test program starts with the environment of the build it belongs to,
// unless its caller set these already: the laid-out program folder, the
// source tree, the headless toolkit, and the frameserver's source indexes in
// the build tree rather than the user's cache. It is set before any other
// initialisation of the program, as tables of cases read it when they are
// built.
#include <stdlib.h>

// In a sanitizer build (TOLVANA_ASAN), the leaks of libraries not ours are
// suppressed (tests/lsan.supp), undefined behaviour is reported with its
// stack, and freed memory is held back 128 MB at most, as tests measure the
// process's peak memory. The test program takes these as its defaults; the
// programs it starts, which are instrumented too, find them in the environment.
#ifdef __SANITIZE_ADDRESS__
#define TOLVANA_TEST_ASAN_OPTIONS "quarantine_size_mb=128"
#define TOLVANA_TEST_LSAN_OPTIONS "suppressions=" TOLVANA_TEST_SOURCE "/tests/lsan.supp"
#define TOLVANA_TEST_UBSAN_OPTIONS "print_stacktrace=1"

extern "C" const char* __asan_default_options() { return TOLVANA_TEST_ASAN_OPTIONS; }
extern "C" const char* __lsan_default_options() { return TOLVANA_TEST_LSAN_OPTIONS; }
extern "C" const char* __ubsan_default_options() { return TOLVANA_TEST_UBSAN_OPTIONS; }
#endif

namespace {

__attribute__((constructor(101))) void SetTestEnvironment() {
  setenv("TOLVANA_DIST", TOLVANA_TEST_DIST, 0);
  setenv("TOLVANA_SOURCE", TOLVANA_TEST_SOURCE, 0);
  setenv("TOLVANA_HEADLESS", "1", 0);
  setenv("XDG_CACHE_HOME", TOLVANA_TEST_CACHE, 0);
#ifdef __SANITIZE_ADDRESS__
  setenv("ASAN_OPTIONS", TOLVANA_TEST_ASAN_OPTIONS, 0);
  setenv("LSAN_OPTIONS", TOLVANA_TEST_LSAN_OPTIONS, 0);
  setenv("UBSAN_OPTIONS", TOLVANA_TEST_UBSAN_OPTIONS, 0);
#endif
}

}  // namespace
