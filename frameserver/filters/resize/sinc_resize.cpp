// The sinc resampler: across, then down, each channel on its own, with
// weights in 14-bit fixed point and the pass between them kept at six bits
// more than the picture's. Across, eight target samples are made at once
// from the source samples their runs share, on eight rows at once; down,
// four source rows are weighed in each sweep over the sums. The sums are
// whole numbers, so their order changes no pixel. Each frame depends on
// its own source frame alone: several frames may be made at once.
#include "frameserver/filters/resize/sinc_resize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "frameserver/filters/common/row_loops.h"

namespace tolvana::fs {

namespace {

constexpr int kWeightBits = 14;
constexpr int kPassBits = 6;  // the extra bits of the pass between across and down
constexpr int kLanes = 8;       // target samples made at once across
constexpr int kRowsAtOnce = 8;  // rows made at once across

// Eight 32-bit lanes and eight 16-bit ones, loaded and stored at any
// boundary of their element.
typedef std::int32_t Int32x8 __attribute__((vector_size(32), aligned(4)));
typedef std::int16_t Int16x8 __attribute__((vector_size(16), aligned(2)));

// The weights that make each of `count` target samples from `size`-long
// runs of source samples: run j starts at source sample first[j], which
// may lie outside the source (the samples there are the edge's).
struct Weights {
  int size = 1;
  std::vector<int> first;            // count
  std::vector<std::int16_t> weight;  // count x size, summing to 1 << kWeightBits
  int lowest = 0, highest = 0;       // the first and one past the last sample any run reaches
};

double Sinc(double x) { return x == 0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x); }

// `start` and `length`: the window in source samples; `siting`: where a
// sample stands in its pixel of the luma grid (0.5 centred; 0.5 / 2 for
// chroma sited left under two luma pixels).
Weights MakeWeights(int sources, int count, double start, double length, double siting, int taps) {
  Weights w;
  if (start == 0 && length == sources && count == sources) {
    w.first.resize(static_cast<std::size_t>(count));
    for (int j = 0; j < count; ++j) w.first[j] = j;
    w.weight.assign(static_cast<std::size_t>(count), 1 << kWeightBits);
    w.highest = count;
    return w;
  }
  const double ratio = length / count, widen = std::max(1.0, ratio), support = taps * widen;
  w.size = 2 * static_cast<int>(std::ceil(support)) + 1;
  w.first.resize(static_cast<std::size_t>(count));
  w.weight.resize(static_cast<std::size_t>(count * w.size));
  std::vector<double> raw(static_cast<std::size_t>(w.size));
  for (int j = 0; j < count; ++j) {
    const double centre = start + (j + siting) * ratio - siting;
    const int first = static_cast<int>(std::floor(centre)) - w.size / 2;
    double total = 0;
    for (int t = 0; t < w.size; ++t) {
      const double d = first + t - centre;
      raw[t] = std::fabs(d) < support ? Sinc(d / widen) : 0.0;
      total += raw[t];
    }
    int sum = 0, largest = 0;
    std::int16_t* weight = w.weight.data() + j * w.size;
    for (int t = 0; t < w.size; ++t) {
      weight[t] = static_cast<std::int16_t>(std::lround(raw[t] / total * (1 << kWeightBits)));
      sum += weight[t];
      if (raw[t] > raw[largest]) largest = t;
    }
    weight[largest] = static_cast<std::int16_t>(weight[largest] + (1 << kWeightBits) - sum);
    w.first[j] = first;
    w.lowest = j == 0 ? first : std::min(w.lowest, first);
    w.highest = std::max(w.highest, first + w.size);
  }
  return w;
}

// The weights across for kLanes target samples at once: group g weighs
// the laid-out samples from start[g] on, one kLanes-wide line of weights
// per sample, lines line[g] to line[g + 1] (zero where a target sample's
// run does not reach the sample, and for the lanes past the last target
// sample).
struct LaneWeights {
  int groups = 0;
  std::vector<int> start;            // groups
  std::vector<int> line;             // groups + 1
  std::vector<std::int32_t> weight;  // line[groups] x kLanes
};

LaneWeights InLanes(const Weights& w) {
  const int count = static_cast<int>(w.first.size());
  LaneWeights l;
  l.groups = (count + kLanes - 1) / kLanes;
  l.line.push_back(0);
  for (int g = 0; g < l.groups; ++g) {
    const int begin = g * kLanes, end = std::min(count, begin + kLanes);
    int low = w.first[begin], high = low + w.size;
    for (int j = begin; j < end; ++j) {
      low = std::min(low, w.first[j]);
      high = std::max(high, w.first[j] + w.size);
    }
    const std::size_t at = l.weight.size();
    l.weight.resize(at + static_cast<std::size_t>((high - low) * kLanes));
    for (int j = begin; j < end; ++j)
      for (int t = 0; t < w.size; ++t)
        l.weight[at + static_cast<std::size_t>((w.first[j] + t - low) * kLanes + j - begin)] = w.weight[j * w.size + t];
    l.start.push_back(low - w.lowest);
    l.line.push_back(l.line.back() + high - low);
  }
  return l;
}

// kRowsAtOnce rows across, laid out `in_step` samples apart, into rows of
// the pass `out_step` samples apart, kLanes samples for each group, at
// kPassBits more bits than the samples.
TOLVANA_ROW_LOOP void AcrossRows(const std::int32_t* laid_out, int in_step, const LaneWeights& l, std::int16_t* out,
                                 int out_step) {
  constexpr int kShift = kWeightBits - kPassBits, kVectors = kLanes / 8;
  const Int32x8* lines = reinterpret_cast<const Int32x8*>(l.weight.data());
  for (int g = 0; g < l.groups; ++g) {
    Int32x8 sum[kRowsAtOnce][kVectors];
    for (auto& row : sum)
      for (Int32x8& v : row) v = Int32x8{} + (1 << (kShift - 1));
    const std::int32_t* in = laid_out + l.start[g];
    const Int32x8* weight = lines + l.line[g] * kVectors;
    const int span = l.line[g + 1] - l.line[g];
    for (int s = 0; s < span; ++s)
      for (int r = 0; r < kRowsAtOnce; ++r) {
        const std::int32_t sample = in[r * in_step + s];
        for (int v = 0; v < kVectors; ++v) sum[r][v] += weight[s * kVectors + v] * sample;
      }
    for (int r = 0; r < kRowsAtOnce; ++r)
      for (int v = 0; v < kVectors; ++v) {
        Int32x8 x = sum[r][v] >> kShift;
        x = x < -32768 ? -32768 : x;
        x = x > 32767 ? 32767 : x;
        *reinterpret_cast<Int16x8*>(out + r * out_step + g * kLanes + v * 8) = __builtin_convertvector(x, Int16x8);
      }
  }
}

// The samples from source sample `lowest` on, `count` of them, `step`
// bytes apart in `s`; those outside the row's `samples` are its edge's.
void LayOutRow(const std::uint8_t* s, int step, int samples, int lowest, int count, std::int32_t* out) {
  const int inside_first = std::clamp(-lowest, 0, count),
            inside_end = std::clamp(samples - lowest, inside_first, count);
  std::fill(out, out + inside_first, s[0]);
  if (step == 1)
    std::copy(s + lowest + inside_first, s + lowest + inside_end, out + inside_first);
  else
    for (int i = inside_first; i < inside_end; ++i) out[i] = s[(lowest + i) * step];
  std::fill(out + inside_end, out + count, s[(samples - 1) * step]);
}

// The sums at the target's bits, held to bytes, `step` bytes apart.
TOLVANA_ROW_LOOP void StoreRow(const std::int32_t* sums, int count, int step, std::uint8_t* d) {
  constexpr int kShift = kWeightBits + kPassBits;
  if (step == 1) {
    for (int x = 0; x < count; ++x) d[x] = SaturateByte(sums[x] >> kShift);
    return;
  }
  for (int x = 0; x < count; ++x) d[x * step] = SaturateByte(sums[x] >> kShift);
}

TOLVANA_ROW_LOOP void AddWeightedRow(std::int32_t* sums, const std::int16_t* in, std::int32_t weight, int count) {
  for (int x = 0; x < count; ++x) sums[x] += weight * in[x];
}

// Four rows at once: one load and store of the sums for four products.
TOLVANA_ROW_LOOP void AddWeightedRows(std::int32_t* sums, const std::int16_t* a, const std::int16_t* b,
                                      const std::int16_t* c, const std::int16_t* d, const std::int32_t* weight,
                                      int count) {
  const std::int32_t wa = weight[0], wb = weight[1], wc = weight[2], wd = weight[3];
  for (int x = 0; x < count; ++x) sums[x] += wa * a[x] + wb * b[x] + wc * c[x] + wd * d[x];
}

// The rows down that make each target row y, row[] and weight[] from at[y]
// to at[y + 1]: the source rows of its run with a weight other than zero,
// those beyond the picture its edge rows.
struct DownTaps {
  std::vector<int> at, row;
  std::vector<std::int32_t> weight;
};

DownTaps NonZeroTaps(const Weights& w, int src_rows) {
  DownTaps d;
  d.at.push_back(0);
  for (std::size_t y = 0; y < w.first.size(); ++y) {
    for (int t = 0; t < w.size; ++t) {
      const std::int16_t weight = w.weight[y * static_cast<std::size_t>(w.size) + static_cast<std::size_t>(t)];
      if (weight == 0) continue;
      d.row.push_back(std::clamp(w.first[y] + t, 0, src_rows - 1));
      d.weight.push_back(weight);
    }
    d.at.push_back(static_cast<int>(d.row.size()));
  }
  return d;
}

// One channel of a frame: `count` samples a row, `step` bytes apart from
// byte `first` of `plane`; RGB rows are stored bottom-up.
struct Channel {
  int plane, first, step, shift_x, shift_y;
};

std::vector<Channel> Channels(const VideoInfo& vi) {
  switch (vi.pixel_type) {
    case PixelType::YUY2:
      return {{0, 0, 2, 0, 0}, {0, 1, 4, 1, 0}, {0, 3, 4, 1, 0}};
    case PixelType::RGB24:
      return {{0, 0, 3, 0, 0}, {0, 1, 3, 0, 0}, {0, 2, 3, 0, 0}};
    case PixelType::RGB32:
      return {{0, 0, 4, 0, 0}, {0, 1, 4, 0, 0}, {0, 2, 4, 0, 0}, {0, 3, 4, 0, 0}};
    case PixelType::Y8:
      return {{0, 0, 1, 0, 0}};
    default:
      return {{0, 0, 1, 0, 0},
              {1, 0, 1, vi.chroma_shift_x(), vi.chroma_shift_y()},
              {2, 0, 1, vi.chroma_shift_x(), vi.chroma_shift_y()}};
  }
}

class SincResizeClip : public Filter {
 public:
  SincResizeClip(ClipPtr child, int width, int height, const SourceWindow& window, int taps)
      : Filter(std::move(child)) {
    const VideoInfo src = child_->GetVideoInfo();
    vi_.width = width;
    vi_.height = height;
    rgb_ = src.is_rgb();
    for (const Channel& c : Channels(src)) {
      const int sx = 1 << c.shift_x, sy = 1 << c.shift_y;
      Plan p{c, src.width / sx, src.height / sy, width / sx, height / sy, 0, 0, {}, {}};
      const Weights across =
          MakeWeights(p.src_count, p.dst_count, window.left / sx, window.width / sx, 0.5 / sx, taps);
      p.lowest = across.lowest;
      p.laid_out = across.highest - across.lowest;
      p.across = InLanes(across);
      p.down = NonZeroTaps(MakeWeights(p.src_rows, p.dst_rows, window.top / sy, window.height / sy, 0.5, taps),
                           p.src_rows);
      plans_.push_back(std::move(p));
    }
  }

