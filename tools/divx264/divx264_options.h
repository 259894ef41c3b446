#pragma once
// The DivX264 command line turned into x264's: the bitrate, the passes and
// their statistics, adaptive quantisation, the key interval (in seconds), the
// references and B-frames, the field order, the input script and the raw
// H.264 output.
#include <string>
#include <vector>

namespace tolvana::divx264 {

struct Arguments {
  std::string input, output;
  int keySeconds = 4;
  std::vector<std::string> x264;  // x264's options, without the key interval, input and output
};

// False with the reason for an unknown switch or a missing value.
bool Translate(const std::vector<std::string>& arguments, Arguments& result, std::string& error);

// x264's key interval for `seconds` at the rate num/den: whole frames, at least 1.
int KeyIntervalFrames(int seconds, int rateNum, int rateDen);

}  // namespace tolvana::divx264
