#include "frameserver/audio/sample_access.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tolvana::fs {

void SamplesToFloat(const void* in, SampleType type, std::size_t values, float* out) {
  const auto* bytes = static_cast<const std::uint8_t*>(in);
  switch (type) {
    case SampleType::Int8:
      for (std::size_t i = 0; i < values; ++i) out[i] = (float(bytes[i]) - 128.0f) / 128.0f;
      break;
    case SampleType::Int16:
      for (std::size_t i = 0; i < values; ++i) {
        std::int16_t v;
        std::memcpy(&v, bytes + 2 * i, 2);
        out[i] = float(v) / 32768.0f;
      }
      break;
    case SampleType::Int24:
      for (std::size_t i = 0; i < values; ++i) {
        const std::uint8_t* p = bytes + 3 * i;
        std::int32_t v =
            std::int32_t(std::uint32_t(p[0]) << 8 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 24) >> 8;
        out[i] = float(v) / 8388608.0f;
      }
      break;
    case SampleType::Int32:
      for (std::size_t i = 0; i < values; ++i) {
        std::int32_t v;
        std::memcpy(&v, bytes + 4 * i, 4);
        out[i] = float(double(v) / 2147483648.0);
      }
      break;
    case SampleType::Float:
      std::memcpy(out, in, values * sizeof(float));
      break;
    case SampleType::None:
      std::fill(out, out + values, 0.0f);
      break;
  }
}

void FloatToSamples(const float* in, std::size_t values, SampleType type, void* out) {
  auto* bytes = static_cast<std::uint8_t*>(out);
  auto scaled = [](float v, double scale, double low, double high) {
    double s = std::nearbyint(double(v) * scale);
    return std::clamp(s, low, high);
  };
  switch (type) {
    case SampleType::Int8:
      for (std::size_t i = 0; i < values; ++i) bytes[i] = std::uint8_t(scaled(in[i], 128.0, -128.0, 127.0) + 128.0);
      break;
    case SampleType::Int16:
      for (std::size_t i = 0; i < values; ++i) {
        auto v = std::int16_t(scaled(in[i], 32768.0, -32768.0, 32767.0));
        std::memcpy(bytes + 2 * i, &v, 2);
      }
      break;
    case SampleType::Int24:
      for (std::size_t i = 0; i < values; ++i) {
        auto v = std::int32_t(scaled(in[i], 8388608.0, -8388608.0, 8388607.0));
        bytes[3 * i] = std::uint8_t(v);
        bytes[3 * i + 1] = std::uint8_t(v >> 8);
        bytes[3 * i + 2] = std::uint8_t(v >> 16);
      }
      break;
    case SampleType::Int32:
      for (std::size_t i = 0; i < values; ++i) {
        auto v = std::int32_t(scaled(in[i], 2147483648.0, -2147483648.0, 2147483647.0));
        std::memcpy(bytes + 4 * i, &v, 4);
      }
      break;
    case SampleType::Float:
      std::memcpy(out, in, values * sizeof(float));
      break;
    case SampleType::None:
      break;
  }
}

void ReadFloatAudio(Clip& clip, float* out, std::int64_t start, std::int64_t count) {
  const VideoInfo& vi = clip.GetVideoInfo();
  const std::size_t values = std::size_t(count) * std::size_t(vi.audio_channels);
  if (vi.sample_type == SampleType::Float) {
    clip.GetAudio(out, start, count);
    return;
  }
  std::vector<std::uint8_t> raw(std::size_t(count) * std::size_t(vi.bytes_per_audio_sample()));
  clip.GetAudio(raw.data(), start, count);
  SamplesToFloat(raw.data(), vi.sample_type, values, out);
}

FloatAudioFilter::FloatAudioFilter(ClipPtr child) : Filter(std::move(child)) { vi_.sample_type = SampleType::Float; }

void FloatAudioFilter::FillAudio(void* buffer, std::int64_t start, std::int64_t count) {
  FillFloat(static_cast<float*>(buffer), start, count);
}

const float* FloatAudioFilter::ChildFloat(std::int64_t start, std::int64_t count) {
  child_buffer_.resize(std::size_t(count) * std::size_t(child_->GetVideoInfo().audio_channels));
  ReadFloatAudio(*child_, child_buffer_.data(), start, count);
  return child_buffer_.data();
}

}  // namespace tolvana::fs
