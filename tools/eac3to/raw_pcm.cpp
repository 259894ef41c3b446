#include "raw_pcm.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace tolvana::eac3to {

namespace {

constexpr std::size_t kReadBytes = 48000 * 2 * 3;  // a second of the widest layout
// The best reading must be this much smoother than every other one.
constexpr double kClearlySmoother = 0.5;

// How much a reading jumps from sample to sample against its loudness (0 to
// 2; a smooth sound is near 0). Negative when the reading gives silence.
double Roughness(const std::vector<std::uint8_t>& bytes, const RawPcmLayout& layout) {
  const std::size_t width = static_cast<std::size_t>(layout.bits / 8);
  const std::size_t frame = width * static_cast<std::size_t>(layout.channels);
  const std::size_t frames = bytes.size() / frame;
  if (frames < 2) return -1;
  double jumps = 0, loudness = 0;
  std::vector<double> last(static_cast<std::size_t>(layout.channels), 0);
  for (std::size_t f = 0; f < frames; ++f) {
    for (std::size_t c = 0; c < static_cast<std::size_t>(layout.channels); ++c) {
      const std::uint8_t* p = &bytes[f * frame + c * width];
      std::int32_t value = 0;
      for (std::size_t b = 0; b < width; ++b) value = (value << 8) | (layout.bigEndian ? p[b] : p[width - 1 - b]);
      value = (value << (32 - layout.bits)) >> (32 - layout.bits);  // sign-extended
      const double x = value / std::pow(2.0, layout.bits - 1);
      if (f > 0) jumps += std::fabs(x - last[c]);
      loudness += std::fabs(x);
      last[c] = x;
    }
  }
  return loudness > 0 ? jumps / loudness : -1;
}

}  // namespace

std::optional<RawPcmLayout> GuessRawPcmLayout(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::nullopt;
  std::vector<std::uint8_t> bytes(kReadBytes);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  std::fclose(file);
  std::optional<RawPcmLayout> best;
  double bestScore = 0, secondScore = 0;
  for (const int bits : {16, 24}) {
    for (const bool bigEndian : {true, false}) {
      const RawPcmLayout layout{bits, bigEndian, 2, 48000};
      const double score = Roughness(bytes, layout);
      if (score < 0) continue;
      if (!best || score < bestScore) {
        secondScore = best ? bestScore : 2;
        best = layout;
        bestScore = score;
      } else if (score < secondScore) {
        secondScore = score;
      }
    }
  }
  // Readings that tie (bytes of one value read smooth every way) tell nothing.
  if (!best || !(bestScore < kClearlySmoother * secondScore)) return std::nullopt;
  return best;
}

std::string RawPcmFormatName(const RawPcmLayout& layout) {
  std::string name(1, 's');
  name += std::to_string(layout.bits);
  name += layout.bigEndian ? "be" : "le";
  return name;
}

}  // namespace tolvana::eac3to
