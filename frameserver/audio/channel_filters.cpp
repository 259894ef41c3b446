// Channels and sample formats: GetChannel, MergeChannels, MixAudio,
// ConvertToMono, ConvertAudioTo*, EnsureVBRMP3Sync.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frameserver/audio/audio_functions.h"
#include "frameserver/audio/sample_access.h"

namespace tolvana::fs {

namespace {

const VideoInfo& RequireAudio(const CallArgs& args, const ClipPtr& clip) {
  const VideoInfo& vi = clip->GetVideoInfo();
  if (!vi.has_audio()) args.fail("the clip has no audio");
  return vi;
}

// Some channels of the child, in the order asked for, in its sample type.
class GetChannels : public Filter {
 public:
  GetChannels(ClipPtr child, std::vector<int> channels) : Filter(std::move(child)), channels_(std::move(channels)) {
    vi_.audio_channels = int(channels_.size());
  }
  bool WantsCache() const override { return false; }

 protected:
  void FillAudio(void* buffer, std::int64_t start, std::int64_t count) override {
    const VideoInfo& in = child_->GetVideoInfo();
    const std::size_t width = std::size_t(BytesPerSample(in.sample_type));
    raw_.resize(std::size_t(count) * std::size_t(in.bytes_per_audio_sample()));
    child_->GetAudio(raw_.data(), start, count);
    auto* out = static_cast<std::uint8_t*>(buffer);
    for (std::int64_t s = 0; s < count; ++s)
      for (std::size_t c = 0; c < channels_.size(); ++c)
        std::memcpy(out + (std::size_t(s) * channels_.size() + c) * width,
                    raw_.data() + (std::size_t(s) * std::size_t(in.audio_channels) + std::size_t(channels_[c])) * width,
                    width);
  }

 private:
  std::vector<int> channels_;  // 0-based
  std::vector<std::uint8_t> raw_;
};

// The channels of several clips side by side, as float; the first clip
// gives the length.
class MergeChannels : public Clip {
 public:
  explicit MergeChannels(std::vector<ClipPtr> clips) : clips_(std::move(clips)) {
    vi_ = clips_[0]->GetVideoInfo();
    vi_.sample_type = SampleType::Float;
    vi_.audio_channels = 0;
    for (const ClipPtr& c : clips_) vi_.audio_channels += c->GetVideoInfo().audio_channels;
  }
  bool WantsCache() const override { return false; }

 protected:
  FramePtr MakeFrame(int n) override { return clips_[0]->GetFrame(n); }
  bool Parity(int n) override { return clips_[0]->GetParity(n); }
  void FillAudio(void* buffer, std::int64_t start, std::int64_t count) override {
    auto* out = static_cast<float*>(buffer);
    int offset = 0;
    for (const ClipPtr& c : clips_) {
      const int channels = c->GetVideoInfo().audio_channels;
      part_.resize(std::size_t(count) * std::size_t(channels));
      ReadFloatAudio(*c, part_.data(), start, count);
      for (std::int64_t s = 0; s < count; ++s)
        for (int ch = 0; ch < channels; ++ch)
          out[std::size_t(s) * std::size_t(vi_.audio_channels) + std::size_t(offset + ch)] =
              part_[std::size_t(s) * std::size_t(channels) + std::size_t(ch)];
      offset += channels;
    }
  }

 private:
  std::vector<ClipPtr> clips_;
  std::vector<float> part_;
};

// factor1 * clip1 + factor2 * clip2, channel by channel, as float.
class MixAudio : public FloatAudioFilter {
 public:
  MixAudio(ClipPtr a, ClipPtr b, float fa, float fb)
      : FloatAudioFilter(std::move(a)), other_(std::move(b)), fa_(fa), fb_(fb) {}

 protected:
  void FillFloat(float* out, std::int64_t start, std::int64_t count) override {
    const std::size_t values = std::size_t(count) * std::size_t(vi_.audio_channels);
    const float* a = ChildFloat(start, count);
    other_buffer_.resize(values);
    ReadFloatAudio(*other_, other_buffer_.data(), start, count);
    for (std::size_t i = 0; i < values; ++i) out[i] = fa_ * a[i] + fb_ * other_buffer_[i];
  }

 private:
  ClipPtr other_;
  float fa_, fb_;
  std::vector<float> other_buffer_;
};

// The mean of all channels, as float.
class ConvertToMono : public FloatAudioFilter {
 public:
  explicit ConvertToMono(ClipPtr child) : FloatAudioFilter(std::move(child)) { vi_.audio_channels = 1; }

 protected:
  void FillFloat(float* out, std::int64_t start, std::int64_t count) override {
    const int channels = child_->GetVideoInfo().audio_channels;
    const float* in = ChildFloat(start, count);
    for (std::int64_t s = 0; s < count; ++s) {
      float sum = 0.0f;
      for (int c = 0; c < channels; ++c) sum += in[std::size_t(s) * std::size_t(channels) + std::size_t(c)];
      out[s] = sum / float(channels);
    }
  }
};

// The same sound in another sample type.
class ConvertSampleType : public Filter {
 public:
  ConvertSampleType(ClipPtr child, SampleType type) : Filter(std::move(child)) { vi_.sample_type = type; }
  bool WantsCache() const override { return false; }

