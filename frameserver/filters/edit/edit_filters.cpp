// Frame selection and joining: Trim, SelectRangeEvery, SelectEven/Odd/Every,
// Loop, Reverse, UnalignedSplice, AlignedSplice, Interleave, FreezeFrame,
// DeleteFrame and DuplicateFrame.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "frameserver/core/limits.h"
#include "frameserver/core/param_table.h"
#include "frameserver/core/sampled_reads.h"
#include "frameserver/core/shown_parts.h"
#include "frameserver/filters/core_functions.h"

namespace tolvana::fs {

namespace {

// A clip whose frame n is a child frame chosen by a function; audio by a
// function too, or the child's unchanged.
class FrameMap : public Filter {
 public:
  using MapFn = std::function<int(int)>;
  // Audio: fills `count` samples from output sample `start`.
  using AudioFn = std::function<void(Clip& child, void* buffer, std::int64_t start, std::int64_t count)>;

  FrameMap(ClipPtr child, int frames, MapFn map, AudioFn audio = nullptr, std::int64_t audio_samples = -1)
      : Filter(std::move(child)), map_(std::move(map)), audio_(std::move(audio)) {
    vi_.num_frames = frames;
    if (audio_samples >= 0) vi_.num_audio_samples = audio_samples;
  }
  bool WantsCache() const override { return false; }
  void SetRate(unsigned numerator, unsigned denominator) { vi_.set_fps(numerator, denominator); }
  // The child frames are taken in runs far apart: a source may seek to each
  // run rather than decode the frames between them.
  void SetSampled() { sampled_ = true; }
  // The same child frames are asked for again (a loop): the part of them
  // that consumers show is kept, so that the child makes each only once.
  void SetRepeated() { repeated_ = true; }
  void ShowsOnly(const PicturePart& part) override {
    if (repeated_)
      shown_parts_.Shows(part);
    else
      child_->ShowsOnly(part);
  }

 protected:
  FramePtr MakeFrame(int n) override {
    if (repeated_) {
      if (FramePtr kept = shown_parts_.Find(child_, map_(n))) return kept;
    }
    if (!sampled_) return child_->GetFrame(map_(n));
    const SampledReads sampled;
    return child_->GetFrame(map_(n));
  }
  bool Parity(int n) override { return child_->GetParity(map_(n)); }
  void FillAudio(void* buffer, std::int64_t start, std::int64_t count) override {
    if (audio_)
      audio_(*child_, buffer, start, count);
    else
      child_->GetAudio(buffer, start, count);
  }

