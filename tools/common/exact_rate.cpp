#include "exact_rate.h"

#include <cmath>
#include <cstdlib>

namespace tolvana::tools {

std::optional<ExactRate> NtscRateOf(double value) {
  if (!(value > 0) || value == std::floor(value)) return std::nullopt;
  for (const int whole : {24, 30, 48, 60, 120}) {
    if (std::fabs(value - whole * 1000.0 / 1001.0) < 0.01) return ExactRate{whole * 1000, 1001};
  }
  return std::nullopt;
}

std::string ExactRateText(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0') return text;
  const std::optional<ExactRate> rate = NtscRateOf(value);
  return rate ? std::to_string(rate->numerator) + "/" + std::to_string(rate->denominator) : text;
}

}  // namespace tolvana::tools
