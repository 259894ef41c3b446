#include "frameserver/filters/common/frame_blend.h"

#include "frameserver/filters/common/row_loops.h"

namespace tolvana::fs {

namespace {
std::uint8_t BlendValue(int a, int b, int weight) {
  return static_cast<std::uint8_t>((a * (32768 - weight) + b * weight + 16384) >> 15);
}
}  // namespace

// The values side by side (step 1) in a loop of its own, which runs on vectors.
TOLVANA_ROW_LOOP void BlendRow(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* d, int bytes, int step,
                               int weight) {
  if (step == 1) {
    for (int x = 0; x < bytes; ++x) d[x] = BlendValue(a[x], b[x], weight);
    return;
  }
  for (int x = 0; x < bytes; x += step) d[x] = BlendValue(a[x], b[x], weight);
}

FramePtr BlendFrames(const Frame& a, const Frame& b, int weight) {
  FramePtr d = Frame::Create(a.width(), a.height(), a.pixel_type());
  for (int p = 0; p < d->plane_count(); ++p)
    for (int y = 0; y < d->plane_height(p); ++y)
      BlendRow(a.read_ptr(p) + y * a.pitch(p), b.read_ptr(p) + y * b.pitch(p), d->write_ptr(p) + y * d->pitch(p),
               d->row_size(p), 1, weight);
  return d;
}

}  // namespace tolvana::fs
