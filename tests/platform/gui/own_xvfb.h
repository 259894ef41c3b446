#pragma once
// A virtual X server of the test's own, on a display number of this process
// (Xvfb reports on a pipe once it is ready, or ends when the number is taken;
// then the next number is tried), so tests running side by side never
// collide. Once it runs, DISPLAY names it; it goes with the test process,
// however the test ends.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace tolvana::testing {

// The server on `display` with a screen of `screen` ("1280x1024x24"); its
// process id, or -1 when it did not start there.
inline pid_t StartXvfbOn(int display, const std::string& screen) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t server = fork();
  if (server == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(fds[0]);
    const std::string number = ":" + std::to_string(display), fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", number.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string reported;
  char ch;
  while (read(fds[0], &ch, 1) == 1 && ch != '\n') reported += ch;
  close(fds[0]);
  if (server > 0 && reported == std::to_string(display)) {
    setenv("DISPLAY", (":" + reported).c_str(), 1);
    return server;
  }
  if (server > 0) {
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
  }
  return -1;
}

// A server on a free display number; -1 when none could be started.
inline pid_t StartXvfb(const std::string& screen = "1280x1024x24") {
  for (int attempt = 0; attempt < 20; ++attempt) {
    const pid_t server = StartXvfbOn(200 + (getpid() * 31 + attempt * 977) % 30000, screen);
    if (server > 0) return server;
  }
  return -1;
}

// Ends the server, if it runs, and marks it ended.
inline void StopXvfb(pid_t& server) {
  if (server <= 0) return;
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  server = -1;
}

}  // namespace tolvana::testing
