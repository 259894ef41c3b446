// autocrop: measures the black borders over sampled frames, writes
// "Crop(left,top,width,height)" to AutoCrop.log in the working folder, and
// in mode 0 crops the clip by it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <thread>
#include <vector>

#include "frameserver/core/frame_threads.h"
#include "frameserver/core/param_table.h"
#include "frameserver/core/sampled_reads.h"
#include "frameserver/filters/common/plane_measures.h"
#include "frameserver/filters/core_functions.h"
#include "frameserver/script/evaluator.h"
#include "platform/files/files.h"

namespace tolvana::fs {

namespace {

struct Borders {
  int left, top, right, bottom;
};

// The black borders of one frame: rows and columns whose mean luma is at or
// below the threshold. False when the whole frame is that dark.
bool MeasureBorders(const Frame& f, int threshold, Borders& b) {
  PlaneReader p(f, 0);
  const int w = p.width(), h = p.height();
  auto row_dark = [&](int y) { return RowSum(p.row(y), w) <= static_cast<long long>(threshold) * w; };
  int top = 0;
  while (top < h && row_dark(top)) ++top;
  if (top == h) return false;
  int bottom = 0;
  while (bottom < h - top && row_dark(h - 1 - bottom)) ++bottom;
  // The columns between the dark rows, summed in one pass down the picture.
  std::vector<std::uint32_t> columns(static_cast<std::size_t>(w), 0);
  std::uint32_t* __restrict sums = columns.data();
  for (int y = top; y < h - bottom; ++y) {
    const std::uint8_t* __restrict row = p.row(y);
    for (int x = 0; x < w; ++x) sums[x] += row[x];
  }
  const long long dark = static_cast<long long>(threshold) * (h - bottom - top);
  int left = 0;
  while (left < w && sums[left] <= dark) ++left;
  int right = 0;
  while (right < w - left && sums[w - 1 - right] <= dark) ++right;
  b = Borders{left, top, right, bottom};
  return true;
}

// At most this many threads read the samples, and each reads a run that
// spans at least this many frames (10 s at 25 fps, several key-frame
// intervals): where two runs meet, both decoders decode a part of the
// interval between key frames, which a longer run pays less often.
constexpr int kMaxSampleThreads = 8;
constexpr int kMinFramesPerThread = 250;

// The borders of each of `frames` (none for a frame that is dark all
// over). The samples are dealt out in runs of neighbours to several
// threads, each reading its run in order, so that a source decodes each
// run on a decoder of its own while the others decode theirs; with one
// frame thread they are read here, one after another. Only the sampled
// frames are decoded, not those between them, where the source can seek.
std::vector<std::optional<Borders>> MeasureSamples(Clip& c, const std::vector<int>& frames, int threshold) {
  if (frames.empty()) return {};
  std::vector<std::optional<Borders>> borders(frames.size());
  auto measure = [&](std::size_t i) {
    Borders b;
    if (MeasureBorders(*c.GetFrame(frames[i]), threshold, b)) borders[i] = b;
  };
  const int span = frames.back() - frames.front() + 1;
  const int threads =
      std::min({FrameThreads(), kMaxSampleThreads, static_cast<int>(frames.size()), span / kMinFramesPerThread});
  if (threads <= 1) {
    const SampledReads sampled;
    for (std::size_t i = 0; i < frames.size(); ++i) measure(i);
    return borders;
  }
  std::vector<std::exception_ptr> errors(static_cast<std::size_t>(threads));
  std::vector<std::thread> readers;
  for (int t = 0; t < threads; ++t)
    readers.emplace_back([&, t] {
      const SampledReads sampled(SampledReads::Readers::Several, threads);
      const std::size_t first = frames.size() * t / threads, end = frames.size() * (t + 1) / threads;
      try {
        for (std::size_t i = first; i < end; ++i) measure(i);
      } catch (...) {
        errors[static_cast<std::size_t>(t)] = std::current_exception();
      }
    });
  for (std::thread& r : readers) r.join();
  // The error of the first sample that failed, as reading in turn meets it.
  for (const std::exception_ptr& e : errors)
    if (e) std::rethrow_exception(e);
  return borders;
}

// Trims `size` down to a multiple of `mult` by cropping more, split between
// the two sides; `start` keeps the chroma step.
void FitMultiple(int& start, int& size, int mult, int step) {
  if (start % step) {  // crop less rather than split a chroma sample
    size += start % step;
    start -= start % step;
  }
  if (mult > 1) {
    const int extra = size % mult;
    int before = extra / 2;
    before -= before % step;
    start += before;
    size -= extra;
  }
  size -= size % step;
}

constexpr Param kAutocropParams[] = {
    ClipParam("clip"),         IntParam("mode", 0),    IntParam("wMultOf", 4),          IntParam("hMultOf", 4),
    IntParam("leftAdd", 0),    IntParam("topAdd", 0),  IntParam("rightAdd", 0),         IntParam("bottomAdd", 0),
    IntParam("threshold", 34), IntParam("samples", 5), IntParam("sampleStartFrame", 0), IntParam("sampleEndFrame", 0),
    FloatParam("aspect", 0.0)};

}  // namespace

void RegisterAutocrop(FunctionRegistry& r) {
  AddFunction(r, "autocrop", kAutocropParams, [](const Args& a, Environment& env) -> Value {
    const ClipPtr& c = a.clip("clip");
    const VideoInfo& vi = c->GetVideoInfo();
    if (!vi.has_video()) a.fail("the clip has no video");
    const int mode = a.Int("mode");
    const int wmult = a.Int("wMultOf"), hmult = a.Int("hMultOf");
    if (wmult < 1 || hmult < 1 || wmult > vi.width || hmult > vi.height) a.fail("bad wMultOf or hMultOf");
    const int threshold = a.Int("threshold");
    const int last = std::max(vi.num_frames - 1, 0);
    const int start = std::clamp(a.Int("sampleStartFrame"), 0, last);
    int end = a.Int("sampleEndFrame");
    end = end <= 0 ? last : std::clamp(end, start, last);
    // More samples than the range has frames would measure frames twice.
    const int samples = std::clamp(a.Int("samples"), 1, end - start + 1);

    std::vector<int> frames;
    for (int i = 0; i < samples; ++i)
      frames.push_back(
          samples == 1 ? start : start + static_cast<int>(static_cast<long long>(end - start) * i / (samples - 1)));
    Borders crop{vi.width, vi.height, vi.width, vi.height};
    bool any = false;
    for (const std::optional<Borders>& measured : MeasureSamples(*c, frames, threshold)) {
      if (!measured) continue;
      const Borders& b = *measured;
      any = true;
      crop.left = std::min(crop.left, b.left);
      crop.top = std::min(crop.top, b.top);
      crop.right = std::min(crop.right, b.right);
      crop.bottom = std::min(crop.bottom, b.bottom);
    }
    if (!any) crop = Borders{0, 0, 0, 0};
    // The additions are ints of the script: the sums are kept within the picture.
    auto add = [](int border, int extra, int size) {
      return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{border} + extra, -1, size));
    };
    crop.left = add(crop.left, a.Int("leftAdd"), vi.width);
    crop.top = add(crop.top, a.Int("topAdd"), vi.height);
    crop.right = add(crop.right, a.Int("rightAdd"), vi.width);
    crop.bottom = add(crop.bottom, a.Int("bottomAdd"), vi.height);
    int left = std::clamp(crop.left, 0, vi.width - 1), top = std::clamp(crop.top, 0, vi.height - 1);
    int width = std::max(vi.width - left - std::max(crop.right, 0), 1);
    int height = std::max(vi.height - top - std::max(crop.bottom, 0), 1);
    const int sx = 1 << vi.chroma_shift_x(), sy = 1 << vi.chroma_shift_y();
    FitMultiple(left, width, wmult, sx);
    FitMultiple(top, height, hmult, sy);
    if (width <= 0 || height <= 0) {
      left = top = 0;
      width = vi.width;
      height = vi.height;
    }

    if (std::FILE* log = std::fopen(ResolvePath("AutoCrop.log").c_str(), "wb")) {
      std::fprintf(log, "Crop(%d,%d,%d,%d)\n", left, top, width, height);
      std::fclose(log);
    } else {
      a.fail("cannot write AutoCrop.log in the working folder");
    }
    if (mode != 0) return a.value("clip");
    return env.impl().Call("Crop", {a.value("clip"), Value(left), Value(top), Value(width), Value(height)}, {}, false,
                           a.pos());
  });
}

}  // namespace tolvana::fs
