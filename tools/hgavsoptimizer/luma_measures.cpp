#include "luma_measures.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "frameserver/filters/common/plane_measures.h"
#include "frameserver/filters/common/row_loops.h"

namespace tolvana::hgavs {

using fs::Frame;
using fs::PlaneY;

namespace {

constexpr int kBlockSize = 16;

const std::uint8_t* Row(const Frame& frame, int y) {
  return frame.read_ptr(PlaneY) + static_cast<std::ptrdiff_t>(y) * frame.pitch(PlaneY);
}

// Rows are at most 16384 values, so a row's sum of squares fits 32 bits.
TOLVANA_ROW_LOOP
std::uint32_t RowSquares(const std::uint8_t* __restrict row, int width) {
  std::uint32_t sum = 0;
  for (int x = 0; x < width; ++x) sum += static_cast<std::uint32_t>(row[x] * row[x]);
  return sum;
}

// residual[x] = |4 c - (up + down + left + right)| of the pixel x + 1 of
// `row`: four times its distance from the mean of its four neighbours.
TOLVANA_ROW_LOOP
void RowResiduals(const std::uint8_t* __restrict up, const std::uint8_t* __restrict row,
                  const std::uint8_t* __restrict down, std::uint16_t* __restrict residual, int count) {
  for (int x = 0; x < count; ++x) {
    const int d = 4 * row[x + 1] - up[x + 1] - down[x + 1] - row[x] - row[x + 2];
    residual[x] = static_cast<std::uint16_t>(d < 0 ? -d : d);
  }
}

// Adds one row of residuals to the sums of `blocks` blocks `width` wide.
TOLVANA_ROW_LOOP
void AddBlockRow(const std::uint16_t* __restrict residual, std::uint32_t* __restrict sums, int blocks, int width) {
  for (int b = 0; b < blocks; ++b) {
    std::uint32_t sum = 0;
    for (int i = 0; i < width; ++i) sum += residual[b * width + i];
    sums[b] += sum;
  }
}

}  // namespace

double GrainEstimate(const Frame& frame) {
  const int width = frame.row_size(PlaneY), height = frame.plane_height(PlaneY);
  if (width < 3 || height < 3) return 0;
  // Whole blocks over the inner pixels (those with four neighbours); what is
  // left at the right and the bottom is not measured.
  const int innerWidth = width - 2, innerHeight = height - 2;
  const int across = std::max(innerWidth / kBlockSize, 1), down = std::max(innerHeight / kBlockSize, 1);
  const int blockWidth = std::min(innerWidth, kBlockSize), blockHeight = std::min(innerHeight, kBlockSize);
  std::vector<std::uint16_t> residual(static_cast<std::size_t>(across) * blockWidth);
  std::vector<std::uint32_t> sums(static_cast<std::size_t>(across) * down, 0);
  for (int y = 0; y < down * blockHeight; ++y) {
    RowResiduals(Row(frame, y), Row(frame, y + 1), Row(frame, y + 2), residual.data(), across * blockWidth);
    AddBlockRow(residual.data(), sums.data() + (y / blockHeight) * across, across, blockWidth);
  }
  // Every block holds as many pixels, so the sums rank as their means do.
  const auto tenth = sums.begin() + sums.size() / 10;
  std::nth_element(sums.begin(), tenth, sums.end());
  return *tenth / (4.0 * blockWidth * blockHeight);
}

LumaMeasures MeasureLuma(const Frame& frame) {
  const int width = frame.row_size(PlaneY), height = frame.plane_height(PlaneY);
  std::uint64_t squares = 0;
  for (int y = 0; y < height; ++y) squares += RowSquares(Row(frame, y), width);
  LumaMeasures m;
  const double pixels = static_cast<double>(width) * height;
  if (pixels == 0) return m;
  m.mean = fs::PlaneMean(frame, PlaneY);
  m.spread = std::sqrt(std::max(squares / pixels - m.mean * m.mean, 0.0));
  m.grain = GrainEstimate(frame);
  return m;
}

}  // namespace tolvana::hgavs
