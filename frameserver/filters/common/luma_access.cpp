#include "frameserver/filters/common/luma_access.h"

namespace tolvana::fs {

PlaneReader::PlaneReader(const Frame& frame, int plane) {
  pitch_ = frame.pitch();
  base_ = frame.read_ptr();
  switch (frame.pixel_type()) {
    case PixelType::YUY2:
      width_ = plane == 0 ? frame.width() : frame.width() / 2;
      height_ = frame.height();
      step_ = plane == 0 ? 2 : 4;
      base_ += plane == 0 ? 0 : (plane == 1 ? 1 : 3);
      break;
    case PixelType::RGB24:
    case PixelType::RGB32:
      rgb_ = true;
      valid_ = plane == 0;
      width_ = frame.width();
      height_ = frame.height();
      step_ = frame.pixel_type() == PixelType::RGB32 ? 4 : 3;
      break;
    default:
      valid_ = plane < frame.plane_count();
      if (!valid_) return;
      base_ = frame.read_ptr(plane);
      pitch_ = frame.pitch(plane);
      width_ = frame.row_size(plane);
      height_ = frame.plane_height(plane);
      break;
  }
}

const std::uint8_t* PlaneReader::row(int y) {
  const std::uint8_t* src = base_ + (rgb_ ? height_ - 1 - y : y) * pitch_;
  if (step_ == 1 && !rgb_) return src;
  gathered_.resize(static_cast<std::size_t>(width_));
  std::uint8_t* out = gathered_.data();
  if (rgb_) {
    for (int x = 0; x < width_; ++x) out[x] = static_cast<std::uint8_t>(RgbLuma(src + x * step_));
  } else {
    for (int x = 0; x < width_; ++x) out[x] = src[x * step_];
  }
  return out;
}

}  // namespace tolvana::fs
