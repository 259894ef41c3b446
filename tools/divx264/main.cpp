// DivX264 stand-in: DivX264 -threads <n> -br <kbit/s> [-aqo n] [-I <seconds>] [-ref n] [-bf n]
//   [-pyramid] [-bref] [-tff|-bff -fmode 1] [-npass 1|2] -i <script.avs> -o <movie.264>
// H.264 by Debian's x264 through the x264 of the tools tree (bin/x264-shim
// beside this program, which reads the script through the frameserver),
// written raw. -I is the key interval in seconds, turned into frames at the
// script's rate; the passes keep their statistics in divx264.stats beside
// the output. A failed encode leaves no output and ends with x264's exit code.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "child_output.h"
#include "divx264_options.h"
#include "platform/process/spawn_process.h"
#include "renderer_pipe.h"
#include "y4m_reader.h"

int main(int argc, char** argv) {
  tolvana::divx264::Arguments arguments;
  std::string error;
  if (!tolvana::divx264::Translate(std::vector<std::string>(argv + 1, argv + argc), arguments, error)) {
    std::fprintf(stderr, "DivX264: %s\n", error.c_str());
    return 1;
  }
  tolvana::standin::Y4mHeader picture;
  if (!tolvana::standin::ReadScriptPictureFormat(arguments.input, picture, error)) {
    std::fprintf(stderr, "DivX264: %s\n", error.c_str());
    return 1;
  }
  const std::string x264 = (std::filesystem::path(tolvana::standin::RendererPath()).parent_path() / "x264-shim").string();
  std::vector<std::string> command = {x264, "--quiet", "--keyint",
                                      std::to_string(tolvana::divx264::KeyIntervalFrames(
                                          arguments.keySeconds, picture.rateNum, picture.rateDen))};
  command.insert(command.end(), arguments.x264.begin(), arguments.x264.end());
  command.insert(command.end(), {"--output", arguments.output, arguments.input});
  const int handles[3] = {0, 1, 2};
  const int pid = tolvana::SpawnProcess(command, "", handles, false, error);
  if (pid < 0) {
    std::fprintf(stderr, "DivX264: %s\n", error.c_str());
    return 1;
  }
  tolvana::shim::ForwardSignalsTo(pid);
  const int code = tolvana::shim::WaitForChild(pid, error);
  if (code != 0) {
    unlink(arguments.output.c_str());
    std::fprintf(stderr, "DivX264: the H.264 encode of %s failed (%s)\n", arguments.input.c_str(),
                 code < 0 ? error.c_str() : ("x264 exit code " + std::to_string(code)).c_str());
    return code < 0 ? 1 : code;
  }
  return 0;
}
