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
#include "frameserver/filters/core_functions.h"

namespace tolvana::fs {

namespace {

// One output row: the mean of the accepted samples, rounded.
void SoftenRow(std::uint8_t* d, const std::uint8_t* centre, const std::vector<const std::uint8_t*>& others, int width,
               int threshold) {
  for (int x = 0; x < width; ++x) {
    const int c = centre[x];
    int sum = c, count = 1;
    for (const std::uint8_t* o : others)
      if (std::abs(o[x] - c) <= threshold) sum += o[x], ++count;
    d[x] = static_cast<std::uint8_t>((sum + count / 2) / count);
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
    std::vector<const std::uint8_t*> rows(window.size());
    for (int p = 0; p < d->plane_count(); ++p)
      for (int y = 0; y < d->plane_height(p); ++y) {
        for (std::size_t i = 0; i < window.size(); ++i) rows[i] = window[i]->read_ptr(p) + y * window[i]->pitch(p);
        SoftenRow(d->write_ptr(p) + y * d->pitch(p), centre->read_ptr(p) + y * centre->pitch(p), rows,
                  d->row_size(p), thresholds_[p]);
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
