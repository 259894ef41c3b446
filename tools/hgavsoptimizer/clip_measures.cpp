#include "clip_measures.h"

#include <utility>

#include "frameserver/core/read_ahead.h"
#include "frameserver/core/script_error.h"
#include "frameserver/filters/common/plane_measures.h"

namespace tolvana::hgavs {

using namespace fs;

namespace {

// Passes its child's frames on and, as each is made, records its mean,
// spread and grain. Read ahead, several frames are made and measured at
// once; each writes its own entry, and nothing else writes the entries
// while the workers run.
class MeasuringClip : public Filter {
 public:
  MeasuringClip(ClipPtr child, std::vector<LumaMeasures>& measures) : Filter(std::move(child)), measures_(measures) {}
  // Its frames are its child's.
  bool WantsCache() const override { return false; }

 protected:
  FramePtr MakeFrame(int n) override {
    FramePtr frame = child_->GetFrame(n);
    measures_[n] = MeasureLuma(*frame);
    return frame;
  }

 private:
  std::vector<LumaMeasures>& measures_;
};

}  // namespace

std::vector<LumaMeasures> MeasureClip(ClipPtr clip, Environment& env) {
  const VideoInfo vi = clip->GetVideoInfo();
  if (!vi.has_video()) throw ScriptError("the clip at the zone tag has no video");
  if (vi.num_frames <= 0) throw ScriptError("the clip at the zone tag has no frame");
  // Planar luma rows lie in the frame's memory, where the grain estimate
  // reads three of them at once.
  if (!vi.is_planar()) clip = env.Invoke("ConvertToY8", {Value(clip)}).as_clip();
  std::vector<LumaMeasures> measures(vi.num_frames);
  std::vector<double> differences(vi.num_frames, 0.0);
  {
    ClipPtr reader = ReadAhead(std::make_shared<MeasuringClip>(clip, measures));
    // The difference needs the frame before, which the reader holds.
    FramePtr before;
    for (int n = 0; n < vi.num_frames; ++n) {
      FramePtr frame = reader->GetFrame(n);
      if (before) differences[n] = PlaneMeanAbsDifference(*before, *frame, PlaneY);
      before = std::move(frame);
    }
  }  // the workers end with the reader, before the measures are read
  for (int n = 0; n < vi.num_frames; ++n) measures[n].difference = differences[n];
  return measures;
}

}  // namespace tolvana::hgavs
