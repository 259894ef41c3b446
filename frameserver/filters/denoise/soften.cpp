// TemporalSoften and SpatialSoften: each sample becomes the mean of itself
// and those of its neighbourhood (the same place in the frames within
// `radius`, or the samples within `radius` in its own plane) that differ
// from it by no more than the plane's threshold; samples beyond it are left
// out, so edges and motion are kept. TemporalSoften stops at a scene
// change: a frame whose mean luma differs from its nearer neighbour's by
// more than `scenechange` ends the window in that direction (0: never).
// YUY2 is worked on as YV16. Each frame depends on the source frames in its
// window alone: several frames may be made at once.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "frameserver/core/environment.h"
#include "frameserver/core/param_table.h"
#include "frameserver/filters/common/plane_measures.h"
#include "frameserver/filters/common/row_loops.h"
#include "frameserver/filters/core_functions.h"

namespace tolvana::fs {

namespace {

// A row of TemporalSoften: the mean of the centre sample and the samples of
// the other frames that lie within the threshold of it, rounded. The sums
// and counts gather one source row at a time, each pass on whole vectors.
TOLVANA_ROW_LOOP void StartSums(const std::uint8_t* __restrict centre, int width, std::uint16_t* __restrict sum,
                                std::uint16_t* __restrict count) {
  for (int x = 0; x < width; ++x) sum[x] = centre[x], count[x] = 1;
}

TOLVANA_ROW_LOOP void AddAccepted(const std::uint8_t* __restrict other, const std::uint8_t* __restrict centre,
                                  int width, std::uint8_t threshold, std::uint16_t* __restrict sum,
                                  std::uint16_t* __restrict count) {
  for (int x = 0; x < width; ++x) {
    const bool in = AbsDiffByte(other[x], centre[x]) <= threshold;
    sum[x] = static_cast<std::uint16_t>(sum[x] + (in ? other[x] : 0));
    count[x] = static_cast<std::uint16_t>(count[x] + in);
  }
}

// The rounded quotient is taken in float, which is exact here: a quotient
// that is not whole lies at least 1/15 below the next whole number.
TOLVANA_ROW_LOOP void StoreMeans(const std::uint16_t* __restrict sum, const std::uint16_t* __restrict count, int width,
                                 std::uint8_t* __restrict d) {
  for (int x = 0; x < width; ++x) {
    const float total = static_cast<float>(sum[x] + (count[x] >> 1));
    d[x] = static_cast<std::uint8_t>(static_cast<int>(total / static_cast<float>(count[x])));
  }
}

class TemporalSoften : public Filter {
 public:
  TemporalSoften(ClipPtr child, int radius, int luma, int chroma, int scenechange)
      : Filter(std::move(child)), radius_(radius), thresholds_{luma, chroma, chroma}, scenechange_(scenechange) {}

 protected:
  FramePtr MakeFrame(int n) override {
    FramePtr centre = child_->GetFrame(n);
    std::vector<FramePtr> window;
    for (int step : {-1, 1}) {
      FramePtr nearer = centre;
      for (int k = 1; k <= radius_; ++k) {
        const int m = n + step * k;
        if (m < 0 || m >= vi_.num_frames) break;
        FramePtr f = child_->GetFrame(m);
        if (scenechange_ > 0 && PlaneMeanAbsDifference(*f, *nearer, 0) > scenechange_) break;
        window.push_back(f);
        nearer = f;
      }
    }
    FramePtr d = Frame::Create(vi_);
    std::vector<std::uint16_t> sum(static_cast<std::size_t>(d->row_size(PlaneY))), count(sum.size());
    for (int p = 0; p < d->plane_count(); ++p) {
      const int width = d->row_size(p);
      const auto threshold = static_cast<std::uint8_t>(thresholds_[p]);
      for (int y = 0; y < d->plane_height(p); ++y) {
        const std::uint8_t* c = centre->read_ptr(p) + y * centre->pitch(p);
        StartSums(c, width, sum.data(), count.data());
        for (const FramePtr& f : window)
          AddAccepted(f->read_ptr(p) + y * f->pitch(p), c, width, threshold, sum.data(), count.data());
        StoreMeans(sum.data(), count.data(), width, d->write_ptr(p) + y * d->pitch(p));
      }
    }
    return d;
  }

