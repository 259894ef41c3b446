#pragma once
// Two pictures mixed by a weight: the blend of Merge, Dissolve and ConvertFPS.
#include <cstdint>

#include "frameserver/core/frame.h"

namespace tolvana::fs {

// d = a + (b - a) * weight / 32768, rounded (a weight of 16384 gives the
// rounded mean), for the values `step` bytes apart in `bytes` bytes.
void BlendRow(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* d, int bytes, int step, int weight);

// A new frame of a's size and format, every plane of a and b blended.
FramePtr BlendFrames(const Frame& a, const Frame& b, int weight);

}  // namespace tolvana::fs
