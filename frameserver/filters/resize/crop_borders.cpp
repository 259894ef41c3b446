// Crop and AddBorders.
#include <algorithm>

#include "frameserver/core/limits.h"
#include "frameserver/core/param_table.h"
#include "frameserver/filters/common/pixels.h"
#include "frameserver/filters/core_functions.h"

namespace tolvana::fs {

namespace {

class Crop : public Filter {
 public:
  Crop(ClipPtr child, int left, int top, int width, int height, bool align)
      : Filter(std::move(child)), left_(left), top_(top), align_(align) {
    vi_.width = width;
    vi_.height = height;
    child_->ShowsOnly({left, top, width, height});
  }
  bool WantsCache() const override { return align_; }

 protected:
  FramePtr MakeFrame(int n) override {
    FramePtr sub = child_->GetFrame(n)->SubFrame(left_, top_, vi_.width, vi_.height);
    if (!align_) return sub;
    bool aligned = true;
    for (int p = 0; p < sub->plane_count(); ++p)
      aligned = aligned && reinterpret_cast<std::uintptr_t>(sub->read_ptr(p)) % 16 == 0;
    return aligned ? sub : Frame::Copy(*sub);
  }

 private:
  int left_, top_;
  bool align_;
};

class AddBorders : public Filter {
 public:
  AddBorders(ClipPtr child, int left, int top, int right, int bottom, std::uint32_t color)
      : Filter(std::move(child)), left_(left), top_(top), color_(color) {
    vi_.width += left + right;
    vi_.height += top + bottom;
  }

 protected:
  FramePtr MakeFrame(int n) override {
    FramePtr src = child_->GetFrame(n);
    FramePtr dst = Frame::Create(vi_);
    const Yuv c = RgbToYuv(color_);
    FillFrame(*dst, color_, (c.y << 16) | (c.u << 8) | c.v);
    const VideoInfo& cvi = child_->GetVideoInfo();
    FramePtr inner = dst->SubFrame(left_, top_, cvi.width, cvi.height);
    for (int p = 0; p < src->plane_count(); ++p)
      CopyPlane(inner->write_ptr(p), inner->pitch(p), src->read_ptr(p), src->pitch(p), src->row_size(p),
                src->plane_height(p));
    return dst;
  }

 private:
  int left_, top_;
  std::uint32_t color_;
};

// The smallest steps of a crop or border in this format (x, y).
void Steps(const VideoInfo& vi, int& sx, int& sy) {
  sx = 1 << vi.chroma_shift_x();
  sy = 1 << vi.chroma_shift_y();
}

Value MakeCrop(const Args& a, ClipPtr clip, std::int64_t left, std::int64_t top, std::int64_t width,
               std::int64_t height, bool align) {
  const VideoInfo& vi = clip->GetVideoInfo();
  if (!vi.has_video()) a.fail("the clip has no video");
  // Width and height of 0 or less count from the right and bottom edges.
  // The arguments are ints; their sums are taken in 64 bits.
  if (width <= 0) width = vi.width - left + width;
  if (height <= 0) height = vi.height - top + height;
  if (left < 0 || top < 0 || width <= 0 || height <= 0 || left + width > vi.width || top + height > vi.height)
    a.fail("the area (" + std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(width) + "," +
           std::to_string(height) + ") lies outside the picture of " + std::to_string(vi.width) + "x" +
           std::to_string(vi.height));
  int sx, sy;
  Steps(vi, sx, sy);
  if (left % sx || width % sx)
    a.fail(std::string(PixelTypeName(vi.pixel_type)) + " images can only be cropped by " +
           (sx == 2 ? std::string("even numbers of columns") : "multiples of " + std::to_string(sx) + " columns"));
  if (top % sy || height % sy)
    a.fail(std::string(PixelTypeName(vi.pixel_type)) + " images can only be cropped by even numbers of rows");
  return Value(std::make_shared<Crop>(std::move(clip), static_cast<int>(left), static_cast<int>(top),
                                      static_cast<int>(width), static_cast<int>(height), align));
}

constexpr Param kCropParams[] = {ClipParam("clip"),
                                 IntParam("left", 0).Required(),
                                 IntParam("top", 0).Required(),
                                 IntParam("width", 0).Required(),
                                 IntParam("height", 0).Required(),
                                 BoolParam("align", false)};
constexpr Param kCropBottomParams[] = {ClipParam("clip"), IntParam("count", 0).Required(), BoolParam("align", false)};
constexpr Param kAddBordersParams[] = {ClipParam("clip"),
                                       IntParam("left", 0).Required(),
                                       IntParam("top", 0).Required(),
                                       IntParam("right", 0).Required(),
                                       IntParam("bottom", 0).Required(),
                                       IntParam("color", 0)};

}  // namespace

void RegisterCropFilters(FunctionRegistry& r) {
  AddFunction(r, "Crop", kCropParams, [](const Args& a, Environment&) {
    return MakeCrop(a, a.clip("clip"), a.Int("left"), a.Int("top"), a.Int("width"), a.Int("height"), a.Bool("align"));
  });
  // CropBottom(clip, count): Crop(0, 0, 0, -count).
  AddFunction(r, "CropBottom", kCropBottomParams, [](const Args& a, Environment&) {
    return MakeCrop(a, a.clip("clip"), 0, 0, 0, -static_cast<std::int64_t>(a.Int("count")), a.Bool("align"));
  });
  AddFunction(r, "AddBorders", kAddBordersParams, [](const Args& a, Environment&) -> Value {
    const ClipPtr& clip = a.clip("clip");
    const VideoInfo& vi = clip->GetVideoInfo();
    if (!vi.has_video()) a.fail("the clip has no video");
    int sx, sy;
    Steps(vi, sx, sy);
    int left = a.Int("left"), top = a.Int("top"), right = a.Int("right"), bottom = a.Int("bottom");
    if (left < 0 || top < 0 || right < 0 || bottom < 0) a.fail("borders must not be negative");
    RequireFrameSize(a.call(), std::int64_t{vi.width} + left + right, std::int64_t{vi.height} + top + bottom,
                     vi.pixel_type);
    // Uneven borders of subsampled formats are rounded down to the chroma step.
    left -= left % sx, right -= right % sx, top -= top % sy, bottom -= bottom % sy;
    return Value(
        std::make_shared<AddBorders>(clip, left, top, right, bottom, static_cast<std::uint32_t>(a.Int("color"))));
  });
}

}  // namespace tolvana::fs
