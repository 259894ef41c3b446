#pragma once
// EEDI2's direction search: for each pixel of a missing row, the shift s
// whose line through it, from the row above shifted by s to the row below
// shifted by -s, matches best.
//
// The cost of shift s at pixel x, in bytes that saturate at 255 (a cost of
// 255 is as bad as can be told), is the sum of
//   the half differences |up[x+s+j] - down[x-s+j]| / 2 for j = -2 .. 2,
//   the half differences |up2[x+3s] - up[x+s]| / 2 and
//   |down2[x-3s] - down[x-s]| / 2 (the line carried on into the rows beyond),
//   and |s|, so that of two lines that match alike the steeper one wins.
// The shifts are tried in the order 0, 1, -1, 2, -2, ... up to `shifts`; a
// later one is taken only when it costs less. The shift found stays where a
// neighbour of the missing pixel is on an edge and it costs less than the
// vertical (shift 0) by more than `margin`; everywhere else the shift is 0.
#include <cstdint>

namespace tolvana::fs::eedi2 {

// maxd is at most 29: at most 14 pixels each way.
inline constexpr int kMaxShift = 14;
// Pixels searched together; the search stops for all of them at once.
inline constexpr int kSearchChunk = 32;
// How far the search reads left and right of a row's first and last pixel.
inline constexpr int kSearchReachLeft = 3 * kMaxShift + 2;
inline constexpr int kSearchReachRight = 3 * kMaxShift + 2 + kSearchChunk;

// The four source rows around a missing row: `up` and `down` next to it,
// `up2` above `up` and `down2` below `down`. Each is readable from
// kSearchReachLeft before its first pixel to kSearchReachRight after its last.
struct SearchRows {
  const std::uint8_t* up2;
  const std::uint8_t* up;
  const std::uint8_t* down;
  const std::uint8_t* down2;
};

// The shift of every pixel x in [0, width) into `shift`, which holds
// `width` rounded up to kSearchChunk. `edge[x]` is 1 where a neighbour of
// the missing pixel is on an edge, else 0; it holds the rounded-up width,
// with 0 past `width`. shifts <= kMaxShift, margin <= 255. Returns whether
// any shift is not 0.
bool SearchDirections(const SearchRows& rows, const std::uint8_t* edge, int width, int shifts, int margin,
                      std::int8_t* shift);

}  // namespace tolvana::fs::eedi2
