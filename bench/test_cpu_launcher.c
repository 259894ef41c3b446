/* Runs one test command and, when TOLVANA_TEST_CPU names a folder, writes
 * there the processor time it and every process it started used: one line of
 * user seconds, system seconds, wall seconds, exit status, the number of
 * processes still running when it ended, and the command. bench/test_cpu.sh
 * makes it the launcher of every test program (CMAKE_CROSSCOMPILING_EMULATOR);
 * without TOLVANA_TEST_CPU it only runs the command.
 *
 * It becomes the subreaper of what the test starts, so a process that outlives
 * its parent is still counted once it ends; one that is still running when the
 * test ends is not waited for, only counted in the fourth field. */
#define _GNU_SOURCE
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double Seconds(struct timeval t) { return t.tv_sec + t.tv_usec / 1e6; }

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s <command> [arguments...]\n", argv[0]);
    return 2;
  }
  const char* folder = getenv("TOLVANA_TEST_CPU");
  if (!folder || !*folder) {
    execvp(argv[1], argv + 1);
    perror(argv[1]);
    return 127;
  }
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t test = fork();
  if (test < 0) {
    perror("fork");
    return 127;
  }
  if (test == 0) {
    execvp(argv[1], argv + 1);
    perror(argv[1]);
    _exit(127);
  }
  int status = 0, test_status = 0;
  pid_t ended;
  while ((ended = waitpid(-1, &status, 0)) != test)
    if (ended < 0 && errno != EINTR) break;
  test_status = status;
  clock_gettime(CLOCK_MONOTONIC, &end);
  /* Orphans that ended already are reaped; those still running are counted. */
  int running = 0;
  for (;;) {
    ended = waitpid(-1, &status, WNOHANG);
    if (ended > 0) continue;
    if (ended == 0) running = 1;
    break;
  }
  struct rusage usage;
  getrusage(RUSAGE_CHILDREN, &usage);
  char path[4096];
  snprintf(path, sizeof path, "%s/%d.txt", folder, (int)getpid());
  FILE* out = fopen(path, "w");
  if (out) {
    double wall = (end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9;
    int code = WIFEXITED(test_status) ? WEXITSTATUS(test_status) : 128 + WTERMSIG(test_status);
    fprintf(out, "%.3f\t%.3f\t%.3f\t%d\t%d\t", Seconds(usage.ru_utime), Seconds(usage.ru_stime), wall, code, running);
    for (int i = 1; i < argc; ++i) fprintf(out, i > 1 ? " %s" : "%s", argv[i]);
    fputc('\n', out);
    fclose(out);
  }
  if (WIFSIGNALED(test_status)) {
    signal(WTERMSIG(test_status), SIG_DFL);
    raise(WTERMSIG(test_status));
  }
  return WIFEXITED(test_status) ? WEXITSTATUS(test_status) : 128 + WTERMSIG(test_status);
}
