// WAV: RIFF header with the format chunk, then the interleaved samples.
// More than two channels or more than 16 bits use the extensible format.
#include <cstring>
#include <stdexcept>

#include "frameserver/render/render_common.h"
#include "frameserver/render/render_writers.h"

namespace tolvana::fs {

namespace {

void Put16(std::uint8_t*& p, unsigned v) {
  *p++ = std::uint8_t(v);
  *p++ = std::uint8_t(v >> 8);
}
void Put32(std::uint8_t*& p, std::uint32_t v) {
  Put16(p, v & 0xffff);
  Put16(p, v >> 16);
}
void PutTag(std::uint8_t*& p, const char* tag) {
  std::memcpy(p, tag, 4);
  p += 4;
}

}  // namespace

void WriteWav(Clip& clip, std::FILE* out) {
  const VideoInfo& vi = clip.GetVideoInfo();
  if (!vi.has_audio()) throw std::runtime_error("the script's clip has no audio");
  const bool is_float = vi.sample_type == SampleType::Float;
  const unsigned bits = unsigned(BytesPerSample(vi.sample_type)) * 8;
  const unsigned block = unsigned(vi.bytes_per_audio_sample());
  const bool extensible = vi.audio_channels > 2 || bits > 16;
  // Beyond 4 GiB the sizes stay at their largest value, as readers of long streams expect.
  const std::uint64_t data = std::uint64_t(vi.num_audio_samples) * block;
  const std::uint32_t fmt_size = extensible ? 40 : 16;
  const std::uint64_t riff = 4 + (8 + fmt_size) + 8 + data;
  auto clamp32 = [](std::uint64_t v) { return std::uint32_t(std::min<std::uint64_t>(v, 0xffffffffu)); };

  std::uint8_t header[68];
  std::uint8_t* p = header;
  PutTag(p, "RIFF");
  Put32(p, clamp32(riff));
  PutTag(p, "WAVE");
  PutTag(p, "fmt ");
  Put32(p, fmt_size);
  Put16(p, extensible ? 0xfffe : is_float ? 3 : 1);
  Put16(p, unsigned(vi.audio_channels));
  Put32(p, std::uint32_t(vi.audio_rate));
  Put32(p, std::uint32_t(vi.audio_rate) * block);
  Put16(p, block);
  Put16(p, bits);
  if (extensible) {
    Put16(p, 22);
    Put16(p, bits);
    Put32(p, 0);  // no speaker positions claimed
    // The sub-format GUID: PCM or IEEE float.
    static const std::uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                               0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};
    Put16(p, is_float ? 3 : 1);
    std::memcpy(p, kGuidTail, sizeof kGuidTail);
    p += sizeof kGuidTail;
  }
  PutTag(p, "data");
  Put32(p, clamp32(data));
  WriteOut(out, header, std::size_t(p - header));
  ForEachAudioChunk(clip, [&](const std::uint8_t* samples, std::int64_t count) {
    WriteOut(out, samples, std::size_t(count) * block);
  });
}

}  // namespace tolvana::fs
