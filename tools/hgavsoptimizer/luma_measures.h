#pragma once
// What the zone optimiser measures of each frame's luma: its mean, its
// spread, its difference from the frame before and an estimate of its grain.
#include "frameserver/core/frame.h"

namespace tolvana::hgavs {

struct LumaMeasures {
  double mean = 0;        // mean luma
  double spread = 0;      // standard deviation of the luma
  double difference = 0;  // mean absolute luma difference from the frame before (0 for the first)
  double grain = 0;       // GrainEstimate
};

// Mean, spread and grain of a planar frame's luma (difference stays 0).
LumaMeasures MeasureLuma(const fs::Frame& frame);

// The grain of a planar frame's luma, robust to edges and texture: each
// pixel's absolute residual against the mean of its four neighbours,
// averaged over 16x16 blocks; the frame's value is the 10th percentile of
// its blocks, the flat parts of the picture, where the residual is grain.
// A picture too small for one block averages its inner pixels.
double GrainEstimate(const fs::Frame& frame);

}  // namespace tolvana::hgavs
