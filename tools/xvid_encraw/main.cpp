// xvid_encraw stand-in: xvid_encraw [options] -i <input> [-type 2] -o|-avi|-mkv <output>
// MPEG-4 ASP by Debian's libxvidcore from an AviSynth script (-type 2, played
// by the frameserver's renderer beside this program) or a Y4M input: one
// pass at a bitrate (-bitrate, kbit/s), a constant quantizer (-cq, decimals
// alternate the whole quantizers around it), or two passes (-pass1, then
// -pass2 with the same bitrate; the statistics lie in xvid2pass.stats in the
// working folder), with the options of xvid_settings.h. -stats <file> writes
// one line per coded frame: its type, size and quantizer. The stream is
// written raw (-o) or put into AVI (-avi) or Matroska (-mkv). A failed encode
// leaves no output file and ends with exit code 1.
#include <cstdio>
#include <string>
#include <vector>

#include "xvid_encode.h"
#include "xvid_settings.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  tolvana::xvid::Settings settings;
  std::string error;
  if (!tolvana::xvid::ParseArguments(arguments, settings, error) ||
      !tolvana::xvid::Encode(settings, tolvana::xvid::OutputTag{}, error)) {
    std::fprintf(stderr, "xvid_encraw: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
