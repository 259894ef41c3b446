// UncompAVIToWMV stand-in: UncompAVIToWMV -i <input .avs|.wav> -o <output> -pf <profile .prx> [-m]
// A profile with a video stream makes the WMV of a script (EncodeVideo);
// otherwise the sound of the input (an AviSynth script, rendered by the frameserver's
// renderer bin/avsrender beside this program, or a wave file) becomes WMA
// (FFmpeg's wmav2) in ASF, with the channels, sample rate and quality or bit
// rate of the profile's audio stream. Debian's ffmpeg does the encoding,
// started by argument vector. A failed encode leaves no output file.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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
const char* const kUsage =
    "\nusage: UncompAVIToWMV -i <input .avs|.wav> -o <output .wmv|.wma> -pf <profile .prx> [-m]";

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

// The WMV of a script: FFmpeg's wmv2 (the nearest of its encoders) at the
// profile's bit rate, size and frame time, in one or two passes, with WMA
// (wmav2) of the script's sound when the profile has an audio stream; the
// peak of the profile with -m.
int EncodeVideo(const std::string& input, const std::string& output, const tolvana::wma::VideoProfile& video,
                const tolvana::wma::AudioProfile* audio, bool peak) {
  const std::string passLog = output + ".2pass";
  std::string error;
  for (int pass = video.passes == 2 ? 1 : 0; pass <= (video.passes == 2 ? 2 : 0); ++pass) {
    std::vector<std::string> argv = {kFfmpeg, "-hide_banner", "-nostats", "-loglevel", "error", "-y",
                                     "-f", "nut", "-i", "pipe:0", "-map", "0:v:0"};
    const bool withAudio = audio && pass != 1;
    if (withAudio) argv.insert(argv.end(), {"-map", "0:a:0?"});
    argv.insert(argv.end(), {"-c:v", "wmv2", "-b:v", std::to_string(video.bitRate), "-s",
                             std::to_string(video.width) + "x" + std::to_string(video.height)});
    // One pass keeps near its bit rate only with a tolerance of its own size (ffmpeg's is 4 Mbit).
    if (pass == 0) argv.insert(argv.end(), {"-bt", std::to_string(std::max(video.bitRate / 4, 8000L))});
    if (video.frameTime > 0) argv.insert(argv.end(), {"-r", std::to_string(10000000.0 / video.frameTime)});
    if (peak && video.maxBitRate > 0)
      argv.insert(argv.end(), {"-maxrate", std::to_string(video.maxBitRate), "-bufsize", std::to_string(video.maxBitRate)});
    if (pass > 0) argv.insert(argv.end(), {"-pass", std::to_string(pass), "-passlogfile", passLog});
    if (withAudio)
      argv.insert(argv.end(), {"-c:a", "wmav2", "-ac", std::to_string(std::min(audio->channels, 2)), "-ar",
                               std::to_string(audio->sampleRate), "-b:a",
                               std::to_string(tolvana::wma::WmaBitRate(*audio))});
    else
      argv.push_back("-an");
    argv.insert(argv.end(), {"-f", pass == 1 ? "null" : "asf", pass == 1 ? "/dev/null" : "file:" + output});
    const int code = tolvana::standin::RunFfmpegOnScript(input, "nut", argv, error);
    if (code != 0) {
      unlink(output.c_str());
      std::error_code ignored;
      std::filesystem::remove(passLog + "-0.log", ignored);
      return Fail(code < 0 ? error
                           : "the WMV encode of " + input + " failed (ffmpeg exit code " + std::to_string(code) + ")");
    }
  }
  std::error_code ignored;
  std::filesystem::remove(passLog + "-0.log", ignored);
  return 0;
}

int main(int argc, char** argv) {
  std::string input, output, profilePath;
  bool peak = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-m") {
      peak = true;
      continue;
    }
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
  tolvana::wma::VideoProfile video;
  const bool hasVideo = tolvana::wma::ReadVideoProfile(text, video, error);
  if (!hasVideo && !error.empty()) return Fail(profilePath + ": " + error);
  tolvana::wma::AudioProfile profile;
  const bool hasAudio = tolvana::wma::ReadAudioProfile(text, profile, error);
  if (hasVideo) {
    if (!EndsWithNoCase(input, ".avs") || access(input.c_str(), R_OK) != 0)
      return Fail("the video of a WMV profile is made from a readable AviSynth script, not " + input);
    if (hasAudio && profile.channels > 2)
      std::fprintf(stderr, "%s: the sound is coded in 2 channels; wmav2 codes no more\n", kProgram);
    return EncodeVideo(input, output, video, hasAudio ? &profile : nullptr, peak);
  }
  if (peak) return Fail("-m, the peak of a video stream, needs a WMV profile; " + profilePath + " holds no video");
  if (!hasAudio) return Fail(profilePath + ": " + error);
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
