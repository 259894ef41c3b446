#include "frameserver/core/clip.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <string>

#include "frameserver/core/ahead_ticket.h"
#include "frameserver/core/clip_gate.h"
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

// Locks of Serial, Sequential and InOrder clips this thread holds. A frame
// made ahead makes nothing in advance while it holds one, so that it never
// keeps a clip from the reader's frame longer than it must.
thread_local int locks_held = 0;

struct GateLock {
  explicit GateLock(ClipGate& gate) : lock(gate.lock) { ++locks_held; }
  ~GateLock() { --locks_held; }
  std::lock_guard<std::recursive_mutex> lock;
};

// In-order clips pass parity and audio on as Filter does: only their frames
// wait for the reader.
bool LocksParityAndAudio(FrameConcurrency kind) {
  return kind == FrameConcurrency::Serial || kind == FrameConcurrency::Sequential;
}

// Whether the MakeFrame running innermost on this thread is an in-order
// clip's: the frames it asks for are noted for the frames after it.
thread_local bool making_in_order = false;

struct Making {
  explicit Making(bool in_order) : saved(making_in_order) { making_in_order = in_order; }
  ~Making() { making_in_order = saved; }
  bool saved;
};

// What the in-order clips asked for while the outermost in-order clip on
// this thread made frame `frame`; kept on that clip once it has made it.
constexpr std::size_t kMaxNotedUses = 32;

struct UseNotes {
  int frame;
  std::vector<FrameUse> uses;

  void Note(Clip& clip, int n) {
    const int offset = n - frame;
    for (const FrameUse& u : uses)
      if (u.key == &clip && u.offset == offset) return;
    if (uses.size() < kMaxNotedUses) uses.push_back(FrameUse{clip.weak_from_this(), &clip, offset});
  }
};

thread_local UseNotes* use_notes = nullptr;

// The outermost in-order clip on this thread notes what it and the in-order
// clips below it ask of other clips while they make its frame.
struct NotingUses {
  explicit NotingUses(int frame) : notes{frame, {}}, outermost(!use_notes) {
    if (outermost) use_notes = &notes;
  }
  ~NotingUses() {
    if (outermost) use_notes = nullptr;
  }
  UseNotes notes;
  const bool outermost;
};

// Frame n of an in-order clip, to be made ahead of its reader: what the
// clip's last frame asked for, at the same distances, is made now (into
// the ticket, which keeps it for when the reader asks).
void MakeUsesAhead(ClipGate& gate, int n) {
  ahead::Ticket* ticket = ahead::CurrentTicket();
  if (!ticket || locks_held > 0) return;
  std::vector<FrameUse> uses;
  {
    std::lock_guard lock(gate.uses_lock);
    uses = gate.uses;
  }
  ticket->made_uses_ahead = !uses.empty();
  for (const FrameUse& use : uses) {
    ClipPtr clip = use.clip.lock();
    if (!clip || !clip->GetVideoInfo().has_video()) continue;
    const int m = std::clamp(n + use.offset, 0, std::max(clip->GetVideoInfo().num_frames - 1, 0));
    try {
      ticket->held.push_back(ahead::HeldFrame{use.clip, clip->id(), m, clip->GetFrame(m)});
    } catch (...) {
      // Made in advance only: the frame's own request meets the error, if any.
    }
  }
}

}  // namespace

Clip::Clip() : id_(next_clip_id++), gate_(std::make_unique<ClipGate>()) {}

Clip::~Clip() { FrameCache::Instance().DropClip(id_); }

FramePtr Clip::GetFrame(int n) {
  if (!vi_.has_video()) throw ScriptError("the clip has no video");
  const FrameNesting nesting;
  n = std::clamp(n, 0, std::max(vi_.num_frames - 1, 0));
  const FrameConcurrency kind = Concurrency();
  if (use_notes && making_in_order && kind != FrameConcurrency::InOrder) use_notes->Note(*this, n);
  const bool cached = WantsCache();
  if (cached) {
    if (FramePtr hit = FrameCache::Instance().Find(id_, n)) return hit;
  }
  FramePtr frame;
  switch (kind) {
    case FrameConcurrency::Parallel:
      frame = MakeCounted(n);
      break;
    case FrameConcurrency::Serial:
    case FrameConcurrency::Sequential:
      frame = MakeSerial(n, kind == FrameConcurrency::Sequential);
      break;
    case FrameConcurrency::InOrder:
      frame = MakeInOrder(n);
      break;
  }
  if (!frame) throw ScriptError("frame " + std::to_string(n) + " could not be made");
  if (cached)
    FrameCache::Instance().Insert(id_, n, frame,
                                  kind == FrameConcurrency::InOrder ? CacheUse::InOrder : CacheUse::Asked);
  return frame;
}