 private:
  int radius_;
  int thresholds_[3];
  int scenechange_;
};

class SpatialSoften : public Filter {
 public:
  SpatialSoften(ClipPtr child, int radius, int luma, int chroma)
      : Filter(std::move(child)), radius_(radius), thresholds_{luma, chroma, chroma} {}

 protected:
  FramePtr MakeFrame(int n) override {
    FramePtr s = child_->GetFrame(n);
    FramePtr d = Frame::Create(vi_);
    for (int p = 0; p < d->plane_count(); ++p) {
      const int w = s->row_size(p), h = s->plane_height(p);
      for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = s->read_ptr(p) + y * s->pitch(p);
        std::uint8_t* out = d->write_ptr(p) + y * d->pitch(p);
        for (int x = 0; x < w; ++x) {
          const int c = row[x];
          int sum = 0, count = 0;
          for (int j = std::max(0, y - radius_); j <= std::min(h - 1, y + radius_); ++j) {
            const std::uint8_t* r = s->read_ptr(p) + j * s->pitch(p);
            for (int i = std::max(0, x - radius_); i <= std::min(w - 1, x + radius_); ++i)
              if (std::abs(r[i] - c) <= thresholds_[p]) sum += r[i], ++count;
          }
          out[x] = static_cast<std::uint8_t>((sum + count / 2) / count);
        }
      }
    }
    return d;
  }

 private:
  int radius_;
  int thresholds_[3];
};

constexpr Param kTemporalSoftenParams[] = {
    ClipParam("clip"),
    IntParam("radius", 0, 0, 7).Required(),
    IntParam("luma_threshold", 0, 0, 255).Required(),
    IntParam("chroma_threshold", 0, 0, 255).Required(),
    IntParam("scenechange", 0, 0, 255),
    IntParam("mode", 2, 1, 2),
};
constexpr Param kSpatialSoftenParams[] = {
    ClipParam("clip"),
    IntParam("radius", 0, 0, 16).Required(),
    IntParam("luma_threshold", 0, 0, 255).Required(),
    IntParam("chroma_threshold", 0, 0, 255).Required(),
};

// The clip in a format of planes: YUY2 as YV16; other formats as they are.
ClipPtr Planar(const Args& a, Environment& env, ClipPtr c) {
  const VideoInfo& vi = c->GetVideoInfo();
  if (!vi.has_video()) a.fail("the clip has no video");
  if (vi.is_rgb()) a.fail("the clip must be YUV");
  return vi.is_yuy2() ? env.Invoke("ConvertToYV16", {Value(c)}).as_clip() : c;
}

Value Restored(Environment& env, const ClipPtr& original, ClipPtr result) {
  if (original->GetVideoInfo().is_yuy2()) return env.Invoke("ConvertToYUY2", {Value(result)});
  return Value(result);
}

}  // namespace

void RegisterSoften(FunctionRegistry& r) {
  AddFunction(r, "TemporalSoften", kTemporalSoftenParams, [](const Args& a, Environment& env) -> Value {
    const ClipPtr& c = a.clip("clip");
    ClipPtr planar = Planar(a, env, c);
    if (a.Int("radius") == 0) return Value(c);
    return Restored(env, c,
                    std::make_shared<TemporalSoften>(planar, a.Int("radius"), a.Int("luma_threshold"),
                                                     a.Int("chroma_threshold"), a.Int("scenechange")));
  });
  AddFunction(r, "SpatialSoften", kSpatialSoftenParams, [](const Args& a, Environment& env) -> Value {
    const ClipPtr& c = a.clip("clip");
    ClipPtr planar = Planar(a, env, c);
    if (a.Int("radius") == 0) return Value(c);
    return Restored(env, c,
                    std::make_shared<SpatialSoften>(planar, a.Int("radius"), a.Int("luma_threshold"),
                                                    a.Int("chroma_threshold")));
  });
}

}  // namespace tolvana::fs
