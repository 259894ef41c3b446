#include "frameserver/audio/soundout_output.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <mutex>

#include "frameserver/audio/sample_access.h"
#include "platform/process/process.h"
#include "platform/process/spawn_process.h"

namespace tolvana::fs {

namespace {

std::mutex requestsMutex;
// Never destroyed: a record still held at the process's end keeps its clips
// until then, past the clip cache's own end.
std::vector<SoundoutRequest>& Requests() {
  static auto* requests = new std::vector<SoundoutRequest>;
  return *requests;
}

constexpr const char* kFfmpeg = "/usr/bin/ffmpeg";

void Put16(std::vector<std::uint8_t>& b, unsigned v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  Put16(b, v & 0xffff);
  Put16(b, v >> 16);
}
void Put64(std::vector<std::uint8_t>& b, std::uint64_t v) {
  Put32(b, std::uint32_t(v));
  Put32(b, std::uint32_t(v >> 32));
}
void PutBytes(std::vector<std::uint8_t>& b, const char* bytes, std::size_t n) { b.insert(b.end(), bytes, bytes + n); }

// Wave64 chunk identifiers: the four letters, then the rest of the GUID.
void PutW64Id(std::vector<std::uint8_t>& b, const char* tag) {
  static const std::uint8_t kRiffTail[12] = {0x2e, 0x91, 0xcf, 0x11, 0xa5, 0xd6, 0x28, 0xdb, 0x04, 0xc1, 0x00, 0x00};
  static const std::uint8_t kTail[12] = {0xf3, 0xac, 0xd3, 0x11, 0x8c, 0xd1, 0x00, 0xc0, 0x4f, 0x8e, 0xdb, 0x8a};
  PutBytes(b, tag, 4);
  const std::uint8_t* tail = std::strcmp(tag, "riff") == 0 ? kRiffTail : kTail;
  b.insert(b.end(), tail, tail + 12);
}

// The speakers of the usual layouts, as the extensible format names them.
std::uint32_t ChannelMask(int channels) {
  switch (channels) {
    case 1:
      return 0x4;
    case 2:
      return 0x3;
    case 3:
      return 0x7;
    case 4:
      return 0x33;
    case 5:
      return 0x37;
    case 6:
      return 0x3f;
    case 7:
      return 0x13f;
    case 8:
      return 0x63f;
    default:
      return 0;
  }
}

// WAVEFORMATEX, or WAVEFORMATEXTENSIBLE when `extensible`.
void PutFormat(std::vector<std::uint8_t>& b, const VideoInfo& vi, SampleType st, bool extensible) {
  const bool is_float = st == SampleType::Float;
  const unsigned bits = unsigned(BytesPerSample(st)) * 8;
  const unsigned block = unsigned(BytesPerSample(st) * vi.audio_channels);
  Put16(b, extensible ? 0xfffe : is_float ? 3 : 1);
  Put16(b, unsigned(vi.audio_channels));
  Put32(b, std::uint32_t(vi.audio_rate));
  Put32(b, std::uint32_t(vi.audio_rate) * block);
  Put16(b, block);
  Put16(b, bits);
  if (!extensible) return;
  Put16(b, 22);
  Put16(b, bits);
  Put32(b, ChannelMask(vi.audio_channels));
  static const char kGuidTail[14] = {0x00, 0x00, 0x00,       0x00, 0x10, 0x00,       char(0x80),
                                     0x00, 0x00, char(0xaa), 0x00, 0x38, char(0x9b), 0x71};
  Put16(b, is_float ? 3 : 1);
  PutBytes(b, kGuidTail, sizeof kGuidTail);
}

bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= std::size_t(n);
  }
  return true;
}

