#pragma once
// What the frameserver and x264 integration tests share: a temporary folder
// per test, running programs within a CPU-time limit, tiny media made by Debian's
// ffmpeg, and reading results back with ffmpeg and ffprobe.
#include <fcntl.h>
#include <sys/file.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace tolvana::testing {

inline std::string DistPath(const std::string& relative) {
  const char* dist = std::getenv("TOLVANA_DIST");
  return std::string(dist ? dist : "") + "/" + relative;
}

// A new folder under the system's temporary folder, removed with its contents.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tolvana-io-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data())) path_ = name.data();
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A folder of media that every test program of the build shares, in the
// tests' cache folder ($XDG_CACHE_HOME/<name>): made by `make` the first
// time, while a lock keeps the other programs waiting, and marked whole when
// `make` failed nothing, so that the cases of a table, which CTest runs each
// in a program of its own, make their media once instead of once a case. A
// maker that failed leaves no mark, and the next program makes it anew. The
// name carries the maker's version (a changed maker, a new name); tests
// must not change what is in the folder. Without a cache folder the media
// are made in a temporary folder of this program.
inline std::string SharedMediaFolder(const std::string& name, const std::function<void(const std::string&)>& make) {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (!cache || !*cache) {
    static TempFolder own;
    make(own.path());
    return own.path();
  }
  const std::string folder = std::string(cache) + "/" + name;
  std::error_code ignored;
  std::filesystem::create_directories(cache, ignored);
  const int lock = open((folder + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
  if (lock >= 0) flock(lock, LOCK_EX);
  if (!std::filesystem::exists(folder + "/.whole")) {
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder, ignored);
    make(folder);
    if (!::testing::Test::HasFailure()) std::ofstream(folder + "/.whole") << name << "\n";
  }
  if (lock >= 0) close(lock);  // closing lets the lock go
  return folder;
}

struct RunOutput {
  int exit_code = -1;  // 128 + n when signal n ended it
  bool timed_out = false;  // it used up its CPU time, or outlived the wall-clock backstop
  std::string out, err;
};

// The wall-clock backstop of a run bounded by `seconds` of CPU time: only a
// program that waits without working (a hang on a pipe or a lock) meets it.
constexpr int WallBackstopFactor = 20;

// The processors this process may run on (all of the machine, or those
// taskset left it).
inline int UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(1, CPU_COUNT(&set));
}

