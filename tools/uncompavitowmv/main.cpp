// UncompAVIToWMV stand-in: UncompAVIToWMV -i <input .avs|.wav> -o <output .wma> -pf <profile .prx>
// The sound of the input (an AviSynth script, rendered by the frameserver's
// renderer bin/avsrender beside this program, or a wave file) becomes WMA
// (FFmpeg's wmav2) in ASF, with the channels, sample rate and quality or bit
// rate of the profile's audio stream. Debian's ffmpeg does the encoding,
// started by argument vector. A failed encode leaves no output file.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_output.h"
#include "platform/process/spawn_process.h"
#include "renderer_pipe.h"
#include "wma_profile.h"

namespace {

constexpr const char* kProgram = "UncompAVIToWMV";
constexpr const char* kFfmpeg = "/usr/bin/ffmpeg";
const char* const kUsage = "\nusage: UncompAVIToWMV -i <input .avs|.wav> -o <output .wma> -pf <profile .prx>";

int Fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  return 1;
}

bool ReadWhole(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  bytes = all.str();
  return !in.bad();
}

bool EndsWithNoCase(const std::string& text, const std::string& tail) {
  if (text.size() < tail.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - tail.size() + i])) != tail[i]) return false;
  return true;
}

bool IsWaveFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[12] = {};
  if (!in.read(head, sizeof head)) return false;
  return std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0;
}

// Runs ffmpeg on the wave input, or on the renderer's wave output of the script.
int Encode(const std::string& input, bool script, const std::vector<std::string>& ffmpegArgv, std::string& error) {
  if (script) return tolvana::standin::RunFfmpegOnScript(input, "wav", ffmpegArgv, error);
  const int handles[3] = {0, 1, 2};
  const int pid = tolvana::SpawnProcess(ffmpegArgv, "", handles, false, error);
  if (pid < 0) return -1;
  tolvana::shim::ForwardSignalsTo(pid);
  return tolvana::shim::WaitForChild(pid, error);
}

}  // namespace

int main(int argc, char** argv) {
  std::string input, output, profilePath;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    std::string* target = a == "-i" ? &input : a == "-o" ? &output : a == "-pf" ? &profilePath : nullptr;
    if (!target) return Fail("unknown argument \"" + a + "\"" + kUsage);
    if (!target->empty()) return Fail(a + " is given twice" + kUsage);
    if (i + 1 >= argc || std::string(argv[i + 1]).empty()) return Fail(a + " needs a file name" + kUsage);
    *target = argv[++i];
  }
  if (input.empty() || output.empty() || profilePath.empty())
    return Fail("-i, -o and -pf are all needed" + std::string(kUsage));

  std::string bytes, text, error;
  if (!ReadWhole(profilePath, bytes)) return Fail("cannot read the profile " + profilePath);
  if (!tolvana::wma::DecodeUtf16Le(bytes, text)) return Fail("the profile " + profilePath + " is no UTF-16LE text");
  tolvana::wma::AudioProfile profile;
  if (!tolvana::wma::ReadAudioProfile(text, profile, error)) return Fail(profilePath + ": " + error);
  if (profile.channels > 2)
    return Fail("the profile asks for " + std::to_string(profile.channels) +
                " channels; the wmav2 encoder codes at most 2");

  const bool script = EndsWithNoCase(input, ".avs");
  if (access(input.c_str(), R_OK) != 0) return Fail("cannot read the input " + input);
  if (!script && !IsWaveFile(input))
    return Fail("the input " + input + " is neither an AviSynth script nor a wave file");

  const std::vector<std::string> ffmpegArgv = {kFfmpeg,
                                               "-hide_banner",
                                               "-nostats",
                                               "-loglevel",
                                               "error",
                                               "-y",
                                               "-f",
                                               "wav",
                                               "-i",
                                               script ? "pipe:0" : "file:" + input,
                                               "-vn",
                                               "-sn",
                                               "-ac",
                                               std::to_string(profile.channels),
                                               "-ar",
                                               std::to_string(profile.sampleRate),
                                               "-c:a",
                                               "wmav2",
                                               "-b:a",
                                               std::to_string(tolvana::wma::WmaBitRate(profile)),
                                               "-f",
                                               "asf",
                                               "file:" + output};
  const int code = Encode(input, script, ffmpegArgv, error);
  if (code != 0) {
    unlink(output.c_str());
    return Fail(code < 0 ? error
                         : "the WMA encode of " + input + " failed (ffmpeg exit code " + std::to_string(code) + ")");
  }
  return 0;
}
