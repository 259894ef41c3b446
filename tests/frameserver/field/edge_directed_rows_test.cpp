// EEDI2's direction search and the application of its directions, against
// their definitions written out pixel by pixel: the search tries every
// shift at every pixel, with no chunks and no early stop, so that a stop
// that changes a result, or a chunk that misses a pixel at the row's end,
// shows as a difference.
#include "frameserver/filters/field/edge_directed_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "frameserver/filters/field/edge_directed_search.h"

namespace tolvana::fs::eedi2 {
namespace {

// A small generator, the same on every machine.
class Numbers {
 public:
  explicit Numbers(std::uint32_t seed) : state_(seed) {}
  int Below(int n) {
    state_ = state_ * 1664525u + 1013904223u;
    return int((state_ >> 8) % std::uint32_t(n));
  }

 private:
  std::uint32_t state_;
};

// A row readable as far as the search reaches on both sides.
class Row {
 public:
  explicit Row(int width) : data_(std::size_t(kSearchReachLeft + width + kSearchReachRight)) {}
  std::uint8_t* at() { return data_.data() + kSearchReachLeft; }
  std::vector<std::uint8_t>& all() { return data_; }

 private:
  std::vector<std::uint8_t> data_;
};

// Four rows around a missing one: a slanted edge of the given slope, with
// noise of the given strength, the padding included.
std::vector<Row> EdgeRows(int width, int slope, int noise, Numbers& numbers) {
  std::vector<Row> rows(4, Row(width));
  for (int r = 0; r < 4; ++r) {
    std::vector<std::uint8_t>& row = rows[std::size_t(r)].all();
    for (std::size_t i = 0; i < row.size(); ++i) {
      const int x = int(i) - kSearchReachLeft;
      const int level = x * 4 > width * 2 + (r * 2 - 3) * slope * 2 ? 200 : 40;
      row[i] = std::uint8_t(std::clamp(level + numbers.Below(2 * noise + 1) - noise, 0, 255));
    }
  }
  return rows;
}

int Cost(const SearchRows& r, int x, int s) {
  auto half = [](int a, int b) { return std::abs(a - b) / 2; };
  int cost = std::abs(s);
  for (int j = -2; j <= 2; ++j) cost += half(r.up[x + s + j], r.down[x - s + j]);
  cost += half(r.up2[x + 3 * s], r.up[x + s]) + half(r.down2[x - 3 * s], r.down[x - s]);
  return std::min(cost, 255);
}

int DefinedShift(const SearchRows& r, const std::uint8_t* edge, int x, int shifts, int margin) {
  const int vertical = Cost(r, x, 0);
  int best = vertical, shift = 0;
  for (int k = 1; k <= shifts; ++k)
    for (int s : {k, -k})
      if (const int c = Cost(r, x, s); c < best) best = c, shift = s;
  return edge[x] && best + margin < vertical ? shift : 0;
}

TEST(Eedi2RowsTest, TheSearchFindsTheDefinedShiftAtEveryPixel) {
  Numbers numbers(7);
  int directed = 0;
  for (int width : {1, 2, 5, 31, 32, 33, 64, 95, 200}) {
    for (int trial = 0; trial < 24; ++trial) {
      const int slope = numbers.Below(29) - 14, noise = numbers.Below(4) * numbers.Below(30);
      std::vector<Row> rows = EdgeRows(width, slope, noise, numbers);
      const SearchRows r = {rows[0].at(), rows[1].at(), rows[2].at(), rows[3].at()};
      const int chunked = (width + kSearchChunk - 1) / kSearchChunk * kSearchChunk;
      std::vector<std::uint8_t> edge(std::size_t(chunked), 0);
      const int density = numbers.Below(4);  // none, some, most or all pixels on an edge
      for (int x = 0; x < width; ++x) edge[std::size_t(x)] = std::uint8_t(numbers.Below(3) < density);
      const int shifts = 1 + numbers.Below(kMaxShift), margin = numbers.Below(13);
      std::vector<std::int8_t> shift(std::size_t(chunked), 99);
      const bool any = SearchDirections(r, edge.data(), width, shifts, margin, shift.data());
      bool defined_any = false;
      for (int x = 0; x < width; ++x) {
        const int expected = DefinedShift(r, edge.data(), x, shifts, margin);
        defined_any |= expected != 0;
        directed += expected != 0;
        ASSERT_EQ(shift[std::size_t(x)], expected)
            << "width " << width << ", x " << x << ", shifts " << shifts << ", margin " << margin << ", slope " << slope
            << ", noise " << noise;
      }
      EXPECT_EQ(any, defined_any);
    }
  }
  EXPECT_GT(directed, 1000) << "the rows should give many directions";
}

TEST(Eedi2RowsTest, DirectionsAreAppliedWhereTheyStayInRange) {
  Numbers numbers(11);
  for (int width : {1, 7, 31, 32, 33, 70, 130}) {
    for (int trial = 0; trial < 20; ++trial) {
      Row up(width), down(width);
      for (std::uint8_t& v : up.all()) v = std::uint8_t(numbers.Below(256));
      for (std::uint8_t& v : down.all()) v = std::uint8_t(numbers.Below(256));
      if (trial % 2) std::copy(up.all().begin(), up.all().end(), down.all().begin());  // most values in range
      std::vector<std::int8_t> shift(std::size_t(width), 0);
      const int density = numbers.Below(5);
      for (std::int8_t& s : shift)
        if (numbers.Below(4) < density) s = std::int8_t(numbers.Below(2 * kMaxShift + 1) - kMaxShift);
      std::vector<std::uint8_t> out(static_cast<std::size_t>(width)), expected(out.size());
      for (int x = 0; x < width; ++x) out[std::size_t(x)] = expected[std::size_t(x)] = std::uint8_t(numbers.Below(256));
      for (int x = 0; x < width; ++x) {
        const int s = shift[std::size_t(x)];
        if (s == 0) continue;
        const int v = (up.at()[x + s] + down.at()[x - s] + 1) / 2;
        const int lo = std::min(up.at()[x], down.at()[x]) - 4, hi = std::max(up.at()[x], down.at()[x]) + 4;
        if (v >= lo && v <= hi) expected[std::size_t(x)] = std::uint8_t(v);
      }
      ApplyDirections(up.at(), down.at(), shift.data(), width, out.data());
      ASSERT_EQ(out, expected) << "width " << width << ", trial " << trial;
    }
  }
}

}  // namespace
}  // namespace tolvana::fs::eedi2
