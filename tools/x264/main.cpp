// exe/encoder/x264.exe: runs Debian's x264 on the command line the program
// writes. The old options are translated (option_rules.h), .avs input is read
// through our libavisynth.so (lib/ of the program folder, put on
// LD_LIBRARY_PATH; in a sanitizer build the sanitizer's runtime is put on
// LD_PRELOAD for it), and an .mp4 output is made through an intermediate file.
// x264's own console output and exit code reach the caller unchanged.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "library_path.h"
#include "mp4_output.h"
#include "option_rules.h"

namespace {

constexpr const char* kX264 = "/usr/bin/x264";

int Fail(const std::string& message) {
  std::fprintf(stderr, "x264.exe: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tolvana::x264;
  std::vector<std::string> args(argv + 1, argv + argc);
  TranslatedCommand command = TranslateArguments(args);
  AddOwnLibraryFolder();
  PreloadSanitizerRuntime();

  std::vector<std::string> x264_argv = {kX264};
  if (!command.mp4_arg) {
    x264_argv.insert(x264_argv.end(), command.args.begin(), command.args.end());
    std::vector<char*> raw;
    for (std::string& a : x264_argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    execv(kX264, raw.data());
    return Fail(std::string("cannot run ") + kX264 + ": " + std::strerror(errno));
  }

  std::string error;
  std::string stream = CreateFileBeside(command.mp4_path, ".mkv", error);
  if (stream.empty()) return Fail(error);
  command.args[*command.mp4_arg] = stream;
  x264_argv.insert(x264_argv.end(), command.args.begin(), command.args.end());
  int code = RunAndWait(x264_argv, error);
  if (code != 0) {
    std::remove(stream.c_str());
    return code < 0 ? Fail(error) : code;
  }
  bool wrapped = WrapIntoMp4(stream, command.mp4_path, error);
  std::remove(stream.c_str());
  return wrapped ? 0 : Fail(error);
}