FramePtr Clip::MakeCounted(int n) {
  const Making making(false);
  return MakeFrame(n);
}

FramePtr Clip::MakeSerial(int n, bool sequential) {
  const GateLock lock(*gate_);
  // Another thread may have made it while this one waited.
  if (WantsCache()) {
    if (FramePtr hit = FrameCache::Instance().Find(id_, n)) return hit;
  }
  return sequential ? MakeInSequence(n) : MakeCounted(n);
}

FramePtr Clip::MakeInSequence(int n) {
  // While frames are read ahead, the threads ask for frames around those
  // being read out of order: the frames are made in order instead, and
  // the last ones kept here, where the cache's turnover cannot reach them,
  // so that a frame a little behind the last one never makes a seek back.
  const int keep = ahead::FramesOutOfOrder();
  // Each run of requests is made in its own order: a frame past the last
  // of another run (the runs of a script that reads at two places come near
  // each other) would make the frames of that run again.
  // As many frames are kept for each run still going on.
  const std::size_t kept = static_cast<std::size_t>(keep) * std::max<std::size_t>(1, gate_->LiveRuns(keep));
  const std::map<int, FramePtr>& recent = gate_->recent;
  if (ahead::FramesAhead() == 0) {
    gate_->Forget();
  } else if (auto it = recent.find(n); it != recent.end()) {
    return it->second;
  } else if (const ClipGate::Run* run = gate_->RunBefore(n, keep); run && n > run->last + 1) {
    for (int m = run->last + 1, end = n; m < end; ++m) {
      try {
        gate_->Remember(m, MakeCounted(m), kept);
      } catch (const ScriptError&) {
        break;  // the frame's own request meets the error
      }
    }
  }
  FramePtr frame = MakeCounted(n);
  if (ahead::FramesAhead() > 0) {
    gate_->Made(n, keep);
    gate_->Remember(n, frame, kept);
  }
  return frame;
}

FramePtr Clip::MakeInOrder(int n) {
  if (!ahead::MayMakeInOrder()) {
    MakeUsesAhead(*gate_, n);
    throw ahead::NotYetAsked{};
  }
  const GateLock lock(*gate_);
  if (WantsCache()) {
    if (FramePtr hit = FrameCache::Instance().Find(id_, n)) return hit;
  }
  if (ahead::Ticket* ticket = ahead::CurrentTicket()) ticket->made_in_order = true;
  const NotingUses noting(n);
  FramePtr frame;
  {
    const Making making(true);
    frame = MakeFrame(n);
  }
  if (noting.outermost) {
    std::lock_guard uses_lock(gate_->uses_lock);
    gate_->uses = noting.notes.uses;
  }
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
    std::optional<GateLock> lock;
    if (LocksParityAndAudio(Concurrency())) lock.emplace(*gate_);
    FillAudio(out, start, inside_end - start);
    out += (inside_end - start) * bps;
    start = inside_end;
  }
  if (end > start) std::memset(out, 0, static_cast<std::size_t>((end - start) * bps));
}

bool Clip::GetParity(int n) {
  std::optional<GateLock> lock;
  if (LocksParityAndAudio(Concurrency())) lock.emplace(*gate_);
  return Parity(n);
}

void Clip::FillAudio(void* buffer, std::int64_t, std::int64_t count) {
  std::memset(buffer, 0, static_cast<std::size_t>(count * vi_.bytes_per_audio_sample()));
}

bool Clip::Parity(int n) {
  if (vi_.field_based) return ((n & 1) == 0) == vi_.is_tff();
  return vi_.is_tff();
}

Filter::Filter(ClipPtr child) : child_(std::move(child)) { vi_ = child_->GetVideoInfo(); }

}  // namespace tolvana::fs
