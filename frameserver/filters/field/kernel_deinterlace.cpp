// LeakKernelDeint: the motion-adaptive kernel deinterlacer that the video
// script uses for interlaced sources. The field named by `order` (1: the
// top field, first in a top-field-first clip; 0: the bottom field) is kept.
// A pixel of the other field whose neighbourhood has not changed since the
// previous frame by more than `threshold` is kept too (a still picture
// keeps its full resolution); a moving one is rebuilt by a vertical kernel
// over the kept field of this frame and the other field of the previous
// frame (with `twoway`, of this frame too). `sharp` takes the wider, sharper
// kernel. The first frame has no previous one and is rebuilt throughout.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "frameserver/filters/core_functions.h"

namespace tolvana::fs {

namespace {

struct KernelOptions {
  int order = 1;
  int threshold = 10;
  bool sharp = false;
  bool twoway = false;
};

// Kernel weights by distance in rows from the rebuilt row: the kept field at
// 1 and 3, the rebuilt field at 0, 2 and 4 (shared between this frame and
// the previous one with `twoway`, the previous one's alone otherwise).
struct Kernel {
  double kept1, kept3, other0, other2, other4;
};
constexpr Kernel kSoftKernel = {0.5, 0.0, 0.125, -0.0625, 0.0};
constexpr Kernel kSharpKernel = {0.526, -0.026, 0.170, -0.116, 0.031};

class KernelDeint : public Filter {
 public:
  KernelDeint(ClipPtr child, KernelOptions options) : Filter(std::move(child)), options_(options) {}

 protected:
  FramePtr MakeFrame(int n) override {
    FramePtr cur = child_->GetFrame(n);
    FramePtr prev = n > 0 ? child_->GetFrame(n - 1) : cur;
    FramePtr dst = Frame::Copy(*cur);
    const Kernel& k = options_.sharp ? kSharpKernel : kSoftKernel;
    for (int p = 0; p < cur->plane_count(); ++p) {
      const int rows = cur->plane_height(p), width = cur->row_size(p);
      // A row of the same parity as `row`, moved into the plane by steps of two.
      auto at = [rows](int row) {
        while (row < 0) row += 2;
        while (row >= rows) row -= 2;
        return std::clamp(row, 0, rows - 1);
      };
      auto pixel = [&](const FramePtr& f, int row, int x) {
        return static_cast<int>(f->read_ptr(p)[at(row) * f->pitch(p) + x]);
      };
      for (int y = options_.order == 1 ? 1 : 0; y < rows; y += 2) {
        std::uint8_t* d = dst->write_ptr(p) + y * dst->pitch(p);
        for (int x = 0; x < width; ++x) {
          // Still: the pixel and the kept rows around it changed by no more than the threshold.
          bool moving = n == 0 || options_.threshold == 0;
          for (int dy = -1; !moving && dy <= 1; ++dy)
            moving = std::abs(pixel(cur, y + dy, x) - pixel(prev, y + dy, x)) > options_.threshold;
          if (!moving) continue;
          // The rebuilt field's rows: both frames share the weight with twoway.
          auto other = [&](int dy) {
            return options_.twoway ? pixel(cur, y + dy, x) + pixel(prev, y + dy, x) : 2 * pixel(prev, y + dy, x);
          };
          const double value = k.kept1 * (pixel(cur, y - 1, x) + pixel(cur, y + 1, x)) +
                               k.kept3 * (pixel(cur, y - 3, x) + pixel(cur, y + 3, x)) + k.other0 * other(0) +
                               k.other2 * (other(-2) + other(2)) + k.other4 * (other(-4) + other(4));
          d[x] = static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
        }
      }
    }
    return dst;
  }

 private:
  KernelOptions options_;
};

}  // namespace

void RegisterKernelDeint(FunctionRegistry& r) {
  r.Add("LeakKernelDeint", "c[order]i[threshold]i[sharp]b[twoway]b", [](const CallArgs& a, Environment&) -> Value {
    const VideoInfo& vi = a.clip(0)->GetVideoInfo();
    if (!vi.has_video() || !vi.is_planar()) a.fail("the clip must be planar YUV (ConvertToYV12 first)");
    KernelOptions options;
    options.order = a.get_int(1, -1);
    if (options.order != 0 && options.order != 1) a.fail("order must be 0 (bottom field first) or 1 (top field first)");
    options.threshold = a.get_int(2, 10);
    if (options.threshold < 0 || options.threshold > 255) a.fail("threshold must lie between 0 and 255");
    options.sharp = a.get_bool(3, false);
    options.twoway = a.get_bool(4, false);
    return Value(std::make_shared<KernelDeint>(a.clip(0), options));
  });
}

}  // namespace tolvana::fs
