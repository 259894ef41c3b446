#pragma once
// The process-wide frame cache: recently made frames of every clip, kept
// within a memory budget and dropped least recently used first.
#include <cstddef>
#include <cstdint>

#include "frameserver/core/frame.h"

namespace tolvana::fs {

class FrameCache {
 public:
  static FrameCache& Instance();

  // nullptr when not cached.
  FramePtr Find(std::uint64_t clip_id, int n);
  void Insert(std::uint64_t clip_id, int n, const FramePtr& frame);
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
