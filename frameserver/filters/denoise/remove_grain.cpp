// RemoveGrain: the spatial denoiser of the filter list. Each pixel inside the
// picture is clipped by its eight neighbours: modes 1 to 4 to the n-th
// lowest and n-th highest of them (mode 4 is the median of the nine), mode 5
// to the one of the four opposing pairs that changes it least; mode 0 leaves
// the plane as it is. The outermost rows and columns are kept.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "frameserver/filters/core_functions.h"

namespace tolvana::fs {

namespace {

constexpr int kHighestMode = 5;

using Neighbours = std::array<std::uint8_t, 8>;

std::uint8_t ClipByRank(std::uint8_t centre, Neighbours n, int rank) {
  std::sort(n.begin(), n.end());
  return std::clamp(centre, n[rank - 1], n[8 - rank]);
}

// The pairs run through the centre: n[i] and n[7 - i].
std::uint8_t ClipByNearestPair(std::uint8_t centre, const Neighbours& n) {
  std::uint8_t best = centre;
  int change = 256;
  for (int i = 0; i < 4; ++i) {
    const std::uint8_t lo = std::min(n[i], n[7 - i]), hi = std::max(n[i], n[7 - i]);
    const std::uint8_t clipped = std::clamp(centre, lo, hi);
    if (std::abs(clipped - centre) < change) {
      change = std::abs(clipped - centre);
      best = clipped;
    }
  }
  return best;
}

class RemoveGrain : public Filter {
 public:
  RemoveGrain(ClipPtr child, std::array<int, 3> modes) : Filter(std::move(child)), modes_(modes) {}

 protected:
  FramePtr MakeFrame(int n) override {
    FramePtr src = child_->GetFrame(n);
    FramePtr dst = Frame::Copy(*src);
    for (int p = 0; p < src->plane_count(); ++p) {
      const int mode = modes_[std::min(p, 2)];
      if (mode == 0) continue;
      const int rows = src->plane_height(p), width = src->row_size(p), pitch = src->pitch(p);
      const std::uint8_t* s = src->read_ptr(p);
      std::uint8_t* d = dst->write_ptr(p);
      for (int y = 1; y + 1 < rows; ++y) {
        const std::uint8_t* up = s + (y - 1) * pitch;
        const std::uint8_t* row = s + y * pitch;
        const std::uint8_t* down = s + (y + 1) * pitch;
        for (int x = 1; x + 1 < width; ++x) {
          const Neighbours nb = {up[x - 1],  up[x],       up[x + 1], row[x - 1],
                                 row[x + 1], down[x - 1], down[x],   down[x + 1]};
          d[y * dst->pitch(p) + x] = mode == 5 ? ClipByNearestPair(row[x], nb) : ClipByRank(row[x], nb, mode);
        }
      }
    }
    return dst;
  }

 private:
  std::array<int, 3> modes_;
};

}  // namespace

void RegisterRemoveGrain(FunctionRegistry& r) {
  r.Add("RemoveGrain", "c[mode]i[modeU]i[modeV]i[planar]b", [](const CallArgs& a, Environment&) -> Value {
    const VideoInfo& vi = a.clip(0)->GetVideoInfo();
    if (!vi.has_video() || !vi.is_planar()) a.fail("the clip must be planar YUV (ConvertToYV12 first)");
    const int mode = a.get_int(1, 2);
    const int modeU = a.get_int(2, mode);
    const std::array<int, 3> modes = {mode, modeU, a.get_int(3, modeU)};
    for (int m : modes)
      if (m < 0 || m > kHighestMode) a.fail("mode " + std::to_string(m) + " is not available (0 to 5)");
    return Value(std::make_shared<RemoveGrain>(a.clip(0), modes));
  });
}

}  // namespace tolvana::fs
