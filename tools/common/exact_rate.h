#pragma once
// Frame rates written as decimals ("23.976", "29.970", "59.94", "23.9760")
// stand for the NTSC rates N*1000/1001, however many of their decimals the
// text keeps; the tools hand those on as exact fractions, since a decimal
// taken as written (ffmpeg reads 23.976 as 2997/125) drifts from the sound.
#include <optional>
#include <string>

namespace tolvana::tools {

struct ExactRate {
  int numerator;
  int denominator;
};

// The NTSC rate a decimal stands for; nothing for a whole number or another rate.
std::optional<ExactRate> NtscRateOf(double value);

// `text` as a rate for a command line: an NTSC decimal as its fraction
// ("24000/1001"); any other text as it stands.
std::string ExactRateText(const std::string& text);

}  // namespace tolvana::tools
