#pragma once
// The combed-frame test of IsCombedTIVTC, for the filters that deinterlace
// only the frames it finds combed (TDeint with full=false, tryWeave).
#include "frameserver/core/frame.h"

namespace tolvana::fs {

struct CombSettings {
  int cthresh = 9;
  int mi = 80;
  bool chroma = false;
  int blockx = 16, blocky = 16;
  int metric = 0;
};

// True when some window of blockx by blocky pixels of the frame holds more
// than MI combed pixels (comb_detection.cpp tells how they are counted).
bool IsCombed(const Frame& frame, const CombSettings& settings);

}  // namespace tolvana::fs
