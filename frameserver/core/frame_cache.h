#pragma once
// The process-wide frame cache: recently made frames of every clip, kept
// within a memory budget and dropped least recently used first. Each clip's
// frames are held only as long as its requests show they may be asked for
// again (frame_cache.cpp), so that a clip read once from start to end does
// not fill the budget with frames no one asks for.
#include <cstddef>
#include <cstdint>

#include "frameserver/core/frame.h"

namespace tolvana::fs {

// How a frame came to be cached: made for its request, made ahead of it (a
// source decoding the frames between two requests), or made by an in-order
// clip, which is never let go before the budget needs its room: making it
// again would run the clip's per-frame script again.
enum class CacheUse { Asked, Ahead, InOrder };

class FrameCache {
 public:
  static FrameCache& Instance();

  // nullptr when not cached. Each call is a request of the clip's: the
  // cache learns from them how long the clip's frames are worth holding.
  FramePtr Find(std::uint64_t clip_id, int n);
  // Whether frame n is cached, without asking for it.
  bool Holds(std::uint64_t clip_id, int n) const;
  void Insert(std::uint64_t clip_id, int n, const FramePtr& frame, CacheUse use = CacheUse::Asked);
  void DropClip(std::uint64_t clip_id);  // when a clip goes away
  void Clear();

  // The budget in bytes (default 64 MiB: some 20 frames of 1080p); SetMemoryMax
  // changes it, to at most half the machine's memory.
  void SetBudget(std::size_t bytes);
  std::size_t budget() const;
  std::size_t used() const;

 private:
  FrameCache();
  struct Impl;
  Impl* impl_;
};

}  // namespace tolvana::fs
