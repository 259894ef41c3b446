// HCenc stand-in: hcenc -ini <hcenc.ini>
// MPEG-2 video by FFmpeg's mpeg2video encoder from the AviSynth script named
// by *INFILE (played by the frameserver's renderer beside this program) into
// the elementary stream *OUTFILE, as the settings file says (hcenc_ini.h):
// two passes at *BITRATE with *MAXBITRATE, or one at the quality *CQ; the
// DVD's VBV buffer unless *NOVBV. *LOGFILE gets the settings and the result.
// A failed encode leaves no output and ends with exit code 1.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hcenc_ini.h"
#include "renderer_pipe.h"

namespace {

constexpr const char* kProgram = "hcenc";

int Fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  return 1;
}

bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
  std::ifstream in(path);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return true;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
  return text;
}

int Encode(const tolvana::hcenc::Settings& settings, int pass, const std::string& passLog, const std::string& output,
           std::string& error) {
  std::vector<std::string> argv = {"/usr/bin/ffmpeg", "-hide_banner", "-nostats", "-loglevel", "error", "-y",
                                   "-f", "yuv4mpegpipe", "-i", "pipe:0"};
  const std::vector<std::string> encode = tolvana::hcenc::FfmpegArguments(settings, pass, passLog);
  argv.insert(argv.end(), encode.begin(), encode.end());
  argv.push_back(output);
  return tolvana::standin::RunFfmpegOnScript(settings.input, "y4m", argv, error);
}

}  // namespace

int main(int argc, char** argv) {
  std::string ini;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "-ini" || a == "-INI") && i + 1 < argc) ini = argv[++i];
    else return Fail("unknown argument \"" + a + "\"\nusage: hcenc -ini <hcenc.ini>");
  }
  if (ini.empty()) return Fail("usage: hcenc -ini <hcenc.ini>");
  std::vector<std::string> lines;
  if (!ReadLines(ini, lines)) return Fail("cannot read " + ini);
  tolvana::hcenc::Settings settings;
  std::string error;
  if (!tolvana::hcenc::ParseIni(lines, settings, error)) return Fail(ini + ": " + error);
  if (access(settings.input.c_str(), R_OK) != 0) return Fail("cannot read the script " + settings.input);
  for (const std::string& keyword : settings.ignored)
    std::fprintf(stderr, "%s: %s is taken without effect\n", kProgram, keyword.c_str());

  const std::string passLog = settings.output + ".2pass";
  int code = 0;
  if (settings.constantQuality) {
    code = Encode(settings, 0, passLog, "file:" + settings.output, error);
  } else {
    code = Encode(settings, 1, passLog, "/dev/null", error);
    if (code == 0) code = Encode(settings, 2, passLog, "file:" + settings.output, error);
  }
  std::error_code ignored;
  for (const char* tail : {"-0.log", "-0.log.mbtree"}) std::filesystem::remove(passLog + tail, ignored);
  if (code != 0) {
    std::filesystem::remove(settings.output, ignored);
    return Fail(code < 0 ? error : "the MPEG-2 encode of " + settings.input + " failed (ffmpeg exit code " +
                                       std::to_string(code) + ")");
  }
  if (!settings.logFile.empty()) {
    std::ofstream log(settings.logFile);
    log << "hcenc: " << settings.input << " -> " << settings.output << "\n";
    log << "ffmpeg " << Joined(tolvana::hcenc::FfmpegArguments(settings, settings.constantQuality ? 0 : 2, passLog))
        << "\n";
    log << "size " << std::filesystem::file_size(settings.output, ignored) << " bytes\n";
  }
  return 0;
}
