// Dissolve and the fades: the end of one clip blended into the start of
// the next over a number of frames, pictures and sound alike (the sound
// cross-faded linearly over the same time). FadeOut dissolves into a clip
// of one colour, FadeIn out of one, FadeIO both; the plain forms add one
// frame of the colour, the "0" forms none and the "2" forms two. Each
// frame depends on the source frames at its place alone: several frames
// may be made at once.
#include <algorithm>
#include <cmath>
#include <vector>

#include "frameserver/audio/audio_functions.h"
#include "frameserver/audio/sample_access.h"
#include "frameserver/core/environment.h"
#include "frameserver/core/limits.h"
#include "frameserver/core/param_table.h"
#include "frameserver/filters/common/frame_blend.h"

namespace tolvana::fs {

namespace {

class DissolveClip : public Clip {
 public:
  DissolveClip(ClipPtr a, ClipPtr b, int overlap) : a_(std::move(a)), b_(std::move(b)), overlap_(overlap) {
    vi_ = a_->GetVideoInfo();
    const VideoInfo& bv = b_->GetVideoInfo();
    start_ = vi_.num_frames - overlap_;
    vi_.num_frames = start_ + bv.num_frames;
    if (!vi_.has_audio() && bv.has_audio()) {
      vi_.audio_rate = bv.audio_rate, vi_.audio_channels = bv.audio_channels, vi_.sample_type = bv.sample_type;
    }
    if (vi_.has_audio()) {
      fade_start_ = vi_.audio_samples_from_frames(start_);
      fade_length_ = vi_.audio_samples_from_frames(start_ + overlap_) - fade_start_;
      const std::int64_t b_samples = bv.has_audio() ? bv.num_audio_samples : vi_.audio_samples_from_frames(bv.num_frames);
      vi_.num_audio_samples = fade_start_ + b_samples;
    }
  }

 protected:
  FramePtr MakeFrame(int n) override {
    if (n < start_) return a_->GetFrame(n);
    if (n >= start_ + overlap_) return b_->GetFrame(n - start_);
    // The weight of the second clip rises by 1 / (overlap + 1) a frame.
    const int i = n - start_;
    const int w = static_cast<int>(std::lround((i + 1) * 32768.0 / (overlap_ + 1)));
    return BlendFrames(*a_->GetFrame(n), *b_->GetFrame(n - start_), w);
  }
  bool Parity(int n) override { return n < start_ ? a_->GetParity(n) : b_->GetParity(n - start_); }
  void FillAudio(void* buffer, std::int64_t start, std::int64_t count) override {
    const std::size_t channels = static_cast<std::size_t>(vi_.audio_channels);
    std::vector<float> first(static_cast<std::size_t>(count) * channels), second(first.size());
    // A clip without sound counts as silence.
    if (a_->GetVideoInfo().has_audio()) ReadFloatAudio(*a_, first.data(), start, count);
    if (b_->GetVideoInfo().has_audio()) ReadFloatAudio(*b_, second.data(), start - fade_start_, count);
    for (std::int64_t i = 0; i < count; ++i) {
      const std::int64_t s = start + i;
      const double t = s < fade_start_ ? 0.0
                       : s >= fade_start_ + fade_length_ || fade_length_ == 0
                           ? 1.0
                           : double(s - fade_start_) / double(fade_length_);
      for (std::size_t c = 0; c < channels; ++c) {
        float& v = first[std::size_t(i) * channels + c];
        v = static_cast<float>(v * (1 - t) + second[std::size_t(i) * channels + c] * t);
      }
    }
    FloatToSamples(first.data(), first.size(), vi_.sample_type, buffer);
  }

 private:
  ClipPtr a_, b_;
  int overlap_;
  int start_ = 0;  // the first frame of the blend
  std::int64_t fade_start_ = 0, fade_length_ = 0;
};

// Joins the clips, each dissolving into the next over `overlap` frames.
ClipPtr DissolveAll(const CallArgs& call, std::vector<ClipPtr> clips, int overlap) {
  ClipPtr result = clips[0];
  for (std::size_t i = 1; i < clips.size(); ++i) {
    const VideoInfo &x = result->GetVideoInfo(), &y = clips[i]->GetVideoInfo();
    if (x.width != y.width || x.height != y.height || x.pixel_type != y.pixel_type)
      call.fail("the clips differ in size or colour format");
    if (x.has_audio() && y.has_audio() && (x.audio_rate != y.audio_rate || x.audio_channels != y.audio_channels))
      call.fail("the clips differ in audio format");
    const int o = std::min({overlap, x.num_frames, y.num_frames});
    RequireFrameCount(call, std::int64_t{x.num_frames} + y.num_frames - o);
    result = std::make_shared<DissolveClip>(result, clips[i], o);
  }
  return result;
}

constexpr Param kDissolveParams[] = {ClipsParam("clips"), IntParam("overlap", 0, 0).Required(), FloatParam("fps", -1)};
constexpr Param kFadeParams[] = {ClipParam("clip"), IntParam("num_frames", 0, 0).Required(), IntParam("color", 0),
                                 FloatParam("fps", -1)};

enum Fade { kIn = 1, kOut = 2 };

void AddFade(FunctionRegistry& r, const std::string& name, int sides, int extra) {
  AddFunction(r, name, kFadeParams, [sides, extra](const Args& a, Environment& env) -> Value {
    ClipPtr clip = a.clip("clip");
    if (!clip->GetVideoInfo().has_video()) a.fail("the clip has no video");
    const int frames = a.Int("num_frames");
    ClipPtr colour = env.Invoke("BlankClip", {Value(clip)},
                                {{"length", Value(frames + extra)}, {"color", Value(a.Int("color"))}})
                         .as_clip();
    if (sides & kIn) clip = DissolveAll(a.call(), {colour, clip}, frames);
    if (sides & kOut) clip = DissolveAll(a.call(), {clip, colour}, frames);
    return Value(clip);
  });
}

}  // namespace

void RegisterDissolve(FunctionRegistry& r) {
  AddFunction(r, "Dissolve", kDissolveParams, [](const Args& a, Environment&) -> Value {
    std::vector<ClipPtr> clips = a.clips("clips");
    for (const ClipPtr& c : clips)
      if (!c->GetVideoInfo().has_video()) a.fail("the clips must have video");
    return Value(DissolveAll(a.call(), std::move(clips), a.Int("overlap")));
  });
  const struct {
    const char* suffix;
    int extra;
  } kForms[] = {{"", 1}, {"0", 0}, {"2", 2}};
  for (const auto& form : kForms) {
    AddFade(r, std::string("FadeIn") + form.suffix, kIn, form.extra);
    AddFade(r, std::string("FadeOut") + form.suffix, kOut, form.extra);
    AddFade(r, std::string("FadeIO") + form.suffix, kIn | kOut, form.extra);
  }
}

}  // namespace tolvana::fs
