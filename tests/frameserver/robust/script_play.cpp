#include "script_play.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace tolvana::fs::test {

namespace {

void CheckFrame(const Frame& f, const VideoInfo& vi, int n) {
  if (f.width() != vi.width || f.height() != vi.height || f.pixel_type() != vi.pixel_type)
    throw std::runtime_error("frame " + std::to_string(n) + " is " + std::to_string(f.width()) + "x" +
                             std::to_string(f.height()) + " " + PixelTypeName(f.pixel_type()) + ", the clip says " +
                             std::to_string(vi.width) + "x" + std::to_string(vi.height) + " " +
                             PixelTypeName(vi.pixel_type));
  // Every visible byte is read, as an encoder reads it.
  unsigned sum = 0;
  for (int p = 0; p < f.plane_count(); ++p)
    for (int y = 0; y < f.plane_height(p); ++y) {
      const std::uint8_t* row = f.read_ptr(p) + static_cast<std::ptrdiff_t>(y) * f.pitch(p);
      for (int x = 0; x < f.row_size(p); ++x) sum += row[x];
    }
  volatile unsigned keep = sum;
  (void)keep;
}

}  // namespace

void OpenAndPlayBriefly(Environment& env, const std::string& path) {
  ClipPtr clip = env.EvaluateClipFile(path);
  const VideoInfo& vi = clip->GetVideoInfo();
  if (vi.has_video()) {
    const int last = std::max(vi.num_frames - 1, 0);
    for (int n : {0, 1, last / 2, last - 1, last}) CheckFrame(*clip->GetFrame(n), vi, n);
  }
  // Sound only of clips whose sound lasts up to ten minutes: a filter that
  // measures the whole sound first (Normalize) takes time in proportion to it.
  if (vi.has_audio() && vi.num_audio_samples <= std::int64_t{600} * vi.audio_rate) {
    constexpr std::int64_t kCount = 2048;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(kCount) *
                                     static_cast<std::size_t>(vi.bytes_per_audio_sample()));
    for (std::int64_t start : {std::int64_t{0}, vi.num_audio_samples / 2, vi.num_audio_samples - kCount / 2})
      clip->GetAudio(buffer.data(), start, kCount);
  }
}

}  // namespace tolvana::fs::test
