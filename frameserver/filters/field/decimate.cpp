// tdecimate in its plain form: of every cycle of five frames the one that
// differs least from the frame before it (the duplicate that telecine left)
// is dropped, so 29.97 fps film becomes 23.976 fps again. The first frame of
// the clip has no predecessor and is never taken for the duplicate. A last
// cycle of fewer frames also loses one.
#include <algorithm>
#include <limits>
#include <map>

#include "frameserver/core/limits.h"
#include "frameserver/filters/common/plane_measures.h"
#include "frameserver/filters/core_functions.h"

namespace tolvana::fs {

namespace {

constexpr int kCycle = 5;
constexpr int kKept = kCycle - 1;

class Decimate : public Filter {
 public:
  // `rate`: the child's rate times kKept / kCycle.
  Decimate(ClipPtr child, const VideoInfo& rate) : Filter(std::move(child)) {
    vi_.num_frames = static_cast<int>(static_cast<long long>(vi_.num_frames) * kKept / kCycle);
    vi_.set_fps(rate.fps_numerator, rate.fps_denominator);
  }
  // The cycles judged so far are kept as frames are asked for.
  FrameConcurrency Concurrency() const override { return FrameConcurrency::Serial; }

 protected:
  FramePtr MakeFrame(int n) override { return child_->GetFrame(Source(n)); }
  bool Parity(int n) override { return child_->GetParity(Source(n)); }

 private:
  int Source(int n) {
    const int cycle = n / kKept;
    const int dropped = Dropped(cycle);
    const int within = n % kKept;
    return cycle * kCycle + (within >= dropped ? within + 1 : within);
  }

  // The position in cycle `cycle` of the frame most like its predecessor.
  int Dropped(int cycle) {
    const auto known = dropped_.find(cycle);
    if (known != dropped_.end()) return known->second;
    const int first = cycle * kCycle;
    const int frames = child_->GetVideoInfo().num_frames;
    int best = kCycle - 1;
    long long least = std::numeric_limits<long long>::max();
    for (int i = 0; i < kCycle && first + i < frames; ++i) {
      if (first + i == 0) continue;
      const long long d = Difference(first + i - 1, first + i);
      if (d < least) least = d, best = i;
    }
    if (first + best >= frames) best = std::max(frames - first - 1, 0);
    dropped_[cycle] = best;
    return best;
  }

  long long Difference(int a, int b) {
    FramePtr fa = child_->GetFrame(a), fb = child_->GetFrame(b);
    PlaneReader pa(*fa, 0), pb(*fb, 0);
    return static_cast<long long>(PlaneAbsDifference(pa, pb));
  }

  std::map<int, int> dropped_;
};

}  // namespace

void RegisterDecimate(FunctionRegistry& r) {
  r.Add("tdecimate", "c[mode]i[hybrid]i", [](const CallArgs& a, Environment&) -> Value {
    if (!a.clip(0)->GetVideoInfo().has_video()) a.fail("the clip has no video");
    if (a.get_int(1, 0) != 0 || a.get_int(2, 0) != 0)
      a.fail("only the plain decimation (mode=0, hybrid=0) is available");
    VideoInfo rate = a.clip(0)->GetVideoInfo();
    SetRateOrFail(a, rate, std::uint64_t{rate.fps_numerator} * kKept, std::uint64_t{rate.fps_denominator} * kCycle);
    return Value(std::make_shared<Decimate>(a.clip(0), rate));
  });
}

}  // namespace tolvana::fs