 protected:
  FramePtr MakeFrame(int n) override {
    FramePtr src = child_->GetFrame(n);
    FramePtr dst = Frame::Create(vi_);
    // Each thread's buffers serve its frames one after another.
    thread_local std::vector<std::int16_t> pass;
    thread_local std::vector<std::int32_t> laid_out, sums;
    for (const Plan& p : plans_) {
      const Channel& c = p.channel;
      // Across: every source row into the pass, rows from the picture's
      // top, kRowsAtOnce at a time (the last ones past the picture are
      // made of its bottom row, into rows of the pass that are not read);
      // each row first laid out as the runs reach it, edges repeated.
      const int step = p.across.groups * kLanes;
      const int rows = (p.src_rows + kRowsAtOnce - 1) / kRowsAtOnce * kRowsAtOnce;
      pass.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(step));
      laid_out.resize(static_cast<std::size_t>(kRowsAtOnce * p.laid_out));
      for (int y = 0; y < rows; y += kRowsAtOnce) {
        for (int r = 0; r < kRowsAtOnce; ++r) {
          const int top_row = std::min(y + r, p.src_rows - 1), row = rgb_ ? p.src_rows - 1 - top_row : top_row;
          const std::uint8_t* s = src->read_ptr(c.plane) + row * src->pitch(c.plane) + c.first;
          LayOutRow(s, c.step, p.src_count, p.lowest, p.laid_out, laid_out.data() + r * p.laid_out);
        }
        AcrossRows(laid_out.data(), p.laid_out, p.across, pass.data() + static_cast<std::size_t>(y) * step, step);
      }
      // Down: from the pass into the target.
      constexpr int kDownShift = kWeightBits + kPassBits;
      sums.resize(static_cast<std::size_t>(p.dst_count));
      for (int y = 0; y < p.dst_rows; ++y) {
        std::fill(sums.begin(), sums.end(), 1 << (kDownShift - 1));
        auto source = [&](int t) { return pass.data() + static_cast<std::size_t>(p.down.row[t]) * step; };
        int t = p.down.at[y];
        for (; t + 4 <= p.down.at[y + 1]; t += 4)
          AddWeightedRows(sums.data(), source(t), source(t + 1), source(t + 2), source(t + 3), &p.down.weight[t],
                          p.dst_count);
        for (; t < p.down.at[y + 1]; ++t) AddWeightedRow(sums.data(), source(t), p.down.weight[t], p.dst_count);
        const int row = rgb_ ? p.dst_rows - 1 - y : y;
        std::uint8_t* d = dst->write_ptr(c.plane) + row * dst->pitch(c.plane) + c.first;
        StoreRow(sums.data(), p.dst_count, c.step, d);
      }
    }
    return dst;
  }

 private:
  struct Plan {
    Channel channel;
    int src_count, src_rows, dst_count, dst_rows;
    int lowest = 0, laid_out = 0;  // the first source sample a row's runs reach, and how many they reach
    LaneWeights across;
    DownTaps down;
  };
  std::vector<Plan> plans_;
  bool rgb_ = false;
};

}  // namespace

ClipPtr MakeSincResize(ClipPtr child, int width, int height, const SourceWindow& window, int taps) {
  return std::make_shared<SincResizeClip>(std::move(child), width, height, window, taps);
}

}  // namespace tolvana::fs
