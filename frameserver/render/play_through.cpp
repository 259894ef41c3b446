#include "frameserver/render/render_common.h"
#include "frameserver/render/render_writers.h"

namespace tolvana::fs {

void PlayThrough(Clip& clip) {
  const VideoInfo& vi = clip.GetVideoInfo();
  if (vi.has_video()) {
    for (int n = 0; n < vi.num_frames; ++n) clip.GetFrame(n);
  } else {
    ForEachAudioChunk(clip, [](const std::uint8_t*, std::int64_t) {});
  }
}

}  // namespace tolvana::fs
