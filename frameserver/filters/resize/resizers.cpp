// The resizers on zimg: Point, Bilinear, Bicubic, Spline16/36/64, Lanczos,
// Lanczos4, Gauss and Blackman, with AviSynth's source window; SimpleResize
// and Lanczosmtplus as their nearest equivalents.
#include <cmath>

#include "frameserver/core/limits.h"
#include "frameserver/filters/common/convert_clip.h"
#include "frameserver/filters/core_functions.h"

namespace tolvana::fs {

namespace {

constexpr const char* kWindow = "[src_left]f[src_top]f[src_width]f[src_height]f";

struct Kernel {
  zimg_resample_filter_e filter;
  double a = NAN, b = NAN;
};

// `window` is the slot of src_left; the four window slots follow it.
Value Resize(const CallArgs& a, Kernel k, int window) {
  const ClipPtr& c = a.clip(0);
  const VideoInfo& vi = c->GetVideoInfo();
  if (!vi.has_video()) a.fail("the clip has no video");
  const int width = a[1].as_int(), height = a[2].as_int();
  RequireFrameSize(a, width, height, vi.pixel_type);
  if ((width & ((1 << vi.chroma_shift_x()) - 1)) || (height & ((1 << vi.chroma_shift_y()) - 1)))
    a.fail(std::string("the target size must be a multiple of the chroma subsampling for ") +
           PixelTypeName(vi.pixel_type));
  ConvertOptions o;
  o.filter = k.filter;
  o.param_a = k.a;
  o.param_b = k.b;
  if (window >= 0) {
    const std::size_t w = static_cast<std::size_t>(window);
    o.src_left = a.get_float(w, 0);
    o.src_top = a.get_float(w + 1, 0);
    double sw = a.get_float(w + 2, vi.width), sh = a.get_float(w + 3, vi.height);
    // A window of finite values within the largest picture: zimg's kernels
    // grow with the ratio of the window to the target.
    for (double v : {o.src_left, o.src_top, sw, sh})
      if (!(std::fabs(v) <= kMaxFrameDimension))
        a.fail("the source window must hold values from -" + std::to_string(kMaxFrameDimension) + " to " +
               std::to_string(kMaxFrameDimension));
    // As with Crop: 0 or less counts from the right and bottom edges.
    if (sw <= 0) sw = vi.width - o.src_left + sw;
    if (sh <= 0) sh = vi.height - o.src_top + sh;
    if (sw <= 0 || sh <= 0) a.fail("the source window is empty");
    o.src_width = sw;
    o.src_height = sh;
  }
  return Value(std::make_shared<ConvertClip>(c, width, height, vi.pixel_type, o));
}

void AddResizer(FunctionRegistry& r, const char* name, zimg_resample_filter_e filter) {
  r.Add(name, std::string("cii") + kWindow,
        [filter](const CallArgs& a, Environment&) { return Resize(a, Kernel{filter}, 3); });
}

}  // namespace

void RegisterResizers(FunctionRegistry& r) {
  AddResizer(r, "PointResize", ZIMG_RESIZE_POINT);
  AddResizer(r, "BilinearResize", ZIMG_RESIZE_BILINEAR);
  AddResizer(r, "Spline16Resize", ZIMG_RESIZE_SPLINE16);
  AddResizer(r, "Spline36Resize", ZIMG_RESIZE_SPLINE36);
  AddResizer(r, "Spline64Resize", ZIMG_RESIZE_SPLINE64);
  r.Add("BicubicResize", std::string("cii[b]f[c]f") + kWindow, [](const CallArgs& a, Environment&) {
    return Resize(a, Kernel{ZIMG_RESIZE_BICUBIC, a.get_float(3, 1.0 / 3), a.get_float(4, 1.0 / 3)}, 5);
  });
  r.Add("LanczosResize", std::string("cii") + kWindow + "[taps]i", [](const CallArgs& a, Environment&) -> Value {
    const int taps = a.get_int(7, 3);
    if (taps < 1 || taps > 100) a.fail("taps must lie between 1 and 100");
    return Resize(a, Kernel{ZIMG_RESIZE_LANCZOS, static_cast<double>(taps)}, 3);
  });
  r.Add("Lanczos4Resize", std::string("cii") + kWindow, [](const CallArgs& a, Environment&) {
    return Resize(a, Kernel{ZIMG_RESIZE_LANCZOS, 4.0}, 3);
  });
  // zimg has no Blackman window: a Lanczos kernel of the same taps is the closest.
  r.Add("BlackmanResize", std::string("cii") + kWindow + "[taps]i", [](const CallArgs& a, Environment&) -> Value {
    const int taps = a.get_int(7, 4);
    if (taps < 1 || taps > 100) a.fail("taps must lie between 1 and 100");
    return Resize(a, Kernel{ZIMG_RESIZE_LANCZOS, static_cast<double>(taps)}, 3);
  });
  // zimg has no Gaussian kernel: the B-spline (bicubic b=1, c=0) is the soft kernel closest to it.
  r.Add("GaussResize", std::string("cii") + kWindow + "[p]f", [](const CallArgs& a, Environment&) {
    return Resize(a, Kernel{ZIMG_RESIZE_BICUBIC, 1.0, 0.0}, 3);
  });
  r.Add("SimpleResize", "cii",
        [](const CallArgs& a, Environment&) { return Resize(a, Kernel{ZIMG_RESIZE_BILINEAR}, -1); });
  r.Add("Lanczosmtplus", "cii", [](const CallArgs& a, Environment&) {
    return Resize(a, Kernel{ZIMG_RESIZE_LANCZOS, 3.0}, -1);
  });
}

}  // namespace tolvana::fs
