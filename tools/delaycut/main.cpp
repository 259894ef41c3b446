// Delaycut stand-in: Delaycut -auto -out <output> <input>
// Takes the delay from the input's file name (" DELAY -80ms" as the
// demuxers write it; none means no delay) and writes the track so that it
// starts with the video: a negative delay cuts the start, a positive one
// puts silence before it. AC-3, E-AC-3, DTS and MPEG audio (ac3, dts, mp2,
// mpa, mp3) are moved by whole frames, the nearest to the delay, silence
// being frames of the same kind; PCM (wav, pcm, lpcm) by samples. Nothing is
// written when the track cannot be read or moved.
#include <cctype>
#include <cstdio>
#include <string>

#include "delay_name.h"
#include "frame_delay.h"
#include "pcm_delay.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "Delaycut: %s\n", message.c_str());
  return 1;
}

std::string LowerExtension(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  const std::size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

// The demuxer of a compressed track's extension; null for PCM and for kinds not moved.
const char* FrameDemuxer(const std::string& extension) {
  if (extension == "ac3") return "ac3";
  if (extension == "dts") return "dts";
  if (extension == "mp2" || extension == "mpa" || extension == "mp3") return "mp3";
  return nullptr;
}

bool IsPcm(const std::string& extension) { return extension == "wav" || extension == "pcm" || extension == "lpcm"; }

}  // namespace

int main(int argc, char** argv) {
  using namespace tolvana::delaycut;
  av_log_set_level(AV_LOG_ERROR);
  const std::string usage = "\nusage: Delaycut -auto -out <output> <input>";
  bool automatic = false;
  std::string output, input;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-auto") {
      automatic = true;
    } else if (a == "-out") {
      if (i + 1 >= argc) return Fail("-out needs a file" + usage);
      output = argv[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      return Fail("unknown switch \"" + a + "\"" + usage);
    } else if (input.empty()) {
      input = a;
    } else {
      return Fail("one input only" + usage);
    }
  }
  if (!automatic) return Fail("only -auto (the delay in the input's name) is known" + usage);
  if (input.empty() || output.empty()) return Fail("an input and -out are needed" + usage);
  const std::string extension = LowerExtension(input);
  const char* demuxer = FrameDemuxer(extension);
  if (!demuxer && !IsPcm(extension)) return Fail("cannot move a track of the kind \"" + extension + "\": " + input);
  if (const std::string problem = NamedDelayProblem(input); !problem.empty()) return Fail(problem);
  const long delay = DelayInName(input).value_or(0);

  // Written beside the output and renamed once whole, so that a failure leaves nothing.
  const std::string part = output + ".part";
  std::string report;
  const bool done = demuxer ? ShiftFrames(input, demuxer, part, delay, report) : ShiftPcm(input, part, delay, report);
  if (!done) {
    std::remove(part.c_str());
    return Fail(input + ": " + report);
  }
  if (std::rename(part.c_str(), output.c_str()) != 0) {
    std::remove(part.c_str());
    return Fail("cannot write " + output);
  }
  std::printf("Delaycut: %s: delay %ld ms: %s\n", input.c_str(), delay, report.c_str());
  return 0;
}
