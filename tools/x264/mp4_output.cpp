#include "mp4_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "child_output.h"
#include "platform/process/spawn_process.h"

namespace tolvana::x264 {

namespace {
constexpr const char* kFfmpeg = "/usr/bin/ffmpeg";
}

// Runs argv with this process's standard handles: its exit code, or -1 with
// a message in `error`.
int RunAndWait(const std::vector<std::string>& argv, std::string& error) {
  const int handles[3] = {0, 1, 2};
  int pid = SpawnProcess(argv, "", handles, false, error);
  if (pid < 0) return -1;
  shim::ForwardSignalsTo(pid);
  return shim::WaitForChild(pid, error);
}

std::string CreateFileBeside(const std::string& target, const std::string& suffix, std::string& error) {
  std::string name = target + ".XXXXXX" + suffix;
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  int fd = mkstemps(buffer.data(), int(suffix.size()));
  if (fd < 0) {
    error = "cannot create a file beside " + target + ": " + std::strerror(errno);
    return "";
  }
  // Made private by mkstemps; the finished file gets the usual permissions.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  return std::string(buffer.data());
}

bool WrapIntoMp4(const std::string& stream_file, const std::string& mp4_path, std::string& error) {
  std::string partial = CreateFileBeside(mp4_path, ".mp4", error);
  if (partial.empty()) return false;
  // "file:" with the full path: no name is taken for an option or another protocol.
  auto file = [](const std::string& path) { return "file:" + std::filesystem::absolute(path).string(); };
  std::vector<std::string> argv = {kFfmpeg,           "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-i",
                                   file(stream_file), "-map",     "0:v",          "-c",        "copy",  "-f", "mp4",
                                   file(partial)};
  int code = RunAndWait(argv, error);
  if (code != 0) {
    if (code > 0) error = "ffmpeg could not write " + mp4_path + " (exit code " + std::to_string(code) + ")";
    std::remove(partial.c_str());
    return false;
  }
  if (std::rename(partial.c_str(), mp4_path.c_str()) != 0) {
    error = "cannot rename " + partial + " to " + mp4_path + ": " + std::strerror(errno);
    std::remove(partial.c_str());
    return false;
  }
  return true;
}

}  // namespace tolvana::x264
