#include "frameserver/filters/analysis/plane_view.h"

#include <algorithm>

#include "frameserver/filters/common/luma_access.h"

namespace tolvana::fs {

PlaneView::PlaneView(const Frame& frame, int plane) {
  const PixelType type = frame.pixel_type();
  if (type != PixelType::YUY2 && type != PixelType::RGB24 && type != PixelType::RGB32) {
    valid_ = plane >= 0 && plane < frame.plane_count();
    if (!valid_) return;
    data_ = frame.read_ptr(plane);
    pitch_ = frame.pitch(plane);
    width_ = frame.row_size(plane);
    height_ = frame.plane_height(plane);
    return;
  }
  // Interleaved formats are rare here (the scripts convert to YV12 first):
  // one converted copy, through the reader that knows their layouts.
  PlaneReader reader(frame, plane);
  valid_ = reader.valid();
  if (!valid_) return;
  width_ = reader.width();
  height_ = reader.height();
  copy_.resize(static_cast<std::size_t>(width_) * height_);
  for (int y = 0; y < height_; ++y)
    std::copy_n(reader.row(y), width_, copy_.data() + static_cast<std::size_t>(y) * width_);
  data_ = copy_.data();
  pitch_ = width_;
}

}  // namespace tolvana::fs
