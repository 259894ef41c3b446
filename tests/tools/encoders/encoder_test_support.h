#pragma once
// What the encoder tests share: programs run in a folder with a file as
// their standard input, generated tones as wave files, and what ffprobe
// reads of an audio file.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "frameserver/io/io_test_support.h"

namespace tolvana::testing {

struct FolderRun {
  int exitCode = -1;
  std::string err;
};

// Runs argv[0] (a path) in `folder` with standard input from `input` (the
// null device when ""), standard output to the null device; standard error kept.
inline FolderRun RunInFolder(const std::vector<std::string>& argv, const std::string& folder,
                             const std::string& input = "") {
  FolderRun result;
  const std::string errPath = folder + "/.stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, input.empty() ? "/dev/null" : input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  result.err = ReadFile(errPath);
  unlink(errPath.c_str());
  return result;
}

// A sine tone of `seconds` as 16-bit wave.
inline void MakeTone(const std::string& path, int channels, int rate, double seconds) {
  Ffmpeg({"-f", "lavfi", "-i",
          "sine=frequency=440:sample_rate=" + std::to_string(rate) + ":duration=" + std::to_string(seconds), "-ac",
          std::to_string(channels), "-c:a", "pcm_s16le", path});
}

struct AudioFacts {
  std::string codec, format;
  int channels = 0, rate = 0;
  double seconds = 0;
  long bitRate = 0;
};

// The first audio stream and the container of a file, as ffprobe reads them
// (the length decoded to the end, so that raw streams give it too).
inline AudioFacts ProbeAudio(const std::string& path) {
  AudioFacts f;
  RunOutput r =
      RunProgram({"/usr/bin/ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                  "stream=codec_name,channels,sample_rate:format=format_name,bit_rate", "-of", "default=nw=1", path});
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "codec_name") f.codec = value;
    if (key == "format_name") f.format = value;
    if (key == "channels") f.channels = std::atoi(value.c_str());
    if (key == "sample_rate") f.rate = std::atoi(value.c_str());
    if (key == "bit_rate") f.bitRate = std::atol(value.c_str());
  }
  // The decoded length: the time of the last decoded sound.
  RunOutput d = RunProgram({"/usr/bin/ffmpeg", "-nostdin", "-hide_banner", "-i", path, "-vn", "-f", "null", "-"});
  const std::size_t at = d.err.rfind("time=");
  if (at != std::string::npos) {
    int h = 0, m = 0;
    double s = 0;
    if (std::sscanf(d.err.c_str() + at + 5, "%d:%d:%lf", &h, &m, &s) == 3) f.seconds = h * 3600 + m * 60 + s;
  }
  return f;
}

}  // namespace tolvana::testing