 protected:
  void FillAudio(void* buffer, std::int64_t start, std::int64_t count) override {
    const std::size_t values = std::size_t(count) * std::size_t(vi_.audio_channels);
    floats_.resize(values);
    ReadFloatAudio(*child_, floats_.data(), start, count);
    FloatToSamples(floats_.data(), values, vi_.sample_type, buffer);
  }

 private:
  std::vector<float> floats_;
};

Value ConvertTo(const CallArgs& args, SampleType type) {
  const ClipPtr& clip = args.clip(0);
  const VideoInfo& vi = RequireAudio(args, clip);
  if (vi.sample_type == type) return Value(clip);
  return Value(std::make_shared<ConvertSampleType>(clip, type));
}

Value GetChannel(const CallArgs& a, Environment&) {
  const VideoInfo& vi = RequireAudio(a, a.clip(0));
  std::vector<int> channels;
  for (const Value& v : a[1].as_array()) {
    int ch = v.as_int();
    if (ch < 1 || ch > vi.audio_channels)
      a.fail("channel " + std::to_string(ch) + " does not exist; the clip has " + std::to_string(vi.audio_channels));
    channels.push_back(ch - 1);
  }
  return Value(std::make_shared<GetChannels>(a.clip(0), channels));
}

}  // namespace

void RegisterChannelFilters(FunctionRegistry& r) {
  r.Add("GetChannel", "ci+", GetChannel);
  r.Add("GetChannels", "ci+", GetChannel);
  r.Add("MergeChannels", "c+", [](const CallArgs& a, Environment&) {
    std::vector<ClipPtr> clips;
    for (const Value& v : a[0].as_array()) clips.push_back(v.as_clip());
    const VideoInfo& first = RequireAudio(a, clips[0]);
    for (const ClipPtr& c : clips)
      if (RequireAudio(a, c).audio_rate != first.audio_rate) a.fail("the clips have different sample rates");
    if (clips.size() == 1) return Value(clips[0]);
    return Value(std::make_shared<MergeChannels>(clips));
  });
  r.Add("MixAudio", "cc[clip1_factor]f[clip2_factor]f", [](const CallArgs& a, Environment&) {
    const VideoInfo& va = RequireAudio(a, a.clip(0));
    const VideoInfo& vb = RequireAudio(a, a.clip(1));
    if (va.audio_channels != vb.audio_channels) a.fail("the clips have different channel counts");
    if (va.audio_rate != vb.audio_rate) a.fail("the clips have different sample rates");
    double fa = a.get_float(2, 0.5);
    double fb = a.get_float(3, 1.0 - fa);
    return Value(std::make_shared<MixAudio>(a.clip(0), a.clip(1), float(fa), float(fb)));
  });
  r.Add("ConvertToMono", "c", [](const CallArgs& a, Environment&) {
    const VideoInfo& vi = RequireAudio(a, a.clip(0));
    if (vi.audio_channels == 1) return Value(a.clip(0));
    return Value(std::make_shared<ConvertToMono>(a.clip(0)));
  });
  r.Add("ConvertAudioTo8bit", "c", [](const CallArgs& a, Environment&) { return ConvertTo(a, SampleType::Int8); });
  r.Add("ConvertAudioTo16bit", "c", [](const CallArgs& a, Environment&) { return ConvertTo(a, SampleType::Int16); });
  r.Add("ConvertAudioTo24bit", "c", [](const CallArgs& a, Environment&) { return ConvertTo(a, SampleType::Int24); });
  r.Add("ConvertAudioTo32bit", "c", [](const CallArgs& a, Environment&) { return ConvertTo(a, SampleType::Int32); });
  r.Add("ConvertAudioToFloat", "c", [](const CallArgs& a, Environment&) { return ConvertTo(a, SampleType::Float); });
  // One channel of a stereo clip, and two mono clips as one stereo clip.
  for (const auto& [name, channel] : {std::pair{"GetLeftChannel", 0}, std::pair{"GetRightChannel", 1}}) {
    r.Add(name, "c", [channel](const CallArgs& a, Environment&) -> Value {
      if (RequireAudio(a, a.clip(0)).audio_channels < 2) a.fail("the clip must be stereo");
      return Value(std::make_shared<GetChannels>(a.clip(0), std::vector<int>{channel}));
    });
  }
  r.Add("MonoToStereo", "cc", [](const CallArgs& a, Environment&) -> Value {
    const VideoInfo &left = RequireAudio(a, a.clip(0)), &right = RequireAudio(a, a.clip(1));
    if (left.audio_channels != 1 || right.audio_channels != 1) a.fail("both clips must be mono");
    if (left.audio_rate != right.audio_rate) a.fail("the clips have different sample rates");
    return Value(std::make_shared<MergeChannels>(std::vector<ClipPtr>{a.clip(0), a.clip(1)}));
  });
  // Our sources are sample-exact; a VBR MP3 needs no resynchronising.
  r.Add("EnsureVBRMP3Sync", "c", [](const CallArgs& a, Environment&) { return Value(a.clip(0)); });
}

}  // namespace tolvana::fs
