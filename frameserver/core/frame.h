#pragma once
// One picture: up to three planes of bytes, each with its pitch.
#include <cstdint>
#include <functional>
#include <memory>

#include "frameserver/core/video_info.h"

namespace tolvana::fs {

enum Plane : int { PlaneY = 0, PlaneU = 1, PlaneV = 2 };  // interleaved formats use plane 0 only

class Frame;
using FramePtr = std::shared_ptr<Frame>;

// A frame handed out by a clip is shared (caches, several consumers) and must
// not be changed; a filter that changes pixels makes a new frame with
// Frame::Create or a private copy with Copy. Rows start at 32-byte aligned
// addresses (except in frames made by Crop with an unaligned offset).
class Frame {
 public:
  // A new frame of the clip's size and format, contents undefined.
  static FramePtr Create(const VideoInfo& vi);
  static FramePtr Create(int width, int height, PixelType type);
  // A deep copy that the caller may change.
  static FramePtr Copy(const Frame& frame);
  // A frame sharing this frame's memory, showing only the given rectangle
  // (in pixels of the Y plane; x and width even enough for the subsampling).
  FramePtr SubFrame(int x, int y, int width, int height) const;
  // A frame of the clip's size and format that holds only the pixels of one
  // rectangle (`part`, at x, y of the picture) and makes the rest when they
  // are first looked at: SubFrame inside the rectangle shows the part; any
  // other look at its pixels makes the whole frame by `make` and shows that.
  // For a frame asked for again whose consumers show only that rectangle
  // (a crop), so that it is not decoded again.
  static FramePtr Deferred(const VideoInfo& vi, int x, int y, FramePtr part, std::function<FramePtr()> make);

  int width() const { return width_; }
  int height() const { return height_; }
  PixelType pixel_type() const { return type_; }
  int plane_count() const;

  const std::uint8_t* read_ptr(int plane = PlaneY) const {
    Made();
    return planes_[plane].data;
  }
  std::uint8_t* write_ptr(int plane = PlaneY) {
    Made();
    return planes_[plane].data;
  }
  int pitch(int plane = PlaneY) const {
    Made();
    return planes_[plane].pitch;
  }
  int row_size(int plane = PlaneY) const { return planes_[plane].row_size; }    // bytes
  int plane_height(int plane = PlaneY) const { return planes_[plane].height; }  // rows

  // Bytes the frame's memory occupies (for the cache's budget), and what
  // tells that memory apart: a frame made by SubFrame shares its frame's.
  std::size_t memory_size() const;
  // A deferred frame is counted as a whole frame of its own.
  const void* memory_id() const { return deferred_ ? static_cast<const void*>(deferred_.get()) : buffer_.get(); }

  Frame(int width, int height, PixelType type);  // use Create

 private:
  struct DeferredPixels;
  Frame(int width, int height, PixelType type, std::shared_ptr<DeferredPixels> deferred);
  void Layout(std::size_t offsets[3], std::size_t& total);
  // A deferred frame's pixels, made on the first look at them.
  void Made() const {
    if (deferred_) MakeDeferred();
  }
  void MakeDeferred() const;

  struct PlaneData {
    std::uint8_t* data = nullptr;
    int pitch = 0;
    int row_size = 0;
    int height = 0;
  };
  int width_;
  int height_;
  PixelType type_;
  // Set when a deferred frame's pixels are made (under its lock).
  mutable PlaneData planes_[3];
  mutable std::shared_ptr<std::uint8_t> buffer_;
  std::size_t buffer_size_ = 0;
  std::shared_ptr<DeferredPixels> deferred_;
};

// Copies `rows` rows of `row_size` bytes between buffers of different pitches.
void CopyPlane(std::uint8_t* dst, int dst_pitch, const std::uint8_t* src, int src_pitch, int row_size, int rows);

// A frame's planes packed one after the other, row after row, with no
// padding: how many bytes they take, the frame packed into `to` (each
// plane's last row first when `turn_over`), and packed rows read back into
// a frame of the same size and format.
std::size_t PackedSize(const Frame& frame);
void PackPlanes(const Frame& frame, std::uint8_t* to, bool turn_over = false);
void UnpackPlanes(const std::uint8_t* from, Frame& frame);

}  // namespace tolvana::fs