 private:
  MapFn map_;
  AudioFn audio_;
  bool sampled_ = false;
  bool repeated_ = false;
  ShownParts shown_parts_;
};

// The arguments are ints; the frame arithmetic is done in 64 bits.
Value Trim(const Args& a, ClipPtr clip, std::int64_t first, std::int64_t last_or_count, bool is_count, bool pad) {
  const VideoInfo& vi = clip->GetVideoInfo();
  first = std::max<std::int64_t>(first, 0);
  std::int64_t frames;
  if (is_count) {
    frames = last_or_count;
  } else if (last_or_count == 0) {
    frames = vi.num_frames - first;  // 0: to the end
  } else if (last_or_count < 0) {
    frames = -last_or_count;  // negative: a frame count
  } else {
    frames = std::min<std::int64_t>(last_or_count, vi.num_frames - 1) - first + 1;
  }
  frames = std::clamp<std::int64_t>(frames, 0, std::max<std::int64_t>(0, vi.num_frames - first));
  if (frames <= 0) a.fail("the range holds no frames");
  const std::int64_t offset = vi.audio_samples_from_frames(first);
  std::int64_t samples = vi.audio_samples_from_frames(frames);
  if (!pad) samples = std::min(samples, std::max<std::int64_t>(0, vi.num_audio_samples - offset));
  return Value(std::make_shared<FrameMap>(
      clip, static_cast<int>(frames), [first = static_cast<int>(first)](int n) { return n + first; },
      [offset](Clip& c, void* buf, std::int64_t s, std::int64_t n) { c.GetAudio(buf, s + offset, n); }, samples));
}

// Output frames come in blocks of `length` frames taken from every `every`
// frames of the child, starting at `offset`.
Value SelectRangeEvery(const Args& a, ClipPtr clip, int every, int length, int offset, bool audio) {
  const VideoInfo& vi = clip->GetVideoInfo();
  if (every <= 0 || length <= 0) a.fail("every and length must be positive");
  length = std::min(length, every);
  offset = std::clamp(offset, 0, std::max(vi.num_frames - 1, 0));
  const int avail = vi.num_frames - offset;
  const int blocks = avail / every;
  const int rest = std::min(avail % every, length);
  int frames = blocks * length + rest;
  if (frames <= 0) frames = std::min(avail, length);
  auto map = [every, length, offset](int n) { return offset + n / length * every + n % length; };
  // Blocks with frames left out between them are samples of the child.
  auto selected = [every, length](std::shared_ptr<FrameMap> m) {
    if (every > length) m->SetSampled();
    return Value(std::move(m));
  };
  if (!audio || !vi.has_audio())
    return selected(std::make_shared<FrameMap>(clip, frames, map, nullptr, audio ? -1 : vi.num_audio_samples));
  // Audio follows the selected blocks: each output sample is taken at the
  // same place of its block in the child.
  const double rate = vi.audio_rate, fps = vi.fps();
  auto audio_fn = [=](Clip& c, void* buf, std::int64_t start, std::int64_t count) {
    auto* out = static_cast<std::uint8_t*>(buf);
    const int bps = vi.bytes_per_audio_sample();
    const double block_samples = length * rate / fps;
    while (count > 0) {
      const std::int64_t block = static_cast<std::int64_t>(std::floor(start / block_samples));
      const std::int64_t block_start = static_cast<std::int64_t>(std::llround(block * block_samples));
      const std::int64_t block_end = static_cast<std::int64_t>(std::llround((block + 1) * block_samples));
      const std::int64_t n = std::max<std::int64_t>(1, std::min(count, block_end - start));
      const std::int64_t src =
          static_cast<std::int64_t>(std::llround((offset + static_cast<double>(block) * every) * rate / fps)) +
          (start - block_start);
      c.GetAudio(out, src, n);
      out += n * bps;
      start += n;
      count -= n;
    }
  };
  const std::int64_t samples = vi.audio_samples_from_frames(frames);
  return selected(std::make_shared<FrameMap>(clip, frames, map, audio_fn, samples));
}

Value SelectEvery(const Args& a, ClipPtr clip, int cycle, std::vector<int> offsets) {
  const VideoInfo& vi = clip->GetVideoInfo();
  const int k = static_cast<int>(offsets.size());
  std::int64_t frames = static_cast<std::int64_t>(vi.num_frames / cycle) * k;
  for (int o : offsets) frames += (o < vi.num_frames % cycle) ? 1 : 0;
  auto result = std::make_shared<FrameMap>(clip, RequireFrameCount(a.call(), frames),
                                           [cycle, offsets, k](int n) { return n / k * cycle + offsets[n % k]; });
  // The rate changes by k / cycle; the audio stays as it is.
  VideoInfo rate = result->GetVideoInfo();
  SetRateOrFail(a.call(), rate, std::uint64_t{vi.fps_numerator} * static_cast<unsigned>(k),
                std::uint64_t{vi.fps_denominator} * static_cast<unsigned>(cycle));
  result->SetRate(rate.fps_numerator, rate.fps_denominator);
  return Value(std::static_pointer_cast<Clip>(result));
}

void RequireSameVideo(const Args& a, const VideoInfo& x, const VideoInfo& y) {
  if (x.has_video() != y.has_video() || (x.has_video() && (x.width != y.width || x.height != y.height)))
    a.fail("the clips differ in size");
  if (x.pixel_type != y.pixel_type) a.fail("the clips differ in colour format");
  if (x.has_audio() && y.has_audio() &&
      (x.audio_rate != y.audio_rate || x.audio_channels != y.audio_channels || x.sample_type != y.sample_type))
    a.fail("the clips differ in audio format");
}

class Splice : public Clip {
 public:
  Splice(ClipPtr first, ClipPtr second, bool aligned) : a_(std::move(first)), b_(std::move(second)) {
    vi_ = a_->GetVideoInfo();
    const VideoInfo& bv = b_->GetVideoInfo();
    vi_.num_frames = a_->GetVideoInfo().num_frames + bv.num_frames;
    if (!vi_.has_audio() && bv.has_audio()) {
      vi_.audio_rate = bv.audio_rate, vi_.audio_channels = bv.audio_channels, vi_.sample_type = bv.sample_type;
    }
    // Aligned: the second clip's audio starts where the first clip's video ends.
    split_ = aligned ? a_->GetVideoInfo().audio_samples_from_frames(a_->GetVideoInfo().num_frames)
                     : a_->GetVideoInfo().num_audio_samples;
    if (aligned && !a_->GetVideoInfo().has_audio())
      split_ = vi_.audio_samples_from_frames(a_->GetVideoInfo().num_frames);
    vi_.num_audio_samples =
        split_ + (bv.has_audio() ? bv.num_audio_samples : vi_.audio_samples_from_frames(bv.num_frames));
    if (!vi_.has_audio()) vi_.num_audio_samples = 0;
  }
  bool WantsCache() const override { return false; }

