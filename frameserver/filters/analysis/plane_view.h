#pragma once
// One plane of a frame as contiguous rows of 8-bit values, for the frame
// measurements' row loops: the plane itself for planar YUV, a converted copy
// for the interleaved formats (YUY2's luma or chroma, RGB's BT.601 luma).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "frameserver/core/frame.h"

namespace tolvana::fs {

class PlaneView {
 public:
  // Plane 0 luma, 1 U, 2 V. valid() is false for a plane the frame lacks
  // (chroma of RGB or Y8).
  PlaneView(const Frame& frame, int plane);
  PlaneView(const PlaneView&) = delete;
  PlaneView& operator=(const PlaneView&) = delete;

  bool valid() const { return valid_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Picture row y (0 = top), width() values.
  const std::uint8_t* row(int y) const { return data_ + static_cast<std::ptrdiff_t>(y) * pitch_; }

 private:
  const std::uint8_t* data_ = nullptr;
  std::ptrdiff_t pitch_ = 0;
  int width_ = 0, height_ = 0;
  bool valid_ = false;
  std::vector<std::uint8_t> copy_;  // the converted plane of an interleaved format
};

}  // namespace tolvana::fs
