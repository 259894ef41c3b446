// enc_aacPlus stand-in: enc_aacPlus <input wave|-> <output aac> [--lc|--high]
// [--nops|--is|--dc] --cbr <bit/s>. Writes raw AAC in ADTS frames. FFmpeg has
// no HE-AAC encoder, so every profile is written as AAC-LC at the rate asked
// for; the stereo switches, which steer HE-AAC's tools, change nothing.
#include <cstdlib>
#include <string>
#include <vector>

#include "run_ffmpeg.h"

int main(int argc, char** argv) {
  using namespace tolvana::standin;
  const char* const program = "enc_aacPlus";
  const std::string usage =
      "\nusage: enc_aacPlus <input wave|-> <output aac> [--lc|--high] [--nops|--is|--dc] --cbr <bit/s>";
  std::vector<std::string> files;
  long rate = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--cbr") {
      if (i + 1 >= argc) return Fail(program, "--cbr needs a bit rate" + usage);
      const std::string text = argv[++i];
      char* end = nullptr;
      rate = std::strtol(text.c_str(), &end, 10);
      if (text.empty() || *end != '\0' || rate < 8000 || rate > 960000)
        return Fail(program, "--cbr takes a bit rate in bit/s from 8000 to 960000, not \"" + text + "\"");
    } else if (a == "--lc" || a == "--high" || a == "--nops" || a == "--is" || a == "--dc") {
      // accepted; see above
    } else if (a.size() > 1 && a[0] == '-') {
      return Fail(program, "unknown switch \"" + a + "\"" + usage);
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2) return Fail(program, "an input and an output are needed" + usage);
  if (rate == 0) return Fail(program, "--cbr is needed" + usage);
  const std::vector<std::string> args = {"-f",
                                         "wav",
                                         "-i",
                                         FfmpegAddress(files[0], false),
                                         "-vn",
                                         "-sn",
                                         "-c:a",
                                         "aac",
                                         "-profile:a",
                                         "aac_low",
                                         "-b:a",
                                         std::to_string(rate),
                                         "-f",
                                         "adts",
                                         FfmpegAddress(files[1], true)};
  std::string error;
  const int code = RunFfmpeg(args, error);
  if (code < 0) return Fail(program, error);
  if (code != 0) return Fail(program, "the AAC encode of " + files[0] + " failed");
  return 0;
}
