#include "frameserver/core/limits.h"

#include <numeric>

namespace tolvana::fs {

namespace {

constexpr std::int64_t kRowAlign = 32;  // as Frame aligns its rows

std::int64_t AlignedRow(std::int64_t bytes) {
  return (std::max<std::int64_t>(bytes, 1) + kRowAlign - 1) / kRowAlign * kRowAlign;
}

std::string SizeText(std::int64_t width, std::int64_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

std::string FrameSizeProblem(std::int64_t width, std::int64_t height, PixelType type) {
  if (width <= 0 || height <= 0 || width > kMaxFrameDimension || height > kMaxFrameDimension)
    return "the picture size " + SizeText(width, height) + " is not possible (1 to " +
           std::to_string(kMaxFrameDimension) + " pixels each way)";
  const std::int64_t bytes = FrameBytes(width, height, type);
  if (bytes > kMaxFrameBytes)
    return "a " + SizeText(width, height) + " " + PixelTypeName(type) + " frame would take " +
           std::to_string(bytes >> 20) + " MiB, more than the " + std::to_string(kMaxFrameBytes >> 20) +
           " MiB a frame may have";
  return "";
}

std::string FrameCountProblem(std::int64_t frames) {
  if (frames < 0) return "the frame count " + std::to_string(frames) + " is negative";
  if (frames > kMaxFrameCount)
    return "the clip would have " + std::to_string(frames) + " frames, more than the " +
           std::to_string(kMaxFrameCount) + " a clip may have";
  return "";
}

}  // namespace

std::int64_t FrameBytes(std::int64_t width, std::int64_t height, PixelType type) {
  if (width <= 0 || height <= 0) return 0;
  VideoInfo vi;
  vi.pixel_type = type;
  std::int64_t bytes = AlignedRow(width * vi.bytes_per_pixel()) * height;
  if (vi.plane_count() == 3)
    bytes += 2 * AlignedRow(width >> vi.chroma_shift_x()) * std::max<std::int64_t>(height >> vi.chroma_shift_y(), 1);
  return bytes;
}

std::string ClipLimitProblem(const VideoInfo& vi) {
  if (vi.has_video() || vi.pixel_type != PixelType::None) {
    if (std::string p = FrameSizeProblem(vi.width, vi.height, vi.pixel_type); !p.empty()) return p;
    if (vi.fps_numerator == 0 || vi.fps_denominator == 0 || vi.fps_numerator > kMaxRateTerm ||
        vi.fps_denominator > kMaxRateTerm)
      return "the frame rate " + std::to_string(vi.fps_numerator) + "/" + std::to_string(vi.fps_denominator) +
             " is not possible";
  }
  if (std::string p = FrameCountProblem(vi.num_frames); !p.empty()) return p;
  if (vi.audio_rate < 0 || vi.audio_rate > kMaxAudioRate)
    return "the sample rate " + std::to_string(vi.audio_rate) + " is not possible (at most " +
           std::to_string(kMaxAudioRate) + ")";
  if (vi.audio_channels < 0 || vi.audio_channels > kMaxAudioChannels)
    return std::to_string(vi.audio_channels) + " audio channels are not possible (at most " +
           std::to_string(kMaxAudioChannels) + ")";
  if (vi.num_audio_samples < 0 || vi.num_audio_samples > kMaxAudioSamples)
    return "the sound would have " + std::to_string(vi.num_audio_samples) + " samples, more than the " +
           std::to_string(kMaxAudioSamples) + " a clip may have";
  return "";
}

void RequireFrameSize(const CallArgs& args, std::int64_t width, std::int64_t height, PixelType type) {
  if (std::string p = FrameSizeProblem(width, height, type); !p.empty()) args.fail(p);
}

int RequireFrameCount(const CallArgs& args, std::int64_t frames) {
  if (std::string p = FrameCountProblem(frames); !p.empty()) args.fail(p);
  return static_cast<int>(frames);
}

void SetRateOrFail(const CallArgs& args, VideoInfo& vi, std::uint64_t numerator, std::uint64_t denominator) {
  const std::uint64_t g = numerator && denominator ? std::gcd(numerator, denominator) : 1;
  if (numerator == 0 || denominator == 0 || numerator / g > kMaxRateTerm || denominator / g > kMaxRateTerm)
    args.fail("the frame rate " + std::to_string(numerator) + "/" + std::to_string(denominator) +
              " is not possible (numerator and denominator 1 to " + std::to_string(kMaxRateTerm) + ")");
  vi.set_fps(static_cast<unsigned>(numerator / g), static_cast<unsigned>(denominator / g));
}

}  // namespace tolvana::fs
