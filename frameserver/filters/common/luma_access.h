#pragma once
// Reading one plane of a frame as a grid of 8-bit values, whatever its layout.
#include <cstdint>
#include <vector>

#include "frameserver/core/frame.h"

namespace tolvana::fs {

// Plane `plane` (0 luma, 1 U, 2 V) of a YUV frame, or the BT.601 luma of an
// RGB frame (plane 0 only); rows from the top of the picture.
class PlaneReader {
 public:
  PlaneReader(const Frame& frame, int plane);
  bool valid() const { return valid_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Row y as width() values one after another: the frame's own memory for a
  // plane of a planar frame, otherwise gathered into this reader's row
  // buffer, which the next call overwrites. Loops over these rows are the
  // fast way through a plane.
  const std::uint8_t* row(int y);

  // One value; for a single pixel or two, not for loops over the plane.
  int at(int x, int y) const {
    const std::uint8_t* p = base_ + (rgb_ ? height_ - 1 - y : y) * pitch_ + x * step_;
    return rgb_ ? RgbLuma(p) : *p;
  }

 private:
  static int RgbLuma(const std::uint8_t* bgr) {  // BT.601 luma, full range
    return (bgr[0] * 1868 + bgr[1] * 9617 + bgr[2] * 4899 + 8192) >> 14;
  }

  const std::uint8_t* base_ = nullptr;
  int pitch_ = 0;
  int width_ = 0, height_ = 0;
  int step_ = 1;
  bool rgb_ = false, valid_ = true;
  std::vector<std::uint8_t> gathered_;
};

}  // namespace tolvana::fs
