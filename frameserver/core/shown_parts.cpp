#include "frameserver/core/shown_parts.h"

#include <algorithm>
#include <memory>

#include "frameserver/core/script_error.h"

namespace tolvana::fs {

namespace {
// What the kept parts may take: 64 MiB hold a corner of 32x32 for some
// 40 000 frames, or a whole 720p picture for 45.
constexpr std::size_t kMaxKeptBytes = std::size_t{64} << 20;
}  // namespace

void ShownParts::Shows(const PicturePart& part) {
  const std::lock_guard lock(lock_);
  if (!shown_) {
    part_ = part;
    shown_ = true;
    return;
  }
  // Parts kept so far may not hold the grown one.
  const int x = std::min(part_.x, part.x), y = std::min(part_.y, part.y);
  const int right = std::max(part_.x + part_.width, part.x + part.width);
  const int bottom = std::max(part_.y + part_.height, part.y + part.height);
  const PicturePart grown{x, y, right - x, bottom - y};
  if (grown.x != part_.x || grown.y != part_.y || grown.width != part_.width || grown.height != part_.height) {
    part_ = grown;
    kept_.clear();
    kept_bytes_ = 0;
  }
}

FramePtr ShownParts::Find(const ClipPtr& child, int n) {
  const VideoInfo& vi = child->GetVideoInfo();
  n = std::clamp(n, 0, std::max(vi.num_frames - 1, 0));
  // A source's frame is the same whenever it is made, and making it again
  // runs nothing else.
  if (child->Concurrency() != FrameConcurrency::Sequential) return nullptr;
  PicturePart part;
  FramePtr kept;
  {
    const std::lock_guard lock(lock_);
    if (!shown_) return nullptr;
    part = part_;
    if (auto it = kept_.find(n); it != kept_.end()) kept = it->second;
  }
  // The frame does not keep the child alive: frames go from the cache while
  // the graph is taken down, and the child's end drops its own frames.
  if (kept)
    return Frame::Deferred(vi, part.x, part.y, kept, [weak = std::weak_ptr<Clip>(child), n]() -> FramePtr {
      const ClipPtr source = weak.lock();
      if (!source) throw ScriptError("the clip of a frame kept in part is gone");
      return source->GetFrame(n);
    });
  FramePtr whole = child->GetFrame(n);
  FramePtr copy = Frame::Copy(*whole->SubFrame(part.x, part.y, part.width, part.height));
  const std::lock_guard lock(lock_);
  if (part.x == part_.x && part.y == part_.y && part.width == part_.width && part.height == part_.height &&
      kept_bytes_ + copy->memory_size() <= kMaxKeptBytes && kept_.emplace(n, copy).second)
    kept_bytes_ += copy->memory_size();
  return whole;
}

}  // namespace tolvana::fs
