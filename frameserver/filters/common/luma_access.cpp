#include "frameserver/filters/common/luma_access.h"

namespace tolvana::fs {

PlaneReader::PlaneReader(const Frame& frame, int plane) : f_(frame), plane_(plane) {
  switch (frame.pixel_type()) {
    case PixelType::YUY2:
      width_ = plane == 0 ? frame.width() : frame.width() / 2;
      height_ = frame.height();
      step_ = plane == 0 ? 2 : 4;
      offset_ = plane == 0 ? 0 : (plane == 1 ? 1 : 3);
      plane_ = 0;
      break;
    case PixelType::RGB24:
    case PixelType::RGB32:
      rgb_ = true;
      valid_ = plane == 0;
      width_ = frame.width();
      height_ = frame.height();
      step_ = frame.pixel_type() == PixelType::RGB32 ? 4 : 3;
      plane_ = 0;
      break;
    default:
      valid_ = plane < frame.plane_count();
      if (!valid_) return;
      width_ = frame.row_size(plane);
      height_ = frame.plane_height(plane);
      break;
  }
}

int PlaneReader::at(int x, int y) const {
  if (rgb_) {
    const std::uint8_t* p = f_.read_ptr() + (height_ - 1 - y) * f_.pitch() + x * step_;
    return (p[0] * 1868 + p[1] * 9617 + p[2] * 4899 + 8192) >> 14;  // BT.601 luma, full range
  }
  return f_.read_ptr(plane_)[y * f_.pitch(plane_) + x * step_ + offset_];
}

}  // namespace tolvana::fs
