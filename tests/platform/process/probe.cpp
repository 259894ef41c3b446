// A small program that the process and runner tests start, to see what a
// started program receives and to behave in known ways.
//   probe args A B ...          prints each argument as "[A]" on its own line
//   probe out TEXT / err TEXT   prints TEXT on standard output / error
//   probe both OUT ERR          OUT on standard output, then ERR on standard error
//   probe raw TEXT              writes TEXT as it is, no line end added
//   probe cat                   copies standard input to standard output
//   probe upper                 the same in capitals
//   probe cwd                   prints the current folder
//   probe exit N                ends with exit code N
//   probe first-then FILE       prints "first", waits for FILE, prints "second"
//   probe wait FILE             waits for FILE with a second thread running
//   probe slow-write FILE TEXT  waits a moment, then writes TEXT to FILE
//   probe exists FILE           prints "yes" or "no"
//   probe show out|err TEXT FILE  writes TEXT as it is to standard output or
//                               error, then waits for FILE
//   probe keep-writing N FILE   writes N progress lines a little apart, then
//                               writes to FILE how many writes succeeded
// Started under the name xdg-open it writes its arguments, one a line, to the
// file named by PROBE_RECORD.
// Waits for a file give up after a minute so that a broken test cannot hang.
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

bool Exists(const char* path) { return access(path, F_OK) == 0; }

void WaitForFile(const char* path) {
  for (int i = 0; i < 6000 && !Exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void Copy(bool upper) {
  int c;
  while ((c = std::getchar()) != EOF) std::putchar(upper ? std::toupper(c) : c);
}

}  // namespace

int main(int argc, char** argv) {
  std::string self = argv[0];
  std::string base = self.substr(self.rfind('/') == std::string::npos ? 0 : self.rfind('/') + 1);
  if (base == "xdg-open") {
    const char* record = std::getenv("PROBE_RECORD");
    std::FILE* out = record ? std::fopen(record, "wb") : nullptr;
    if (!out) return 1;
    for (int i = 1; i < argc; ++i) std::fprintf(out, "%s\n", argv[i]);
    std::fclose(out);
    return 0;
  }
  if (argc < 2) return 2;
  std::string mode = argv[1];
  if (mode == "args") {
    for (int i = 2; i < argc; ++i) std::printf("[%s]\n", argv[i]);
  } else if (mode == "out" && argc == 3) {
    std::printf("%s\n", argv[2]);
  } else if (mode == "err" && argc == 3) {
    std::fprintf(stderr, "%s\n", argv[2]);
  } else if (mode == "both" && argc == 4) {
    std::printf("%s\n", argv[2]);
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", argv[3]);
  } else if (mode == "raw" && argc == 3) {
    std::fputs(argv[2], stdout);
  } else if (mode == "cat" || mode == "upper") {
    Copy(mode == "upper");
  } else if (mode == "cwd") {
    char buffer[4096];
    std::printf("%s\n", getcwd(buffer, sizeof buffer) ? buffer : "?");
  } else if (mode == "exit" && argc == 3) {
    return std::atoi(argv[2]);
  } else if (mode == "first-then" && argc == 3) {
    std::printf("first\n");
    std::fflush(stdout);
    WaitForFile(argv[2]);
    std::printf("second\n");
  } else if (mode == "wait" && argc == 3) {
    std::thread helper([&] { WaitForFile(argv[2]); });
    WaitForFile(argv[2]);
    helper.join();
  } else if (mode == "slow-write" && argc == 4) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) return 1;
    std::fputs(argv[3], out);
    std::fclose(out);
  } else if (mode == "show" && argc == 5) {
    std::FILE* to = std::string(argv[2]) == "err" ? stderr : stdout;
    std::fputs(argv[3], to);
    std::fflush(to);
    WaitForFile(argv[4]);
  } else if (mode == "keep-writing" && argc == 4) {
    const int count = std::atoi(argv[2]);
    int written = 0;
    for (int i = 1; i <= count; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (std::fprintf(stdout, " %d%%\r", i) > 0 && std::fflush(stdout) == 0) ++written;
    }
    std::FILE* out = std::fopen(argv[3], "wb");
    if (!out) return 1;
    std::fprintf(out, "%d", written);
    std::fclose(out);
  } else if (mode == "exists" && argc == 3) {
    std::printf("%s\n", Exists(argv[2]) ? "yes" : "no");
  } else {
    return 2;
  }
  return 0;
}
