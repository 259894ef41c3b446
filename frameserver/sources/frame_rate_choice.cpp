#include "frameserver/sources/frame_rate_choice.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <numeric>

namespace tolvana::fs {

namespace {

bool Valid(Rate r) { return r.num > 0 && r.den > 0; }

// The common rates a measured frame interval is taken for: whole rates and
// their 1000/1001 neighbours.
constexpr unsigned kHighestCommonRate = 300;

// The rate of frames `ticks` units apart, exactly, when it fits.
Rate RateOfTicks(std::int64_t ticks, TimeUnit unit) {
  if (ticks <= 0) return {};
  std::int64_t num = unit.den, den = unit.num * ticks;
  const std::int64_t g = std::gcd(num, den);
  num /= g, den /= g;
  if (num > UINT_MAX || den > UINT_MAX) return {};
  return {unsigned(num), unsigned(den)};
}

// The common rate whose interval is nearest to `seconds`, when it lies
// within `tolerance` seconds of it; else 0/1.
Rate NearestCommonRate(double seconds, double tolerance) {
  Rate best;
  double best_gap = tolerance;
  for (unsigned n = 1; n <= kHighestCommonRate; ++n) {
    for (Rate r : {Rate{n, 1}, Rate{n * 1000, 1001}}) {
      const double gap = std::fabs(double(r.den) / r.num - seconds);
      if (gap <= best_gap) best = r, best_gap = gap;
    }
  }
  return best;
}

}  // namespace

bool FramesKeepTo(Rate rate, const std::vector<std::int64_t>& times, TimeUnit unit) {
  if (!Valid(rate)) return false;
  const double tick = double(unit.num) / unit.den;
  const double frame = double(rate.den) / rate.num;
  for (std::size_t i = 1; i < times.size(); ++i) {
    const double stray = std::fabs(double(times[i] - times.front()) * tick - double(i) * frame);
    if (stray > frame + tick) return false;
  }
  return true;
}

RateChoice ChooseFrameRate(Rate stated, const std::vector<std::int64_t>& times, TimeUnit unit) {
  if (!Valid(stated)) stated = {};
  if (times.size() < 3 || unit.num <= 0 || unit.den <= 0 || FramesKeepTo(stated, times, unit)) return {stated, false};
  const double tick = double(unit.num) / unit.den;

  // Frames evenly spread at a rate of their own (film whose pulldown the
  // stream's rate counts, a container's wrong rate) run at that rate.
  // Their mean interval is that rate's to within a unit and the spread of
  // the intervals over their count.
  const double intervals = double(times.size() - 1);
  const double mean_ticks = double(times.back() - times.front()) / intervals;
  std::int64_t shortest = times[1] - times[0], longest = shortest;
  for (std::size_t i = 2; i < times.size(); ++i) {
    shortest = std::min(shortest, times[i] - times[i - 1]);
    longest = std::max(longest, times[i] - times[i - 1]);
  }
  Rate even = NearestCommonRate(mean_ticks * tick, (1.0 + double(longest - shortest) / intervals) * tick);
  if (!Valid(even)) even = RateOfTicks(std::llround(mean_ticks), unit);
  if (FramesKeepTo(even, times, unit)) return {even, false};

  // The interval most frames keep: the one with most intervals within a unit
  // of it (times rounded to the time base come a unit apart, 41 and 42 ms at
  // 24000/1001), measured as the mean of those.
  std::map<std::int64_t, int> counts;
  for (std::size_t i = 1; i < times.size(); ++i)
    if (times[i] > times[i - 1]) ++counts[times[i] - times[i - 1]];
  if (counts.empty()) return {stated, false};
  auto around = [&counts](std::int64_t v) {
    int n = 0;
    for (std::int64_t d = v - 1; d <= v + 1; ++d)
      if (auto it = counts.find(d); it != counts.end()) n += it->second;
    return n;
  };
  std::int64_t majority = counts.begin()->first;
  for (const auto& [interval, count] : counts)
    if (around(interval) > around(majority)) majority = interval;
  double sum = 0;
  int frames = 0;
  for (std::int64_t d = majority - 1; d <= majority + 1; ++d)
    if (auto it = counts.find(d); it != counts.end()) sum += double(d) * it->second, frames += it->second;

  const double interval = sum / frames * tick;
  Rate rate;
  if (Valid(stated) && std::fabs(double(stated.den) / stated.num - interval) <= tick)
    rate = stated;
  else if (Rate common = NearestCommonRate(interval, tick); Valid(common))
    rate = common;
  else
    rate = RateOfTicks(majority, unit);
  if (!Valid(rate)) return {stated, false};
  return {rate, !FramesKeepTo(rate, times, unit)};
}

}  // namespace tolvana::fs
