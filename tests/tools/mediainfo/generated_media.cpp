#include "generated_media.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace tolvana::testing {

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The sound's length for `frames` frames at `rate` ("25" or "num/den").
std::string SoundSeconds(const std::string& rate, int frames) {
  double num = std::atof(rate.c_str());
  double den = 1.0;
  size_t slash = rate.find('/');
  if (slash != std::string::npos) den = std::atof(rate.c_str() + slash + 1);
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", frames * den / num);
  return text;
}

}  // namespace

RunResult Run(const std::vector<std::string>& argv, const std::string& folder) {
  RunResult result;
  char out_name[] = "/tmp/tolvana-run-out-XXXXXX";
  char err_name[] = "/tmp/tolvana-run-err-XXXXXX";
  int out_fd = mkstemp(out_name);
  int err_fd = mkstemp(err_name);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  close(out_fd);
  close(err_fd);
  result.out = Slurp(out_name);
  result.err = Slurp(err_name);
  unlink(out_name);
  unlink(err_name);
  return result;
}

bool MakeMedia(const MediaSpec& spec, const std::string& folder, std::string& error) {
  std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
  const bool video = !spec.aspect.empty();
  const std::string seconds = SoundSeconds(video ? spec.rate : "25", spec.frames);
  if (video) {
    argv.insert(argv.end(), {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=" + spec.rate});
  }
  static const char* kTones[] = {"440", "880"};
  for (int t = 0; t < spec.audio_tracks; ++t)
    argv.insert(argv.end(), {"-f", "lavfi", "-i",
                             std::string("sine=sample_rate=48000:frequency=") + kTones[t] + ":duration=" + seconds});
  int inputs = (video ? 1 : 0) + spec.audio_tracks;
  for (int n = 0; n < inputs; ++n) argv.insert(argv.end(), {"-map", std::to_string(n)});
  if (video) argv.insert(argv.end(), {"-frames:v", std::to_string(spec.frames), "-aspect", spec.aspect});
  argv.insert(argv.end(), spec.codecs.begin(), spec.codecs.end());
  argv.push_back(folder + spec.file);
  RunResult run = Run(argv);
  if (run.code != 0) {
    error = "ffmpeg could not make " + spec.file + ": " + run.err;
    return false;
  }
  return true;
}

std::string DistPath(const std::string& relative) {
  const char* dist = std::getenv("TOLVANA_DIST");
  return std::string(dist != nullptr ? dist : "dist") + "/" + relative;
}

std::vector<std::string> StreamsOf(const std::string& path) {
  RunResult run = Run(
      {"ffprobe", "-v", "error", "-show_entries", "stream=codec_type,codec_name,width,height", "-of", "csv=p=0", path});
  std::vector<std::string> streams;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    // Side data of a stream adds empty fields at the end.
    while (!line.empty() && line.back() == ',') line.pop_back();
    if (!line.empty()) streams.push_back(line);
  }
  return streams;
}

}  // namespace tolvana::testing
