#include "zones.h"

#include <algorithm>
#include <cmath>

namespace tolvana::hgavs {

namespace {

// Level steps per unit of grain at SENS 100 (see ZoneLevel).
constexpr double kGrainFactor = 1.5;
// Differences a zone has seen before its frames are tested for a scene change.
constexpr int kSettlingFrames = 4;

// Mean and standard deviation of the values added so far (Welford's sums).
class RunningStats {
 public:
  void Add(double x) {
    ++count_;
    const double step = x - mean_;
    mean_ += step / count_;
    squares_ += step * (x - mean_);
  }
  int count() const { return count_; }
  double mean() const { return mean_; }
  double deviation() const { return count_ > 1 ? std::sqrt(squares_ / (count_ - 1)) : 0; }

 private:
  int count_ = 0;
  double mean_ = 0, squares_ = 0;
};

// A cut: the difference leaps above what the zone's frames differ by. Grain
// raises every difference of its stretch alike, and a leap of at least half
// the mean keeps their scatter from reading as cuts; the picture's spread
// scales the least leap to its contrast.
bool IsCut(const RunningStats& differences, const LumaMeasures& frame, double deviations) {
  const double least = std::max({differences.mean() / 2, frame.spread / 4, 1.0});
  return frame.difference > differences.mean() + std::max(deviations * differences.deviation(), least);
}

// A stretch of another grain: the estimate moves off the zone's mean.
bool IsGrainShift(const RunningStats& grain, const LumaMeasures& frame, double deviations) {
  const double least = std::max(frame.grain, grain.mean()) / 4 + 1;
  return std::abs(frame.grain - grain.mean()) > std::max(deviations * grain.deviation(), least);
}

// The first frame of each zone the scene changes start.
std::vector<int> SceneStarts(const std::vector<LumaMeasures>& frames, double deviations) {
  std::vector<int> starts;
  RunningStats differences, grain;
  for (int n = 0; n < static_cast<int>(frames.size()); ++n) {
    const LumaMeasures& f = frames[n];
    const bool change = n == 0 || (differences.count() >= kSettlingFrames &&
                                   (IsCut(differences, f, deviations) || IsGrainShift(grain, f, deviations)));
    if (change) {
      starts.push_back(n);
      differences = RunningStats();
      grain = RunningStats();
    } else {
      differences.Add(f.difference);  // a zone's first difference lies across its cut
    }
    grain.Add(f.grain);
  }
  return starts;
}

// The zones between the starts, a zone shorter than `shortest` frames
// joined to the one before, the first to the one after.
std::vector<Zone> JoinShortZones(const std::vector<int>& starts, int frames, int shortest) {
  const auto length = [](const Zone& z) { return z.last - z.first + 1; };
  std::vector<Zone> zones;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const int last = i + 1 < starts.size() ? starts[i + 1] - 1 : frames - 1;
    Zone zone;
    zone.first = starts[i];
    zone.last = last;
    if (!zones.empty() && (length(zone) < shortest || length(zones.back()) < shortest))
      zones.back().last = last;
    else
      zones.push_back(zone);
  }
  return zones;
}

double MedianGrain(const std::vector<LumaMeasures>& frames, const Zone& zone) {
  std::vector<double> grain;
  for (int n = zone.first; n <= zone.last; ++n) grain.push_back(frames[n].grain);
  const auto middle = grain.begin() + grain.size() / 2;
  std::nth_element(grain.begin(), middle, grain.end());
  if (grain.size() % 2) return *middle;
  return (*middle + *std::max_element(grain.begin(), middle)) / 2;
}

}  // namespace

int ZoneLevel(double grain, double sens, int levels) {
  const double level = std::floor(grain * sens / 100 * kGrainFactor);
  return static_cast<int>(std::clamp(level, 0.0, static_cast<double>(levels - 1)));
}

std::vector<Zone> ChooseZones(const std::vector<LumaMeasures>& frames, const ZoneSettings& settings) {
  const int count = static_cast<int>(frames.size());
  std::vector<Zone> zones = JoinShortZones(SceneStarts(frames, settings.kstd / 100), count, settings.shortest);
  for (Zone& zone : zones) {
    zone.grain = MedianGrain(frames, zone);
    zone.level = ZoneLevel(zone.grain, settings.sens, static_cast<int>(settings.filters.size()));
  }
  return zones;
}

}  // namespace tolvana::hgavs