 protected:
  FramePtr MakeFrame(int n) override {
    const int na = a_->GetVideoInfo().num_frames;
    return n < na ? a_->GetFrame(n) : b_->GetFrame(n - na);
  }
  bool Parity(int n) override {
    const int na = a_->GetVideoInfo().num_frames;
    return n < na ? a_->GetParity(n) : b_->GetParity(n - na);
  }
  void FillAudio(void* buffer, std::int64_t start, std::int64_t count) override {
    auto* out = static_cast<std::uint8_t*>(buffer);
    const int bps = vi_.bytes_per_audio_sample();
    if (start < split_) {
      const std::int64_t n = std::min(count, split_ - start);
      a_->GetAudio(out, start, n);  // past the first clip's audio: silence
      out += n * bps;
      start += n;
      count -= n;
    }
    if (count > 0) {
      if (b_->GetVideoInfo().has_audio())
        b_->GetAudio(out, start - split_, count);
      else
        std::fill(out, out + count * bps, 0);
    }
  }

 private:
  ClipPtr a_, b_;
  std::int64_t split_ = 0;
};

Value SpliceAll(const Args& a, bool aligned) {
  ClipPtr result = a.clip("clip");
  for (const Value& v : a.values("clips")) {
    RequireSameVideo(a, result->GetVideoInfo(), v.as_clip()->GetVideoInfo());
    RequireFrameCount(a.call(),
                      std::int64_t{result->GetVideoInfo().num_frames} + v.as_clip()->GetVideoInfo().num_frames);
    result = std::make_shared<Splice>(result, v.as_clip(), aligned);
  }
  return Value(result);
}

// Frame n of the result is frame n / count of clip n % count; the first
// clip gives the format and the sound, the rate is count times its rate.
class Interleave : public Clip {
 public:
  explicit Interleave(std::vector<ClipPtr> clips) : clips_(std::move(clips)) {
    vi_ = clips_[0]->GetVideoInfo();
    int longest = 0;
    for (const ClipPtr& c : clips_) longest = std::max(longest, c->GetVideoInfo().num_frames);
    vi_.num_frames = longest * static_cast<int>(clips_.size());
  }
  bool WantsCache() const override { return false; }
  void SetRate(unsigned numerator, unsigned denominator) { vi_.set_fps(numerator, denominator); }

