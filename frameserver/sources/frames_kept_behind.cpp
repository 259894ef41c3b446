#include "frameserver/sources/frames_kept_behind.h"

#include <unistd.h>

#include <algorithm>

namespace tolvana::fs {

namespace {

// An eighth of the machine's memory, at most 2 GiB: half a clip of 1000
// frames of 720p (the longest the interlace analysis reads whole) fits in
// 700 MiB, of 1080p in 1.5 GiB.
std::size_t MemoryShare() {
  constexpr std::size_t kMost = std::size_t{2} << 30, kLeast = std::size_t{256} << 20;
  const long pages = sysconf(_SC_PHYS_PAGES), page_size = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || page_size <= 0) return kLeast;
  return std::clamp(static_cast<std::size_t>(pages) / 8 * static_cast<std::size_t>(page_size), kLeast, kMost);
}

}  // namespace

FramesKeptBehind::FramesKeptBehind(std::size_t max_bytes) : max_bytes_(max_bytes > 0 ? max_bytes : MemoryShare()) {}

bool FramesKeptBehind::Keep(int n, const FramePtr& frame) {
  if (!frame || bytes_ + frame->memory_size() > max_bytes_ || !frames_.emplace(n, frame).second) return false;
  bytes_ += frame->memory_size();
  return true;
}

FramePtr FramesKeptBehind::Find(int n) const {
  const auto it = frames_.find(n);
  return it == frames_.end() ? nullptr : it->second;
}

void FramesKeptBehind::DropBefore(int n) {
  for (auto it = frames_.begin(); it != frames_.end() && it->first < n; it = frames_.erase(it))
    bytes_ -= it->second->memory_size();
}

}  // namespace tolvana::fs