// Runs argv[0] (a path) with standard input from /dev/null. Every process
// of the run (the program and each program it starts, which inherit the
// limit) may use `seconds` of CPU time on each usable processor, all its
// threads together, which is what it could use in `seconds` on an idle
// machine: SIGXCPU ends one that uses more. Load beside the test does not
// use up that bound, as it would a wall-clock one. A run still going after
// WallBackstopFactor times `seconds` of wall-clock time is killed. Both are
// reported as timed out.
inline RunOutput RunProgram(const std::vector<std::string>& argv, int seconds = 120,
                            const std::vector<std::string>& environment = {}) {
  RunOutput result;
  int out_pipe[2], err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) return result;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const rlim_t cpu_seconds = rlim_t(seconds) * rlim_t(UsableProcessors());
  pid_t pid = fork();
  if (pid == 0) {
    int null_in = open("/dev/null", O_RDONLY);
    dup2(null_in, 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    setpgid(0, 0);
    const rlimit cpu{cpu_seconds, cpu_seconds + 2};
    setrlimit(RLIMIT_CPU, &cpu);
    signal(SIGXCPU, SIG_DFL);
    for (const std::string& e : environment) putenv(const_cast<char*>(e.c_str()));
    execv(args[0], args.data());
    _exit(127);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds) * WallBackstopFactor;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_count = 2;
  while (open_count > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      kill(-pid, SIGKILL);
      break;
    }
    if (poll(fds, 2, int(std::min<long long>(left.count(), 1000))) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[65536];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, std::size_t(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  for (pollfd& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.exit_code = 128 + WTERMSIG(status);
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) result.timed_out = true;
  return result;
}

// Runs Debian's ffmpeg quietly; fails the test when it fails.
inline void Ffmpeg(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"/usr/bin/ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
  argv.insert(argv.end(), args.begin(), args.end());
  RunOutput r = RunProgram(argv);
  ASSERT_EQ(r.exit_code, 0) << r.err;
}

// A lossless 4:1:1 file (yuv411p) as the script expression of its clip: the
// source filter does not hand 4:1:1 out as it is, so the three planes are
// written beside the file as grey clips (<file>_y.mkv, _u, _v) and put
// together with YToUV. MakeYv411Planes writes the planes, Yv411Expression
// gives the expression of planes written before.
inline void MakeYv411Planes(const std::string& file) {
  Ffmpeg({"-i", file, "-filter_complex", "extractplanes=y+u+v[y][u][v]", "-map", "[y]", "-c:v", "ffv1",
          file + "_y.mkv", "-map", "[u]", "-c:v", "ffv1", file + "_u.mkv", "-map", "[v]", "-c:v", "ffv1",
          file + "_v.mkv"});
}
inline std::string Yv411Expression(const std::string& file) {
  return "YToUV(FFVideoSource(\"" + file + "_u.mkv\"), FFVideoSource(\"" + file + "_v.mkv\"), FFVideoSource(\"" + file +
         "_y.mkv\"))";
}
inline std::string Yv411Clip(const std::string& file) {
  MakeYv411Planes(file);
  return Yv411Expression(file);
}

// A test picture that changes every frame (a moving pattern with a frame
// counter), as H.264 with short GOPs and B-frames, and optionally a tone.
inline void MakeVideo(const std::string& path, const std::string& size, int frames, const std::string& rate = "25",
                      bool with_audio = false,
                      const std::vector<std::string>& codec = {"-c:v", "libx264", "-preset", "ultrafast", "-g", "12",
                                                               "-bf", "2"}) {
  std::vector<std::string> args = {"-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=" + rate};
  if (with_audio) args.insert(args.end(), {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000"});
  args.insert(args.end(), {"-frames:v", std::to_string(frames), "-pix_fmt", "yuv420p"});
  args.insert(args.end(), codec.begin(), codec.end());
  if (with_audio) args.insert(args.end(), {"-c:a", "pcm_s16le", "-ac", "2", "-shortest"});
  args.push_back(path);
  Ffmpeg(args);
}

// `text` with CR LF line ends, as the program writes scripts.
inline std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Script lines as the program writes them: CR LF line ends.
inline void WriteScript(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary);
  for (const std::string& l : lines) out << l << "\r\n";
}

// The MD5 of every decoded frame (as yuv420p), in order.
inline std::vector<std::string> FrameMd5s(const std::string& path, const std::vector<std::string>& filters = {}) {
  std::vector<std::string> argv = {"/usr/bin/ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-i", path};
  argv.insert(argv.end(), filters.begin(), filters.end());
  argv.insert(argv.end(), {"-an", "-pix_fmt", "yuv420p", "-f", "framemd5", "-"});
  RunOutput r = RunProgram(argv);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> sums;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    sums.push_back(line.substr(line.find_last_of(", ") + 1));
  }
  return sums;
}

// One ffprobe entry of the first video (or audio) stream, e.g. "width" or "nb_read_frames".
inline std::string Probe(const std::string& path, const std::string& entry, const std::string& stream = "v:0") {
  std::vector<std::string> argv = {"/usr/bin/ffprobe", "-v", "error", "-select_streams", stream};
  if (entry == "nb_read_frames") argv.push_back("-count_frames");
  argv.insert(argv.end(), {"-show_entries", "stream=" + entry, "-of", "default=nw=1:nk=1", path});
  RunOutput r = RunProgram(argv);
  std::string value = r.out;
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
  return value;
}

// `text` with every `key` replaced by `value`.
inline std::string Substituted(std::string text, const std::string& key, const std::string& value) {
  for (std::size_t at = 0; (at = text.find(key, at)) != std::string::npos; at += value.size())
    text.replace(at, key.size(), value);
  return text;
}

inline std::vector<std::string> Substituted(std::vector<std::string> lines, const std::string& key,
                                            const std::string& value) {
  for (std::string& l : lines) l = Substituted(l, key, value);
  return lines;
}

// A text split at blanks.
inline std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The names of a folder's entries, sorted.
inline std::vector<std::string> FileNamesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder, error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace tolvana::testing
