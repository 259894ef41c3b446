// The direction search of edge_directed_search.h, a chunk of kSearchChunk
// pixels at a time: chunks without an edge are not searched, and a chunk's
// search stops at the first shift that none of its pixels can use.
//
// Why stopping there changes no result: a shift s costs at least |s|. A
// pixel takes s only when s costs less than its best so far, and keeps the
// shift found only when its best ends below its limit, the vertical cost
// less `margin` (0 off the edges). So once |s| reaches the lesser of its
// best and its limit, no shift from s on changes what the pixel keeps: it
// either cannot win, or wins with a cost that is not kept, as whatever
// would have won in its place would not have been kept either.
#include "frameserver/filters/field/edge_directed_search.h"

#include "frameserver/filters/common/row_loops.h"

namespace tolvana::fs::eedi2 {

namespace {

constexpr int kChunk = kSearchChunk;

// a + b, at most 255.
inline std::uint8_t AddSaturated(std::uint8_t a, std::uint8_t b) {
  return static_cast<std::uint8_t>(MinByte(a, static_cast<std::uint8_t>(~b)) + b);
}
// a - b, at least 0.
inline std::uint8_t SubtractSaturated(std::uint8_t a, std::uint8_t b) {
  return static_cast<std::uint8_t>(MaxByte(a, b) - b);
}
inline std::uint8_t HalfDiff(std::uint8_t a, std::uint8_t b) {
  return static_cast<std::uint8_t>(AbsDiffByte(a, b) >> 1);
}

// The search state of one chunk's pixels.
struct Chunk {
  std::uint8_t best[kChunk];   // least cost so far
  std::uint8_t limit[kChunk];  // the cost a kept shift must stay below
  std::int8_t shift[kChunk];   // the shift of the least cost
};

// Tries shift s on the chunk of pixels from x0: the pixels where it costs
// less than their best take it. Every term of the cost is at most 127 and
// |s| at most 14, so pairs of terms are added without saturating. Each term
// is read from the rows themselves: a buffer of the differences along the
// line, read back at five offsets right after it is written, would stall
// on every read.
inline void TryShift(const SearchRows& r, int x0, int s, Chunk& c) {
  const std::uint8_t* up = r.up + x0 + s;
  const std::uint8_t* down = r.down + x0 - s;
  const std::uint8_t* up2 = r.up2 + x0 + 3 * s;
  const std::uint8_t* down2 = r.down2 + x0 - 3 * s;
  const std::uint8_t bias = static_cast<std::uint8_t>(s < 0 ? -s : s);
  const std::int8_t tag = static_cast<std::int8_t>(s);
  for (int i = 0; i < kChunk; ++i) {
    const std::uint8_t near =
        static_cast<std::uint8_t>(HalfDiff(up[i - 2], down[i - 2]) + HalfDiff(up[i - 1], down[i - 1]));
    const std::uint8_t far =
        static_cast<std::uint8_t>(HalfDiff(up[i + 1], down[i + 1]) + HalfDiff(up[i + 2], down[i + 2]));
    const std::uint8_t beyond = static_cast<std::uint8_t>(HalfDiff(up2[i], up[i]) + HalfDiff(down2[i], down[i]));
    const std::uint8_t centre = static_cast<std::uint8_t>(HalfDiff(up[i], down[i]) + bias);
    const std::uint8_t cost = AddSaturated(AddSaturated(near, far), AddSaturated(beyond, centre));
    const std::uint8_t best = MinByte(cost, c.best[i]);
    c.shift[i] = best == c.best[i] ? c.shift[i] : tag;
    c.best[i] = best;
  }
}

// The greatest shift + 1 that a pixel of the chunk could still use.
inline std::uint8_t Reach(const Chunk& c) {
  std::uint8_t reach = 0;
  for (int i = 0; i < kChunk; ++i) reach = MaxByte(reach, MinByte(c.best[i], c.limit[i]));
  return reach;
}

inline bool AnyEdge(const std::uint8_t* edge) {
  std::uint8_t any = 0;
  for (int i = 0; i < kChunk; ++i) any |= edge[i];
  return any != 0;
}

// The search of the chunk from x0; returns whether it keeps any shift.
inline bool SearchChunk(const SearchRows& r, const std::uint8_t* __restrict edge, int x0, int shifts,
                        std::uint8_t margin, std::int8_t* __restrict out) {
  Chunk c;
  for (int i = 0; i < kChunk; ++i) {
    c.best[i] = 255;
    c.shift[i] = 0;
  }
  TryShift(r, x0, 0, c);
  for (int i = 0; i < kChunk; ++i)
    c.limit[i] = static_cast<std::uint8_t>(SubtractSaturated(c.best[i], margin) & -static_cast<int>(edge[i]));
  for (int k = 1; k <= shifts && k < Reach(c); ++k) {
    TryShift(r, x0, k, c);
    TryShift(r, x0, -k, c);
  }
  std::uint8_t kept = 0;
  for (int i = 0; i < kChunk; ++i) {
    const std::int8_t keep = static_cast<std::int8_t>(-static_cast<int>(c.best[i] < c.limit[i]));
    out[i] = static_cast<std::int8_t>(c.shift[i] & keep);
    kept |= static_cast<std::uint8_t>(out[i]);
  }
  return kept != 0;
}

}  // namespace

TOLVANA_ROW_LOOP bool SearchDirections(const SearchRows& rows, const std::uint8_t* edge, int width, int shifts,
                                       int margin, std::int8_t* shift) {
  const std::uint8_t m = static_cast<std::uint8_t>(margin);
  bool any = false;
  for (int x0 = 0; x0 < width; x0 += kChunk) {
    std::int8_t* out = shift + x0;
    if (!AnyEdge(edge + x0)) {
      for (int i = 0; i < kChunk; ++i) out[i] = 0;
      continue;
    }
    any |= SearchChunk(rows, edge + x0, x0, shifts, m, out);
  }
  return any;
}

}  // namespace tolvana::fs::eedi2