 protected:
  FramePtr MakeFrame(int n) override { return Source(n)->GetFrame(n / Count()); }
  bool Parity(int n) override { return Source(n)->GetParity(n / Count()); }
  void FillAudio(void* buffer, std::int64_t start, std::int64_t count) override {
    clips_[0]->GetAudio(buffer, start, count);
  }

 private:
  int Count() const { return static_cast<int>(clips_.size()); }
  const ClipPtr& Source(int n) const { return clips_[n % Count()]; }
  std::vector<ClipPtr> clips_;
};

constexpr Param kClipParams[] = {ClipParam("clip")};
constexpr Param kTrimParams[] = {ClipParam("clip"), IntParam("first_frame", 0).Required(), IntParam("end", 0),
                                 IntParam("length", 0), BoolParam("pad", true)};
constexpr Param kTrimRangeParams[] = {ClipParam("clip"), IntParam("first_frame", 0).Required(),
                                      IntParam("last_frame", 0).Required(), BoolParam("pad", true)};
constexpr Param kSelectRangeEveryParams[] = {ClipParam("clip"), IntParam("every", 1500), IntParam("length", 50),
                                             IntParam("offset", 0), BoolParam("audio", true)};
constexpr Param kSelectEveryParams[] = {
    ClipParam("clip"), IntParam("step_size", 0).Required(), {"offsets", 'i', Param::Kind::ZeroOrMore}};
// end is the last frame unless given.
constexpr Param kLoopParams[] = {ClipParam("clip"), IntParam("times", -1), IntParam("start", 0), IntParam("end", 0)};
constexpr Param kSpliceParams[] = {ClipParam("clip"), ClipsParam("clips")};
constexpr Param kInterleaveParams[] = {ClipsParam("clips")};
constexpr Param kFreezeParams[] = {ClipParam("clip"), IntParam("first_frame", 0, 0).Required(),
                                   IntParam("last_frame", 0, 0).Required(), IntParam("source_frame", 0, 0).Required()};
constexpr Param kFrameListParams[] = {ClipParam("clip"), {"frames", 'i', Param::Kind::OneOrMore}};

// The frame numbers of DeleteFrame and DuplicateFrame, each inside the
// clip, in rising order (a number given twice counts twice).
std::vector<int> FrameList(const Args& a) {
  const int frames = a.clip("clip")->GetVideoInfo().num_frames;
  std::vector<int> list;
  for (const Value& v : a.values("frames")) {
    if (v.as_int() < 0 || v.as_int() >= frames)
      a.fail("frame " + std::to_string(v.as_int()) + " is not in the clip (0 to " + std::to_string(frames - 1) + ")");
    list.push_back(v.as_int());
  }
  std::sort(list.begin(), list.end());
  return list;
}

}  // namespace

void RegisterEditFilters(FunctionRegistry& r) {
  // Trim(first, end=...) or (first, length=...); the later form (first, last) is tried first.
  AddFunction(r, "Trim", kTrimParams, [](const Args& a, Environment&) -> Value {
    const ClipPtr& c = a.clip("clip");
    const int first = a.Int("first_frame");
    if (a.given("end") && a.given("length")) a.fail("give end or length, not both");
    if (a.given("length")) return Trim(a, c, first, a.Int("length"), true, a.Bool("pad"));
    if (a.given("end")) {
      const int end = a.Int("end");
      if (end < first) a.fail("end must not lie before the first frame");
      return Trim(a, c, first, std::int64_t{end} - first + 1, true, a.Bool("pad"));
    }
    return Trim(a, c, first, 0, false, a.Bool("pad"));
  });
  AddFunction(r, "Trim", kTrimRangeParams, [](const Args& a, Environment&) {
    return Trim(a, a.clip("clip"), a.Int("first_frame"), a.Int("last_frame"), false, a.Bool("pad"));
  });
  AddFunction(r, "SelectRangeEvery", kSelectRangeEveryParams, [](const Args& a, Environment&) {
    return SelectRangeEvery(a, a.clip("clip"), a.Int("every"), a.Int("length"), a.Int("offset"), a.Bool("audio"));
  });
  AddFunction(r, "SelectEven", kClipParams,
              [](const Args& a, Environment&) { return SelectEvery(a, a.clip("clip"), 2, {0}); });
  AddFunction(r, "SelectOdd", kClipParams,
              [](const Args& a, Environment&) { return SelectEvery(a, a.clip("clip"), 2, {1}); });
  AddFunction(r, "SelectEvery", kSelectEveryParams, [](const Args& a, Environment&) -> Value {
    const int cycle = a.Int("step_size");
    if (cycle <= 0) a.fail("the cycle must be positive");
    std::vector<int> offsets;
    for (const Value& v : a.values("offsets")) {
      if (v.as_int() < 0 || v.as_int() >= cycle) a.fail("offsets must lie inside the cycle");
      offsets.push_back(v.as_int());
    }
    if (offsets.empty()) offsets.push_back(0);
    return SelectEvery(a, a.clip("clip"), cycle, offsets);
  });
  AddFunction(r, "Loop", kLoopParams, [](const Args& a, Environment&) -> Value {
    const ClipPtr& c = a.clip("clip");
    const VideoInfo& vi = c->GetVideoInfo();
    const int last = std::max(vi.num_frames - 1, 0);
    int times = a.Int("times");
    const int start = std::clamp(a.Int("start"), 0, last);
    const int end = std::clamp(a.Int("end", last), start, last);
    const int span = end - start + 1;
    if (times < 0) times = std::max(kMaxFrameCount - vi.num_frames, 0) / span;  // "for ever"
    const long long total = static_cast<long long>(vi.num_frames) - span + static_cast<long long>(span) * times;
    RequireFrameCount(a.call(), total);
    auto map = [start, span, times](int n) {
      if (n < start) return n;
      if (n < start + span * times) return start + (n - start) % span;
      return n - span * (times - 1);
    };
    const std::int64_t s0 = vi.audio_samples_from_frames(start), sspan = vi.audio_samples_from_frames(end + 1) - s0;
    auto audio = [s0, sspan, times](Clip& child, void* buf, std::int64_t s, std::int64_t count) {
      auto* out = static_cast<std::uint8_t*>(buf);
      const int bps = child.GetVideoInfo().bytes_per_audio_sample();
      while (count > 0) {
        std::int64_t src = s, n = count;
        if (s < s0) {
          n = std::min(count, s0 - s);
        } else if (sspan > 0 && s < s0 + sspan * times) {
          const std::int64_t within = (s - s0) % sspan;
          src = s0 + within;
          n = std::min(count, sspan - within);
        } else {
          src = s - sspan * (times - 1);
        }
        child.GetAudio(out, src, n);
        out += n * bps;
        s += n;
        count -= n;
      }
    };
    const std::int64_t samples = vi.num_audio_samples + sspan * (times - 1);
    auto looped = std::make_shared<FrameMap>(c, static_cast<int>(std::max(total, 0LL)), map, audio,
                                             vi.has_audio() ? std::max<std::int64_t>(samples, 0) : 0);
    if (times > 1) looped->SetRepeated();
    return Value(std::static_pointer_cast<Clip>(looped));
  });
  AddFunction(r, "Reverse", kClipParams, [](const Args& a, Environment&) {
    const ClipPtr& c = a.clip("clip");
    const VideoInfo& vi = c->GetVideoInfo();
    const int frames = vi.num_frames;
    const std::int64_t total = vi.num_audio_samples;
    // The sound plays backwards too: output sample s is child sample total - 1 - s.
    auto audio = [total](Clip& child, void* buf, std::int64_t s, std::int64_t count) {
      const int bps = child.GetVideoInfo().bytes_per_audio_sample();
      auto* out = static_cast<std::uint8_t*>(buf);
      child.GetAudio(out, total - s - count, count);
      for (std::int64_t i = 0, j = count - 1; i < j; ++i, --j)
        std::swap_ranges(out + i * bps, out + (i + 1) * bps, out + j * bps);
    };
    return Value(std::make_shared<FrameMap>(
        c, frames, [frames](int n) { return frames - 1 - n; }, audio, total));
  });
  AddFunction(r, "UnalignedSplice", kSpliceParams, [](const Args& a, Environment&) { return SpliceAll(a, false); });
  AddFunction(r, "AlignedSplice", kSpliceParams, [](const Args& a, Environment&) { return SpliceAll(a, true); });
  AddFunction(r, "Interleave", kInterleaveParams, [](const Args& a, Environment&) -> Value {
    std::vector<ClipPtr> clips = a.clips("clips");
    const VideoInfo& first = clips[0]->GetVideoInfo();
    for (const ClipPtr& c : clips) {
      const VideoInfo& v = c->GetVideoInfo();
      if (!v.has_video() || v.width != first.width || v.height != first.height) a.fail("the clips differ in size");
      if (v.pixel_type != first.pixel_type) a.fail("the clips differ in colour format");
    }
    std::int64_t longest = 0;
    for (const ClipPtr& c : clips) longest = std::max<std::int64_t>(longest, c->GetVideoInfo().num_frames);
    RequireFrameCount(a.call(), longest * static_cast<std::int64_t>(clips.size()));
    VideoInfo rate = first;
    SetRateOrFail(a.call(), rate, std::uint64_t{first.fps_numerator} * clips.size(), first.fps_denominator);
    if (clips.size() == 1) return Value(clips[0]);
    auto result = std::make_shared<Interleave>(std::move(clips));
    result->SetRate(rate.fps_numerator, rate.fps_denominator);
    return Value(std::static_pointer_cast<Clip>(result));
  });
  // Frames first_frame to last_frame show source_frame; the sound is kept.
  AddFunction(r, "FreezeFrame", kFreezeParams, [](const Args& a, Environment&) -> Value {
    const ClipPtr& c = a.clip("clip");
    const int first = a.Int("first_frame"), last = a.Int("last_frame"), source = a.Int("source_frame");
    return Value(std::make_shared<FrameMap>(c, c->GetVideoInfo().num_frames, [first, last, source](int n) {
      return n >= first && n <= last ? source : n;
    }));
  });
  // The frames named are dropped, or shown twice; the sound is kept as it
  // is, so that it runs out of step by the frames changed.
  AddFunction(r, "DeleteFrame", kFrameListParams, [](const Args& a, Environment&) -> Value {
    const ClipPtr& c = a.clip("clip");
    std::vector<int> kept;
    const std::vector<int> gone = FrameList(a);
    for (int n = 0, g = 0; n < c->GetVideoInfo().num_frames; ++n) {
      if (g < static_cast<int>(gone.size()) && gone[g] == n) {
        while (g < static_cast<int>(gone.size()) && gone[g] == n) ++g;
        continue;
      }
      kept.push_back(n);
    }
    if (kept.empty()) a.fail("no frame would be left");
    const int frames = static_cast<int>(kept.size());
    return Value(std::make_shared<FrameMap>(c, frames, [kept = std::move(kept)](int n) { return kept[n]; }));
  });
  AddFunction(r, "DuplicateFrame", kFrameListParams, [](const Args& a, Environment&) -> Value {
    const ClipPtr& c = a.clip("clip");
    const std::vector<int> twice = FrameList(a);
    RequireFrameCount(a.call(), std::int64_t{c->GetVideoInfo().num_frames} + static_cast<std::int64_t>(twice.size()));
    std::vector<int> shown;
    for (int n = 0, g = 0; n < c->GetVideoInfo().num_frames; ++n) {
      shown.push_back(n);
      while (g < static_cast<int>(twice.size()) && twice[g] == n) shown.push_back(n), ++g;
    }
    const int frames = static_cast<int>(shown.size());
    return Value(std::make_shared<FrameMap>(c, frames, [shown = std::move(shown)](int n) { return shown[n]; }));
  });
}

}  // namespace tolvana::fs