// The header, then all of the clip's sound in the request's sample type.
bool WriteWave(const SoundoutRequest& r, int type, int fd, std::string& error) {
  const VideoInfo& vi = r.clip->GetVideoInfo();
  const SampleType st = SoundoutSampleType(r.format);
  if (st == SampleType::None) {
    error = "format " + std::to_string(r.format) + " is not a sample format (0 to 3)";
    return false;
  }
  const std::int64_t total = vi.num_audio_samples;
  const std::size_t channels = std::size_t(vi.audio_channels);
  const std::size_t sample_bytes = std::size_t(BytesPerSample(st)) * channels;
  const std::vector<std::uint8_t> header = SoundoutWaveHeader(type, vi, st, std::uint64_t(total) * sample_bytes);
  if (header.empty()) {
    error = "type " + std::to_string(type) + " is not a wave header type (0, 1 or 5)";
    return false;
  }
  const std::int64_t chunk = std::max(1, vi.audio_rate);
  std::vector<float> floats(std::size_t(chunk) * channels);
  std::vector<std::uint8_t> bytes(std::size_t(chunk) * sample_bytes);
  bool written = WriteAll(fd, header.data(), header.size());
  for (std::int64_t start = 0; written && start < total; start += chunk) {
    const std::int64_t n = std::min(chunk, total - start);
    ReadFloatAudio(*r.clip, floats.data(), start, n);
    FloatToSamples(floats.data(), std::size_t(n) * channels, st, bytes.data());
    written = WriteAll(fd, bytes.data(), std::size_t(n) * sample_bytes);
  }
  // Wave64 chunks end on 8-byte boundaries.
  const std::uint64_t data_bytes = std::uint64_t(total) * sample_bytes;
  if (written && type == 5 && data_bytes % 8 != 0) {
    const std::uint8_t pad[8] = {};
    written = WriteAll(fd, pad, 8 - data_bytes % 8);
  }
  if (!written) error = std::string("cannot write the sound: ") + std::strerror(errno);
  return written;
}

bool WaitFor(int pid, const std::string& name, std::string& error) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      error = std::string("lost track of ") + name + ": " + std::strerror(errno);
      return false;
    }
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  error = name + (WIFEXITED(status) ? " ended with exit code " + std::to_string(WEXITSTATUS(status))
                                    : std::string(" was ended by a signal"));
  return false;
}

// Holds SIGPIPE back on this thread while the wave goes into a pipe, so a
// program that stops reading ends the write with an error instead of ending
// the player; a SIGPIPE raised meanwhile is taken and dropped.
class PipeSignalHold {
 public:
  PipeSignalHold() {
    sigemptyset(&pipe_only_);
    sigaddset(&pipe_only_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_only_, &old_);
  }
  ~PipeSignalHold() {
    sigset_t pending;
    sigpending(&pending);
    const timespec none = {0, 0};
    if (sigismember(&pending, SIGPIPE)) sigtimedwait(&pipe_only_, nullptr, &none);
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }

 private:
  sigset_t pipe_only_;
  sigset_t old_;
};

// Starts argv with a pipe as its standard input and writes the wave into it.
bool PipeInto(const SoundoutRequest& r, int type, const std::vector<std::string>& argv, std::string& error) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  const int handles[3] = {fds[0], 1, 2};
  const int pid = SpawnProcess(argv, "", handles, false, error);
  close(fds[0]);
  if (pid < 0) {
    close(fds[1]);
    return false;
  }
  std::string write_error;
  bool written = false;
  {
    PipeSignalHold hold;
    written = WriteWave(r, type, fds[1], write_error);
    close(fds[1]);
  }
  const bool ended_well = WaitFor(pid, argv[0], error);
  if (!written) {
    // A program that stopped reading says why on its own; the write error comes second.
    error = ended_well ? write_error : error + " (" + write_error + ")";
    return false;
  }
  return ended_well;
}

bool RunCommand(const SoundoutRequest& r, std::string& error) {
  const std::string program = FindProgram(r.executable);
  if (program.empty()) {
    error = "cannot find the program " + r.executable;
    return false;
  }
  std::string text = r.prefilename;
  if (!r.nofilename) text += " \"" + r.filename + "\"";
  text += r.postfilename;
  std::vector<std::string> argv;
  if (!BuildProgramArgv(program, SplitWindowsCommandLine(text), argv, error)) return false;
  // The command line's type: 0 a plain wave header, anything else the extensible one.
  return PipeInto(r, r.type == 0 ? 0 : 1, argv, error);
}

std::string Number(double v) {
  const long whole = std::lround(v);
  return std::to_string(whole);
}

