// Histogram, its classic mode: a panel 256 samples wide beside the
// picture, whose row y shows the luma histogram of the picture's row y:
// column v is the brighter the more samples of that row have luma v
// (16 plus 4 * 219 * count / width, at most 235); the columns of values
// outside 16 to 235 are tinted brown. Planar YUV only. Each frame depends
// on its own source frame alone: several frames may be made at once.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "frameserver/core/limits.h"
#include "frameserver/core/param_table.h"
#include "frameserver/filters/core_functions.h"

namespace tolvana::fs {

namespace {

class ClassicHistogram : public Filter {
 public:
  explicit ClassicHistogram(ClipPtr child) : Filter(std::move(child)) { vi_.width += 256; }

 protected:
  FramePtr MakeFrame(int n) override {
    FramePtr s = child_->GetFrame(n);
    FramePtr d = Frame::Create(vi_);
    const int width = s->row_size(PlaneY);
    std::vector<int> counts(256);
    for (int y = 0; y < vi_.height; ++y) {
      const std::uint8_t* row = s->read_ptr(PlaneY) + y * s->pitch(PlaneY);
      std::uint8_t* out = d->write_ptr(PlaneY) + y * d->pitch(PlaneY);
      std::memcpy(out, row, width);
      std::fill(counts.begin(), counts.end(), 0);
      for (int x = 0; x < width; ++x) ++counts[row[x]];
      for (int v = 0; v < 256; ++v)
        out[width + v] = static_cast<std::uint8_t>(std::min(235, 16 + 4 * 219 * counts[v] / width));
    }
    for (int p = 1; p < d->plane_count(); ++p) {
      const int sx = vi_.chroma_shift_x(), cw = s->row_size(p);
      for (int y = 0; y < d->plane_height(p); ++y) {
        std::uint8_t* out = d->write_ptr(p) + y * d->pitch(p);
        std::memcpy(out, s->read_ptr(p) + y * s->pitch(p), cw);
        for (int c = 0; c < (256 >> sx); ++c) {
          const int v = c << sx;
          out[cw + c] = v < 16 || v > 235 ? (p == PlaneU ? 96 : 160) : 128;
        }
      }
    }
    return d;
  }
};

constexpr Param kHistogramParams[] = {ClipParam("clip"), StringParam("mode", "classic")};

}  // namespace

void RegisterHistogram(FunctionRegistry& r) {
  AddFunction(r, "Histogram", kHistogramParams, [](const Args& a, Environment&) -> Value {
    const ClipPtr& c = a.clip("clip");
    const VideoInfo& vi = c->GetVideoInfo();
    std::string mode = a.String("mode");
    for (char& ch : mode) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (mode != "classic") a.fail("mode \"" + a.String("mode") + "\" is not available; classic is");
    if (!vi.has_video() || !vi.is_planar()) a.fail("the clip must be planar YUV (ConvertToYV12 first)");
    RequireFrameSize(a.call(), std::int64_t{vi.width} + 256, vi.height, vi.pixel_type);
    return Value(std::make_shared<ClassicHistogram>(c));
  });
}

}  // namespace tolvana::fs
