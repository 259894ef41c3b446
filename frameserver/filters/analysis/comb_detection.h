#pragma once
// The combed-frame test of IsCombedTIVTC, for the filters that deinterlace
// only the frames it finds combed (TDeint with full=false, tryWeave).
#include <cstdint>

#include "frameserver/core/frame.h"

namespace tolvana::fs {

struct CombSettings {
  int cthresh = 9;
  int mi = 80;
  bool chroma = false;
  int blockx = 16, blocky = 16;
  int metric = 0;
};

// Marks in mask[x] (1, else 0) the pixels of row c that stand out against
// the rows around it (a, b above, d, e below) as the test counts them: with
// metric 0, c beyond both b and d by more than cthresh the same way and
// |a + 4c + e - 3(b + d)| > 6 cthresh; with metric 1, (b - c)(d - c) >
// cthresh^2; every pixel with a negative cthresh.
void MarkCombedPixels(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* c, const std::uint8_t* d,
                      const std::uint8_t* e, int width, int cthresh, int metric, std::uint8_t* mask);

// True when some window of blockx by blocky pixels of the frame holds more
// than MI combed pixels (comb_detection.cpp tells how they are counted).
bool IsCombed(const Frame& frame, const CombSettings& settings);

}  // namespace tolvana::fs