bool EncodeWithFfmpeg(const SoundoutRequest& r, std::string& error) {
  std::vector<std::string> argv = {kFfmpeg, "-hide_banner", "-nostats", "-loglevel", "error", "-y",
                                   "-f",    "wav",          "-i",       "pipe:0",    "-vn"};
  if (r.output == "ogg") {
    argv.insert(argv.end(), {"-c:a", "libvorbis"});
    if (r.vbrbitrate > 0) argv.insert(argv.end(), {"-b:a", Number(r.vbrbitrate) + "k"});
    argv.insert(argv.end(), {"-f", "ogg"});
  } else if (r.output == "flac") {
    argv.insert(argv.end(), {"-c:a", "flac"});
    if (r.compressionlevel >= 0) argv.insert(argv.end(), {"-compression_level", Number(r.compressionlevel)});
    argv.insert(argv.end(), {"-f", "flac"});
  } else {
    argv.insert(argv.end(), {"-c:a", "mp2", "-b:a", Number(r.bitrate > 0 ? r.bitrate : 224) + "k", "-f", "mp2"});
  }
  argv.push_back("file:" + r.filePath);
  return PipeInto(r, 1, argv, error);
}

bool WriteWaveFile(const SoundoutRequest& r, std::string& error) {
  const int fd = open(r.filePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot create " + r.filePath + ": " + std::strerror(errno);
    return false;
  }
  bool ok = WriteWave(r, r.type, fd, error);
  if (close(fd) != 0 && ok) {
    error = "cannot write " + r.filePath;
    ok = false;
  }
  return ok;
}

}  // namespace

SampleType SoundoutSampleType(int format) {
  switch (format) {
    case 0:
      return SampleType::Int16;
    case 1:
      return SampleType::Int24;
    case 2:
      return SampleType::Int32;
    case 3:
      return SampleType::Float;
    default:
      return SampleType::None;
  }
}

std::vector<std::uint8_t> SoundoutWaveHeader(int type, const VideoInfo& vi, SampleType st, std::uint64_t data_bytes) {
  std::vector<std::uint8_t> b;
  if (type == 0 || type == 1) {
    const bool extensible = type == 1;
    const std::uint32_t fmt_size = extensible ? 40 : 16;
    // Beyond 4 GiB the sizes stay at their largest value, as readers of long streams expect.
    auto clamp32 = [](std::uint64_t v) { return std::uint32_t(std::min<std::uint64_t>(v, 0xffffffffu)); };
    PutBytes(b, "RIFF", 4);
    Put32(b, clamp32(4 + 8 + fmt_size + 8 + data_bytes));
    PutBytes(b, "WAVEfmt ", 8);
    Put32(b, fmt_size);
    PutFormat(b, vi, st, extensible);
    PutBytes(b, "data", 4);
    Put32(b, clamp32(data_bytes));
  } else if (type == 5) {
    std::vector<std::uint8_t> format;
    PutFormat(format, vi, st, true);
    const std::uint64_t fmt_chunk = 24 + format.size();  // 40 bytes of format: already a multiple of 8
    const std::uint64_t padded_data = (data_bytes + 7) / 8 * 8;
    PutW64Id(b, "riff");
    Put64(b, 16 + 8 + 16 + fmt_chunk + 24 + padded_data);
    PutW64Id(b, "wave");
    PutW64Id(b, "fmt ");
    Put64(b, fmt_chunk);
    b.insert(b.end(), format.begin(), format.end());
    PutW64Id(b, "data");
    Put64(b, 24 + data_bytes);
  }
  return b;
}

void RecordSoundout(SoundoutRequest request) {
  std::lock_guard<std::mutex> lock(requestsMutex);
  Requests().push_back(std::move(request));
}

std::vector<SoundoutRequest> TakeSoundoutRequests() {
  std::lock_guard<std::mutex> lock(requestsMutex);
  std::vector<SoundoutRequest> taken;
  taken.swap(Requests());
  return taken;
}

bool CarryOutSoundout(const SoundoutRequest& r, std::string& error) {
  if (r.output == "cmd") return RunCommand(r, error);
  if (r.output == "wav") return WriteWaveFile(r, error);
  if (r.output == "ogg" || r.output == "flac" || r.output == "mp2") return EncodeWithFfmpeg(r, error);
  error = "output \"" + r.output + "\" is not one Soundout knows";
  return false;
}

}  // namespace tolvana::fs
