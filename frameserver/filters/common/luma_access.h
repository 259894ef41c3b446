#pragma once
// Reading one plane of a frame as a grid of 8-bit values, whatever its layout.
#include <cstdint>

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
  int at(int x, int y) const;

 private:
  const Frame& f_;
  int plane_;
  int width_ = 0, height_ = 0;
  int step_ = 1, offset_ = 0;
  bool rgb_ = false, valid_ = true;
};

}  // namespace tolvana::fs
