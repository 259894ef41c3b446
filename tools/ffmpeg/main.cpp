// exe/BeSweet/ffmpeg.exe: runs Debian's ffmpeg on the command lines the
// program writes, translated by option_rules.h. ffmpeg's console output and
// exit code reach the caller as they are; only its report on inputs alone
// gets the old decoder names back (probe_report.h). An AviSynth script input
// is rendered by the frameserver's renderer (bin/avsrender of the program
// folder) into ffmpeg's standard input as NUT.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "child_output.h"
#include "option_rules.h"
#include "platform/process/spawn_process.h"
#include "probe_report.h"

namespace {

constexpr const char* kFfmpeg = "/usr/bin/ffmpeg";

int Fail(const std::string& message) {
  std::fprintf(stderr, "ffmpeg.exe: %s\n", message.c_str());
  return 1;
}

// The renderer beside this program (both live in bin/ of the program folder).
std::string RendererPath() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "";
  return (self.parent_path() / "avsrender").string();
}

int RunWithScript(const std::string& script, const std::vector<std::string>& ffmpeg_argv) {
  std::string renderer = RendererPath();
  if (renderer.empty() || access(renderer.c_str(), X_OK) != 0)
    return Fail("cannot read the AviSynth script " + script + ": the frameserver's renderer " +
                (renderer.empty() ? std::string("avsrender") : renderer) + " is not installed");
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return Fail(std::string("cannot create a pipe: ") + std::strerror(errno));

  std::string error;
  const int renderer_handles[3] = {0, pipe_ends[1], 2};
  int renderer_pid =
      tolvana::SpawnProcess({renderer, "-f", "nut", "-o", "-", script}, "", renderer_handles, false, error);
  close(pipe_ends[1]);
  if (renderer_pid < 0) {
    close(pipe_ends[0]);
    return Fail(error);
  }
  tolvana::shim::ForwardSignalsTo(renderer_pid);
  const int ffmpeg_handles[3] = {pipe_ends[0], 1, 2};
  int ffmpeg_pid = tolvana::SpawnProcess(ffmpeg_argv, "", ffmpeg_handles, false, error);
  close(pipe_ends[0]);
  if (ffmpeg_pid < 0) {
    std::string ignored;
    tolvana::shim::WaitForChild(renderer_pid, ignored);
    return Fail(error);
  }
  tolvana::shim::ForwardSignalsTo(ffmpeg_pid);

  int ffmpeg_code = tolvana::shim::WaitForChild(ffmpeg_pid, error);
  int renderer_code = tolvana::shim::WaitForChild(renderer_pid, error);
  if (ffmpeg_code < 0 || renderer_code < 0) return Fail(error);
  if (ffmpeg_code != 0) return ffmpeg_code;
  if (renderer_code != 0)
    return Fail("the renderer failed on " + script + " (exit code " + std::to_string(renderer_code) + ")");
  return 0;
}

int RunProbe(const std::vector<std::string>& ffmpeg_argv) {
  std::string error;
  int code = tolvana::shim::RunReadingOutput(
      ffmpeg_argv, 2,
      [](std::string_view line) {
        std::string old = tolvana::ffmpeg::OldProbeLine(line);
        std::fwrite(old.data(), 1, old.size(), stderr);
      },
      error);
  return code < 0 ? Fail(error) : code;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tolvana::ffmpeg;
  Translation translation;
  std::string error;
  if (!TranslateArguments(std::vector<std::string>(argv + 1, argv + argc), translation, error)) return Fail(error);

  std::vector<std::string> ffmpeg_argv = {kFfmpeg};
  ffmpeg_argv.insert(ffmpeg_argv.end(), translation.args.begin(), translation.args.end());
  if (!translation.script.empty()) return RunWithScript(translation.script, ffmpeg_argv);
  if (translation.probe) return RunProbe(ffmpeg_argv);

  std::vector<char*> raw;
  for (std::string& arg : ffmpeg_argv) raw.push_back(arg.data());
  raw.push_back(nullptr);
  execv(kFfmpeg, raw.data());
  return Fail(std::string("cannot run ") + kFfmpeg + ": " + std::strerror(errno));
}
