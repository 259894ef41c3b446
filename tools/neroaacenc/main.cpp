// neroAacEnc stand-in: reads a wave file (or standard input) and writes AAC
// in MP4. One pass whatever -2pass asks: the encode is ffmpeg's.
#include <string>
#include <vector>

#include "nero_options.h"
#include "run_ffmpeg.h"

int main(int argc, char** argv) {
  using namespace tolvana::standin;
  const char* const program = "neroAacEnc";
  NeroOptions options;
  std::string error;
  if (!ParseNeroOptions(std::vector<std::string>(argv + 1, argv + argc), options, error))
    return Fail(program, error +
                             "\nusage: neroAacEnc [-lc|-he|-hev2] [-q <0..1>|-br <bit/s>|-cbr <bit/s>] "
                             "[-2pass] [-ignorelength] -if <wave file|-> -of <mp4 file>");
  if (options.output == "-") return Fail(program, "the MP4 output must be a file");
  // The wave header tells the channels a quality is measured by; what is
  // read of standard input for it is passed on to the encode.
  const std::string head = ReadHead(options.input, 4096);
  const std::vector<std::string> arguments = NeroFfmpegArguments(options, WaveChannels(head));
  const int code = options.input == "-" ? RunFfmpegFedFromInput(arguments, head, error) : RunFfmpeg(arguments, error);
  if (code < 0) return Fail(program, error);
  if (code != 0) return Fail(program, "the AAC encode of " + options.input + " failed");
  return 0;
}
