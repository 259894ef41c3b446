#include "frameserver/render/render_common.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "frameserver/render/render_writers.h"

namespace tolvana::fs {

void WriteOut(std::FILE* out, const void* data, std::size_t size) {
  if (size && std::fwrite(data, 1, size, out) != size)
    throw std::runtime_error(std::string("cannot write the output: ") + std::strerror(errno));
}

void ForEachAudioChunk(Clip& clip, const std::function<void(const std::uint8_t*, std::int64_t)>& use) {
  const VideoInfo& vi = clip.GetVideoInfo();
  const std::int64_t chunk = std::max(vi.audio_rate, 1);
  std::vector<std::uint8_t> buffer(std::size_t(chunk) * std::size_t(vi.bytes_per_audio_sample()));
  for (std::int64_t start = 0; start < vi.num_audio_samples; start += chunk) {
    const std::int64_t count = std::min(chunk, vi.num_audio_samples - start);
    clip.GetAudio(buffer.data(), start, count);
    use(buffer.data(), count);
  }
}

void PackFrame(const Frame& frame, std::vector<std::uint8_t>& packed) {
  packed.resize(PackedSize(frame));
  const bool bottom_up = frame.pixel_type() == PixelType::RGB24 || frame.pixel_type() == PixelType::RGB32;
  PackPlanes(frame, packed.data(), bottom_up);
}

}  // namespace tolvana::fs
