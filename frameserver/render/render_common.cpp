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
  std::size_t size = 0;
  for (int p = 0; p < frame.plane_count(); ++p) size += std::size_t(frame.row_size(p)) * frame.plane_height(p);
  packed.resize(size);
  std::uint8_t* at = packed.data();
  const bool bottom_up = frame.pixel_type() == PixelType::RGB24 || frame.pixel_type() == PixelType::RGB32;
  for (int p = 0; p < frame.plane_count(); ++p) {
    const std::uint8_t* first = frame.read_ptr(p);
    int pitch = frame.pitch(p);
    if (bottom_up) {
      first += std::ptrdiff_t(frame.plane_height(p) - 1) * pitch;
      pitch = -pitch;
    }
    CopyPlane(at, frame.row_size(p), first, pitch, frame.row_size(p), frame.plane_height(p));
    at += std::size_t(frame.row_size(p)) * frame.plane_height(p);
  }
}

}  // namespace tolvana::fs
