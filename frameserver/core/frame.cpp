#include "frameserver/core/frame.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "frameserver/core/frame_pool.h"
#include "frameserver/core/limits.h"
#include "frameserver/core/script_error.h"

namespace tolvana::fs {

namespace {
constexpr int kAlign = 32;
int AlignUp(int v) { return (v + kAlign - 1) / kAlign * kAlign; }
}  // namespace

// What a deferred frame holds until its pixels are looked at: the part it
// shows, and how to make the whole frame.
struct Frame::DeferredPixels {
  int x = 0, y = 0;
  FramePtr part;
  std::function<FramePtr()> make;
  std::mutex lock;
  std::atomic<bool> made{false};
  FramePtr whole;  // once made
};

Frame::Frame(int width, int height, PixelType type) : width_(width), height_(height), type_(type) {
  std::size_t offsets[3] = {0, 0, 0};
  std::size_t total = 0;
  Layout(offsets, total);
  buffer_ = AllocateFrameBuffer(total);
  buffer_size_ = total;
  for (int p = 0; p < plane_count(); ++p) planes_[p].data = buffer_.get() + offsets[p];
}

Frame::Frame(int width, int height, PixelType type, std::shared_ptr<DeferredPixels> deferred)
    : width_(width), height_(height), type_(type), deferred_(std::move(deferred)) {
  std::size_t offsets[3] = {0, 0, 0};
  std::size_t total = 0;
  Layout(offsets, total);
  // Counted as the whole frame it may come to hold, as any frame is.
  buffer_size_ = total;
}

// The planes' sizes and pitches, and where each starts in a buffer of `total` bytes.
void Frame::Layout(std::size_t offsets[3], std::size_t& total) {
  // Clips are checked against the limits when made; this keeps the offsets
  // below in range whatever a filter computed.
  if (width_ < 0 || height_ < 0 || width_ > kMaxFrameDimension || height_ > kMaxFrameDimension)
    throw ScriptError("a frame of " + std::to_string(width_) + "x" + std::to_string(height_) + " cannot be made");
  VideoInfo vi;
  vi.width = width_;
  vi.height = height_;
  vi.pixel_type = type_;
  const int count = vi.plane_count();
  total = 0;
  for (int p = 0; p < count; ++p) {
    PlaneData& pd = planes_[p];
    const int w = p == 0 ? width_ * vi.bytes_per_pixel() : width_ >> vi.chroma_shift_x();
    pd.row_size = w;
    pd.height = p == 0 ? height_ : height_ >> vi.chroma_shift_y();
    pd.pitch = AlignUp(w > 0 ? w : 1);
    offsets[p] = total;
    total += static_cast<std::size_t>(pd.pitch) * (pd.height > 0 ? pd.height : 1);
  }
  if (total == 0) total = kAlign;
}

FramePtr Frame::Deferred(const VideoInfo& vi, int x, int y, FramePtr part, std::function<FramePtr()> make) {
  auto deferred = std::make_shared<DeferredPixels>();
  deferred->x = x;
  deferred->y = y;
  deferred->part = std::move(part);
  deferred->make = std::move(make);
  return FramePtr(new Frame(vi.width, vi.height, vi.pixel_type, std::move(deferred)));
}

// The whole frame, made once, whichever thread looks first; its planes are
// then this frame's.
void Frame::MakeDeferred() const {
  DeferredPixels& d = *deferred_;
  if (d.made.load(std::memory_order_acquire)) return;
  const std::lock_guard lock(d.lock);
  if (d.made.load(std::memory_order_relaxed)) return;
  FramePtr whole = d.make();
  if (!whole || whole->width() != width_ || whole->height() != height_ || whole->pixel_type() != type_)
    throw ScriptError("a frame kept in part could not be made again");
  for (int p = 0; p < plane_count(); ++p) {
    planes_[p].data = const_cast<std::uint8_t*>(whole->read_ptr(p));
    planes_[p].pitch = whole->pitch(p);
  }
  buffer_ = whole->buffer_;
  d.whole = std::move(whole);
  d.make = nullptr;
  d.made.store(true, std::memory_order_release);
}

FramePtr Frame::Create(const VideoInfo& vi) { return Create(vi.width, vi.height, vi.pixel_type); }

FramePtr Frame::Create(int width, int height, PixelType type) { return std::make_shared<Frame>(width, height, type); }

FramePtr Frame::Copy(const Frame& frame) {
  FramePtr copy = Create(frame.width_, frame.height_, frame.type_);
  for (int p = 0; p < frame.plane_count(); ++p)
    CopyPlane(copy->write_ptr(p), copy->pitch(p), frame.read_ptr(p), frame.pitch(p), frame.row_size(p),
              frame.plane_height(p));
  return copy;
}

int Frame::plane_count() const {
  VideoInfo vi;
  vi.pixel_type = type_;
  return vi.plane_count();
}

FramePtr Frame::SubFrame(int x, int y, int width, int height) const {
  if (deferred_) {
    const DeferredPixels& d = *deferred_;
    const Frame& part = *d.part;
    if (x >= d.x && y >= d.y && x + width <= d.x + part.width() && y + height <= d.y + part.height())
      return part.SubFrame(x - d.x, y - d.y, width, height);
    Made();
    return d.whole->SubFrame(x, y, width, height);
  }
  auto sub = std::make_shared<Frame>(*this);
  VideoInfo vi;
  vi.pixel_type = type_;
  sub->width_ = width;
  sub->height_ = height;
  for (int p = 0; p < plane_count(); ++p) {
    PlaneData& pd = sub->planes_[p];
    const int sx = p == 0 ? 0 : vi.chroma_shift_x();
    const int sy = p == 0 ? 0 : vi.chroma_shift_y();
    const int bpp = p == 0 ? vi.bytes_per_pixel() : 1;
    // RGB rows are stored bottom-up: the picture's top line is the last row in memory.
    const int row = vi.is_rgb() ? height_ - y - height : y;
    pd.data = planes_[p].data + static_cast<std::ptrdiff_t>(row >> sy) * pd.pitch + (x >> sx) * bpp;
    pd.row_size = (width >> sx) * bpp;
    pd.height = height >> sy;
  }
  return sub;
}

std::size_t Frame::memory_size() const { return buffer_size_; }

void CopyPlane(std::uint8_t* dst, int dst_pitch, const std::uint8_t* src, int src_pitch, int row_size, int rows) {
  if (dst_pitch == src_pitch && row_size == src_pitch) {
    std::memcpy(dst, src, static_cast<std::size_t>(row_size) * rows);
    return;
  }
  for (int r = 0; r < rows; ++r) std::memcpy(dst + r * dst_pitch, src + r * src_pitch, row_size);
}

std::size_t PackedSize(const Frame& frame) {
  std::size_t size = 0;
  for (int p = 0; p < frame.plane_count(); ++p) size += std::size_t(frame.row_size(p)) * frame.plane_height(p);
  return size;
}

void PackPlanes(const Frame& frame, std::uint8_t* to, bool turn_over) {
  for (int p = 0; p < frame.plane_count(); ++p) {
    const std::uint8_t* first = frame.read_ptr(p);
    int pitch = frame.pitch(p);
    if (turn_over) {
      first += std::ptrdiff_t(frame.plane_height(p) - 1) * pitch;
      pitch = -pitch;
    }
    CopyPlane(to, frame.row_size(p), first, pitch, frame.row_size(p), frame.plane_height(p));
    to += std::size_t(frame.row_size(p)) * frame.plane_height(p);
  }
}

void UnpackPlanes(const std::uint8_t* from, Frame& frame) {
  for (int p = 0; p < frame.plane_count(); ++p) {
    CopyPlane(frame.write_ptr(p), frame.pitch(p), from, frame.row_size(p), frame.row_size(p), frame.plane_height(p));
    from += std::size_t(frame.row_size(p)) * frame.plane_height(p);
  }
}

}  // namespace tolvana::fs
