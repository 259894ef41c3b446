#include "nero_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "run_ffmpeg.h"

namespace tolvana::standin {

namespace {

bool ParseNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtod(text.c_str(), &end);
  return errno == 0 && end && *end == '\0' && std::isfinite(value);
}

}  // namespace

bool ParseNeroOptions(const std::vector<std::string>& args, NeroOptions& o, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string text;
    if (a == "-lc" || a == "-he" || a == "-hev2") {
      o.profile = a.substr(1);
    } else if (a == "-ignorelength") {
      o.ignoreLength = true;
    } else if (a == "-2pass") {
      o.twoPass = true;
    } else if (a == "-q") {
      double q = 0;
      if (!value(text)) return false;
      if (!ParseNumber(text, q) || q < 0 || q > 1) {
        error = "-q takes a quality from 0 to 1, not \"" + text + "\"";
        return false;
      }
      o.mode = 'q';
      o.quality = q;
    } else if (a == "-br" || a == "-cbr") {
      double rate = 0;
      if (!value(text)) return false;
      if (!ParseNumber(text, rate) || rate < 8000 || rate > 960000) {
        error = a + " takes a bit rate in bit/s from 8000 to 960000, not \"" + text + "\"";
        return false;
      }
      o.mode = a == "-br" ? 'b' : 'c';
      o.bitrate = std::lround(rate);
    } else if (a == "-if") {
      if (!value(o.input)) return false;
    } else if (a == "-of") {
      if (!value(o.output)) return false;
    } else {
      error = "unknown switch \"" + a + "\"";
      return false;
    }
  }
  if (o.input.empty() || o.output.empty()) {
    error = "an input (-if) and an output (-of) are needed";
    return false;
  }
  return true;
}

long NeroEncodeBitrate(const NeroOptions& o, int channels) {
  if (o.mode != 'q') return o.bitrate;
  // From 24 kbit/s per channel at quality 0 to 136 at quality 1.
  return std::lround((24 + 112 * o.quality) * (channels > 0 ? channels : 2)) * 1000;
}

std::vector<std::string> NeroFfmpegArguments(const NeroOptions& o, int channels) {
  std::vector<std::string> args = {"-f", "wav"};
  if (o.ignoreLength) args.insert(args.end(), {"-ignore_length", "1"});
  // FFmpeg has no HE-AAC encoder: every profile is written as AAC-LC at the
  // rate asked for, which every player of HE-AAC plays as well.
  args.insert(args.end(),
              {"-i", FfmpegAddress(o.input, false), "-vn", "-sn", "-c:a", "aac", "-profile:a", "aac_low", "-b:a",
               std::to_string(NeroEncodeBitrate(o, channels)), "-f", "mp4", FfmpegAddress(o.output, true)});
  return args;
}

}  // namespace tolvana::standin
