#include "frameserver/core/clip.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "frameserver/core/frame_cache.h"
#include "frameserver/core/limits.h"
#include "frameserver/core/script_error.h"

namespace tolvana::fs {

namespace {
std::atomic<std::uint64_t> next_clip_id{1};

// Frame requests made while making a frame, on this thread. A graph is at
// most kMaxClipDepth deep; deeper nesting comes of a clip whose per-frame
// script asks for its own frames (ScriptClip(c, "c")), which would not end.
thread_local int frame_nesting = 0;
constexpr int kMaxFrameNesting = 2 * kMaxClipDepth;

struct FrameNesting {
  FrameNesting() {
    if (++frame_nesting > kMaxFrameNesting) {
      --frame_nesting;
      throw ScriptError("frame requests nest more than " + std::to_string(kMaxFrameNesting) +
                        " deep: does a clip's per-frame script ask for that clip's own frames?");
    }
  }
  ~FrameNesting() { --frame_nesting; }
};
}  // namespace

Clip::Clip() : id_(next_clip_id++) {}

Clip::~Clip() { FrameCache::Instance().DropClip(id_); }

FramePtr Clip::GetFrame(int n) {
  if (!vi_.has_video()) throw ScriptError("the clip has no video");
  const FrameNesting nesting;
  n = std::clamp(n, 0, std::max(vi_.num_frames - 1, 0));
  const bool cached = WantsCache();
  if (cached) {
    if (FramePtr hit = FrameCache::Instance().Find(id_, n)) return hit;
  }
  FramePtr frame = MakeFrame(n);
  if (!frame) throw ScriptError("frame " + std::to_string(n) + " could not be made");
  if (cached) FrameCache::Instance().Insert(id_, n, frame);
  return frame;
}

void Clip::GetAudio(void* buffer, std::int64_t start, std::int64_t count) {
  if (count <= 0 || !vi_.has_audio()) return;
  const int bps = vi_.bytes_per_audio_sample();
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::int64_t end = start + count;
  // Silence outside the clip's samples.
  if (start < 0) {
    const std::int64_t lead = std::min(count, -start);
    std::memset(out, 0, static_cast<std::size_t>(lead * bps));
    out += lead * bps;
    start += lead;
  }
  const std::int64_t inside_end = std::min(end, vi_.num_audio_samples);
  if (inside_end > start) {
    FillAudio(out, start, inside_end - start);
    out += (inside_end - start) * bps;
    start = inside_end;
  }
  if (end > start) std::memset(out, 0, static_cast<std::size_t>((end - start) * bps));
}

bool Clip::GetParity(int n) { return Parity(n); }

void Clip::FillAudio(void* buffer, std::int64_t, std::int64_t count) {
  std::memset(buffer, 0, static_cast<std::size_t>(count * vi_.bytes_per_audio_sample()));
}

bool Clip::Parity(int n) {
  if (vi_.field_based) return ((n & 1) == 0) == vi_.is_tff();
  return vi_.is_tff();
}

Filter::Filter(ClipPtr child) : child_(std::move(child)) { vi_ = child_->GetVideoInfo(); }

}  // namespace tolvana::fs
