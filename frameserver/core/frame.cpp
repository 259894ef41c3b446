#include "frameserver/core/frame.h"

#include <cstring>
#include <string>

#include "frameserver/core/frame_pool.h"
#include "frameserver/core/limits.h"
#include "frameserver/core/script_error.h"

namespace tolvana::fs {

namespace {
constexpr int kAlign = 32;
int AlignUp(int v) { return (v + kAlign - 1) / kAlign * kAlign; }
}  // namespace

Frame::Frame(int width, int height, PixelType type) : width_(width), height_(height), type_(type) {
  // Clips are checked against the limits when made; this keeps the offsets
  // below in range whatever a filter computed.
  if (width < 0 || height < 0 || width > kMaxFrameDimension || height > kMaxFrameDimension)
    throw ScriptError("a frame of " + std::to_string(width) + "x" + std::to_string(height) + " cannot be made");
  VideoInfo vi;
  vi.width = width;
  vi.height = height;
  vi.pixel_type = type;
  const int count = vi.plane_count();
  std::size_t offsets[3] = {0, 0, 0};
  std::size_t total = 0;
  for (int p = 0; p < count; ++p) {
    PlaneData& pd = planes_[p];
    const int w = p == 0 ? width * vi.bytes_per_pixel() : width >> vi.chroma_shift_x();
    pd.row_size = w;
    pd.height = p == 0 ? height : height >> vi.chroma_shift_y();
    pd.pitch = AlignUp(w > 0 ? w : 1);
    offsets[p] = total;
    total += static_cast<std::size_t>(pd.pitch) * (pd.height > 0 ? pd.height : 1);
  }
  if (total == 0) total = kAlign;
  buffer_ = AllocateFrameBuffer(total);
  buffer_size_ = total;
  for (int p = 0; p < count; ++p) planes_[p].data = buffer_.get() + offsets[p];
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

}  // namespace tolvana::fs
