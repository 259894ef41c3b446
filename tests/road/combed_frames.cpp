/*
 * Decodes a movie's first video stream to raw grey pictures through ffmpeg and lists the numbers
 * of those that show combing. The size is probed first, because the output is one run of bytes
 * that can only be cut into pictures by width x height. Each picture is then judged on its own.
 */
#include "road/combed_frames.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "frameserver/io/io_test_support.h"

namespace tolvana::testing {
namespace {

// Whether the frame's luma (`width` x `height`, rows one after the other)
// holds a block of combed pixels.
bool IsCombed(const unsigned char* luma, int width, int height) {
  const int blocksAcross = (width + 15) / 16;
  std::vector<int> counts(static_cast<std::size_t>(blocksAcross));
  for (int y = 2; y < height - 2; ++y) {
    if (y % 16 == 0 || y == 2) std::fill(counts.begin(), counts.end(), 0);
    const unsigned char* up2 = luma + static_cast<std::ptrdiff_t>(y - 2) * width;
    const unsigned char* up = up2 + width;
    const unsigned char* row = up + width;
    const unsigned char* down = row + width;
    const unsigned char* down2 = down + width;
    for (int x = 0; x < width; ++x) {
      const int d1 = row[x] - up[x];
      const int d2 = row[x] - down[x];
      if (!((d1 > kCombThreshold && d2 > kCombThreshold) || (d1 < -kCombThreshold && d2 < -kCombThreshold))) continue;
      // Rows alternating by 25 give 6 x 25 = 150, above 120, and count; a single row 25 brighter
      // than flat surroundings gives 4 x 25 = 100 and is passed over.
      if (std::abs(up2[x] + 4 * row[x] + down2[x] - 3 * (up[x] + down[x])) <= 6 * kCombThreshold) continue;
      if (++counts[static_cast<std::size_t>(x / 16)] > kCombedPixelsPerBlock) return true;
    }
  }
  return false;
}

}  // namespace

std::vector<int> CombedFrames(const std::string& path, bool repeatFields) {
  const int width = std::atoi(Probe(path, "width").c_str());
  const int height = std::atoi(Probe(path, "height").c_str());
  EXPECT_GT(width * height, 0) << path;
  // The expectation above does not stop the function, and with four rows or fewer no row has two
  // neighbours on both sides.
  if (width <= 0 || height <= 4) return {};
  std::vector<std::string> argv = {"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:v:0"};
  if (repeatFields) argv.insert(argv.end(), {"-vf", "repeatfields"});
  // Passthrough keeps ffmpeg from doubling or dropping pictures to even out the rate, which would
  // shift the numbers returned.
  argv.insert(argv.end(), {"-vsync", "passthrough", "-pix_fmt", "gray", "-f", "rawvideo", "-"});
  const RunOutput decoded = RunProgram(argv, 300);
  EXPECT_EQ(decoded.exit_code, 0) << decoded.err;
  const std::size_t frameBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<int> combed;
  for (std::size_t at = 0, n = 0; at + frameBytes <= decoded.out.size(); at += frameBytes, ++n)
    if (IsCombed(reinterpret_cast<const unsigned char*>(decoded.out.data() + at), width, height))
      combed.push_back(static_cast<int>(n));
  return combed;
}

}  // namespace tolvana::testing
