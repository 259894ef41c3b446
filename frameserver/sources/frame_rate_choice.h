#pragma once
// The frame rate a source clip runs at: the rate its container states, as
// long as its frames keep to it; else the rate its frames keep when they are
// evenly spread; otherwise the rate most of its frames keep (the clip is
// then variable-rate, its frames shown as they come).
#include <cstdint>
#include <vector>

#include "frameserver/mpeg/video_headers.h"

namespace tolvana::fs {

using mpeg::Rate;

// A time base: one unit of the frame times is num / den seconds.
struct TimeUnit {
  std::int64_t num = 1;
  std::int64_t den = 1000;
};

struct RateChoice {
  Rate rate;              // 0/1 when neither the container nor the frames tell one
  bool variable = false;  // the frames' times stray from that rate by more than a frame
};

// `stated`: the container's rate (0/1 for none); `times`: the frames' times
// in presentation order.
RateChoice ChooseFrameRate(Rate stated, const std::vector<std::int64_t>& times, TimeUnit unit);

// Whether frame i of `times` lies within one frame (and one unit of the time
// base) of i frames at `rate` after the first.
bool FramesKeepTo(Rate rate, const std::vector<std::int64_t>& times, TimeUnit unit);

}  // namespace tolvana::fs
