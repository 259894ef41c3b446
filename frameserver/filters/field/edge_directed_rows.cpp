#include "frameserver/filters/field/edge_directed_rows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "frameserver/filters/common/row_loops.h"

namespace tolvana::fs::eedi2 {

namespace {
constexpr int kRangeSlack = 4;  // how far a directed value may leave the vertical range
}  // namespace

// The tests are made on bytes where the values fit (the span, the vertical
// difference, the neighbour count) and on 16 bits for the second
// differences, so that each vector holds as many pixels as it can.
TOLVANA_ROW_LOOP void MarkEdges(const std::uint8_t* __restrict u, const std::uint8_t* __restrict c,
                                const std::uint8_t* __restrict d, int width, const EdgeThresholds& t,
                                std::uint8_t* __restrict out) {
  const std::uint8_t m = static_cast<std::uint8_t>(t.mthresh);
  const std::int16_t l = static_cast<std::int16_t>(t.lthresh);
  const std::uint8_t v = static_cast<std::uint8_t>(std::min(t.vthresh, 255));  // no difference exceeds 255
  for (int x = 0; x < width; ++x) {
    std::uint8_t hi = MaxByte(MaxByte(u[x], c[x]), d[x]), lo = MinByte(MinByte(u[x], c[x]), d[x]);
    hi = MaxByte(hi, MaxByte(MaxByte(u[x - 1], c[x - 1]), d[x - 1]));
    hi = MaxByte(hi, MaxByte(MaxByte(u[x + 1], c[x + 1]), d[x + 1]));
    lo = MinByte(lo, MinByte(MinByte(u[x - 1], c[x - 1]), d[x - 1]));
    lo = MinByte(lo, MinByte(MinByte(u[x + 1], c[x + 1]), d[x + 1]));
    const std::uint8_t span = static_cast<std::uint8_t>(hi - lo);
    const std::int16_t across2 = static_cast<std::int16_t>(2 * c[x] - c[x - 1] - c[x + 1]);
    const std::int16_t down2 = static_cast<std::int16_t>(2 * c[x] - u[x] - d[x]);
    const std::int16_t across = across2 < 0 ? static_cast<std::int16_t>(-across2) : across2;
    const std::int16_t down = down2 < 0 ? static_cast<std::int16_t>(-down2) : down2;
    const bool curved = static_cast<std::int16_t>(across + down) > l;
    out[x] = static_cast<std::uint8_t>((span > m) & (curved | (AbsDiffByte(u[x], d[x]) > v)));
  }
}

TOLVANA_ROW_LOOP void CleanEdges(const std::uint8_t* __restrict u, const std::uint8_t* __restrict c,
                                 const std::uint8_t* __restrict d, int width, int estr, int dstr,
                                 std::uint8_t* __restrict out) {
  const std::uint8_t keep = static_cast<std::uint8_t>(estr), make = static_cast<std::uint8_t>(dstr);
  for (int x = 0; x < width; ++x) {
    const std::uint8_t n =
        static_cast<std::uint8_t>(u[x - 1] + u[x] + u[x + 1] + c[x - 1] + c[x + 1] + d[x - 1] + d[x] + d[x + 1]);
    const std::uint8_t needed = c[x] ? keep : make;
    out[x] = static_cast<std::uint8_t>(n >= needed);
  }
}

TOLVANA_ROW_LOOP void CubicRow(const std::uint8_t* __restrict a, const std::uint8_t* __restrict b,
                               const std::uint8_t* __restrict c, const std::uint8_t* __restrict d, int width,
                               std::uint8_t* __restrict out) {
  for (int x = 0; x < width; ++x) out[x] = SaturateByte((9 * (b[x] + c[x]) - a[x] - d[x] + 8) >> 4);
}

TOLVANA_ROW_LOOP void MedianOfThree(const std::int8_t* __restrict in, int width, std::int8_t* __restrict out) {
  out[0] = in[0];
  out[width - 1] = in[width - 1];
  for (int x = 1; x < width - 1; ++x) {
    const std::int8_t a = in[x - 1], b = in[x], c = in[x + 1];
    const std::int8_t lo = a < b ? a : b, hi = a < b ? b : a;
    const std::int8_t m = hi < c ? hi : c;
    out[x] = lo < m ? m : lo;
  }
}

namespace {

constexpr int kApplyChunk = 32;

// The directed value of a pixel, or its cubic value `cubic` when the
// directed one leaves the range of up[x] and down[x] by more than the slack.
inline std::uint8_t InRangeOr(std::uint8_t v, std::uint8_t up, std::uint8_t down, std::uint8_t cubic) {
  // The bounds saturate where the range reaches past 0 or 255, as v cannot.
  const std::uint8_t lo = MinByte(up, down), hi = MaxByte(up, down);
  const std::uint8_t floor = static_cast<std::uint8_t>(lo > kRangeSlack ? lo - kRangeSlack : 0);
  const std::uint8_t ceiling = static_cast<std::uint8_t>(hi < 255 - kRangeSlack ? hi + kRangeSlack : 255);
  return (v >= floor) & (v <= ceiling) ? v : cubic;
}

// One chunk of kApplyChunk pixels that holds a shift other than 0, from
// `lo` to `hi`: a pass over the rows for each shift between them gathers
// every pixel's directed value.
inline void ApplyChunk(const std::uint8_t* __restrict up, const std::uint8_t* __restrict down,
                       const std::int8_t* __restrict shift, int lo, int hi, std::uint8_t* __restrict out) {
  std::uint8_t v[kApplyChunk] = {};
  for (int s = lo; s <= hi; ++s) {
    if (s == 0) continue;
    const std::int8_t tag = static_cast<std::int8_t>(s);
    for (int i = 0; i < kApplyChunk; ++i) {
      const std::uint8_t directed = static_cast<std::uint8_t>((up[i + s] + down[i - s] + 1) >> 1);
      v[i] = shift[i] == tag ? directed : v[i];
    }
  }
  for (int i = 0; i < kApplyChunk; ++i) {
    const std::uint8_t directed = InRangeOr(v[i], up[i], down[i], out[i]);
    out[i] = shift[i] != 0 ? directed : out[i];
  }
}

}  // namespace

// Few chunks of a row hold a direction; each that does is worked on whole.
// The last pixels, short of a chunk, one at a time.
TOLVANA_ROW_LOOP void ApplyDirections(const std::uint8_t* up, const std::uint8_t* down, const std::int8_t* shift,
                                      int width, std::uint8_t* out) {
  int x0 = 0;
  for (; x0 + kApplyChunk <= width; x0 += kApplyChunk) {
    std::int8_t lo = 0, hi = 0;
    for (int i = 0; i < kApplyChunk; ++i) {
      lo = shift[x0 + i] < lo ? shift[x0 + i] : lo;
      hi = shift[x0 + i] > hi ? shift[x0 + i] : hi;
    }
    if (lo != 0 || hi != 0) ApplyChunk(up + x0, down + x0, shift + x0, lo, hi, out + x0);
  }
  for (int x = x0; x < width; ++x) {
    const int s = shift[x];
    if (s != 0)
      out[x] = InRangeOr(static_cast<std::uint8_t>((up[x + s] + down[x - s] + 1) >> 1), up[x], down[x], out[x]);
  }
}

}  // namespace tolvana::fs::eedi2
