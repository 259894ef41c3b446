#include "frameserver/core/frame_cache.h"

#include <unistd.h>

#include <algorithm>
#include <deque>
#include <iterator>
#include <list>
#include <mutex>
#include <unordered_map>

#include "frameserver/core/ahead_ticket.h"

namespace tolvana::fs {

namespace {
struct Key {
  std::uint64_t clip;
  int n;
  bool operator==(const Key& o) const { return clip == o.clip && n == o.n; }
};
struct KeyHash {
  std::size_t operator()(const Key& k) const { return std::hash<std::uint64_t>()(k.clip * 1000003u + k.n); }
};
struct Entry {
  Key key;
  FramePtr frame;
  CacheUse use;
  std::uint64_t last_asked;      // by its clip's count of requests
  std::list<int>::iterator age;  // its place in its clip's own order
};
// The frames of one piece of memory: filters that pass their child's frame
// on (or a part of it, as Crop does) cache the same memory under their own
// keys, and it counts once against the budget.
struct Memory {
  int entries;
  std::size_t bytes;
};

// How a clip's frames are asked for. A frame asked for again is asked for
// `reach` requests of its clip after its last one at most (the farthest
// seen); a frame that has gone longer unasked is not held for the clip's
// sake. A reader that reads a clip once from start to end never asks a
// frame again, and of it only the last few frames are held; a filter that
// reads n - 1, n and n + 1 shows its reach within a few frames, and a
// script that reads a clip twice over shows its own once the second
// reading starts: frames let go are remembered by number (ghosts) for as
// many frames of the clip as the budget could have held, and a request
// for one of them tells how far back it was asked.
struct ClipUse {
  int entries = 0;
  std::uint64_t requests = 0;
  std::uint64_t reach = 0;
  std::list<int> order;                           // its entries' frames, most recently asked first
  std::unordered_map<int, std::uint64_t> ghosts;  // frame -> when last asked
  std::deque<int> ghost_order;                    // oldest first
  std::size_t frame_bytes = 0;                    // of its last frame

  // Frames are held while they are younger than twice the reach and a
  // margin, so that a filter looking two frames either way is served from
  // the first frame on; frames made ahead of their request a little longer.
  static constexpr std::uint64_t kMargin = 8;
  std::uint64_t Hold() const { return 2 * reach + kMargin; }

  void Asked(std::uint64_t last) { reach = std::max(reach, requests - last); }
};

// The frames of a clip made ahead of their first request wait as far past
// the hold as the readers read ahead.
std::uint64_t AheadAllowance() { return static_cast<std::uint64_t>(ahead::FramesOutOfOrder()); }
}  // namespace

struct FrameCache::Impl {
  mutable std::mutex mutex;
  std::list<Entry> lru;  // front: most recently used
  std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index;
  std::unordered_map<std::uint64_t, ClipUse> per_clip;  // of each clip that has had frames here
  std::unordered_map<const void*, Memory> memory;       // by Frame::memory_id
  std::size_t budget = 64u << 20;
  static constexpr std::size_t kFloorShare = 16;
  std::size_t used = 0;

  void Evict() {
    while (used > budget && !lru.empty()) Erase(std::prev(lru.end()));
  }

  void Hold(const Frame& frame) {
    Memory& m = memory.try_emplace(frame.memory_id(), Memory{0, frame.memory_size()}).first->second;
    if (m.entries++ == 0) used += m.bytes;
  }

  void Release(const Frame& frame) {
    auto m = memory.find(frame.memory_id());
    if (m == memory.end() || --m->second.entries > 0) return;
    used -= m->second.bytes;
    memory.erase(m);
  }

  std::list<Entry>::iterator Erase(std::list<Entry>::iterator it) {
    Release(*it->frame);
    index.erase(it->key);
    auto clip = per_clip.find(it->key.clip);
    if (clip != per_clip.end()) {
      clip->second.order.erase(it->age);
      --clip->second.entries;
    }
    return lru.erase(it);
  }

  // Lets go of the clip's frames that have gone unasked longer than its
  // hold, remembering their numbers; a clip of small frames keeps what fits
  // in a share of the budget whatever its requests show, as the cache
  // always held it. Frames of in-order clips stay: making
  // one again would run its per-frame script again.
  void Trim(std::uint64_t clip_id, ClipUse& clip) {
    const std::uint64_t hold = clip.Hold(), ahead_hold = hold + AheadAllowance();
    const std::size_t max_ghosts = std::max<std::size_t>(1, budget / std::max<std::size_t>(clip.frame_bytes, 1));
    for (auto at = clip.order.end(); at != clip.order.begin();) {
      if (static_cast<std::size_t>(clip.entries) * clip.frame_bytes <= budget / kFloorShare) break;
      --at;
      auto entry = index.find(Key{clip_id, *at});
      if (entry == index.end()) continue;
      const Entry& e = *entry->second;
      const std::uint64_t age = clip.requests - e.last_asked;
      if (age <= hold) break;
      if (e.use == CacheUse::InOrder || (e.use == CacheUse::Ahead && age <= ahead_hold)) continue;
      const int n = e.key.n;
      const std::uint64_t last = e.last_asked;
      at = std::next(at);
      Erase(entry->second);
      if (clip.ghosts.insert_or_assign(n, last).second) clip.ghost_order.push_back(n);
      while (clip.ghost_order.size() > max_ghosts) {
        clip.ghosts.erase(clip.ghost_order.front());
        clip.ghost_order.pop_front();
      }
    }
  }
};

FrameCache::FrameCache() : impl_(new Impl) {}

FrameCache& FrameCache::Instance() {
  static FrameCache* cache = new FrameCache;  // lives to the end of the process
  return *cache;
}

FramePtr FrameCache::Find(std::uint64_t clip_id, int n) {
  std::lock_guard lock(impl_->mutex);
  auto clip = impl_->per_clip.find(clip_id);
  if (clip == impl_->per_clip.end()) return nullptr;
  ClipUse& use = clip->second;
  ++use.requests;
  auto it = impl_->index.find(Key{clip_id, n});
  if (it == impl_->index.end()) {
    if (auto ghost = use.ghosts.find(n); ghost != use.ghosts.end()) {
      use.Asked(ghost->second);
      ghost->second = use.requests;
    }
    return nullptr;
  }
  Entry& e = *it->second;
  // A frame made ahead is asked for the first time now.
  if (e.use == CacheUse::Ahead)
    e.use = CacheUse::Asked;
  else
    use.Asked(e.last_asked);
  e.last_asked = use.requests;
  use.order.splice(use.order.begin(), use.order, e.age);
  impl_->lru.splice(impl_->lru.begin(), impl_->lru, it->second);
  return e.frame;
}

bool FrameCache::Holds(std::uint64_t clip_id, int n) const {
  std::lock_guard lock(impl_->mutex);
  return impl_->index.count(Key{clip_id, n}) > 0;
}

void FrameCache::Insert(std::uint64_t clip_id, int n, const FramePtr& frame, CacheUse use) {
  std::lock_guard lock(impl_->mutex);
  const Key key{clip_id, n};
  if (impl_->index.count(key)) return;
  if (frame->memory_size() > impl_->budget / 4) return;  // never let one frame push out most of the cache
  ClipUse& clip = impl_->per_clip[clip_id];
  clip.order.push_front(n);
  clip.frame_bytes = frame->memory_size();
  if (auto ghost = clip.ghosts.find(n); ghost != clip.ghosts.end()) clip.ghosts.erase(ghost);
  impl_->lru.push_front(Entry{key, frame, use, clip.requests, clip.order.begin()});
  impl_->index[key] = impl_->lru.begin();
  ++clip.entries;
  impl_->Hold(*frame);
  impl_->Trim(clip_id, clip);
  impl_->Evict();
}

void FrameCache::DropClip(std::uint64_t clip_id) {
  std::lock_guard lock(impl_->mutex);
  auto clip = impl_->per_clip.find(clip_id);
  if (clip == impl_->per_clip.end()) return;  // the usual case: nothing cached
  if (clip->second.entries > 0)
    for (auto it = impl_->lru.begin(); it != impl_->lru.end();)
      it = it->key.clip == clip_id ? impl_->Erase(it) : std::next(it);
  impl_->per_clip.erase(clip_id);
}

void FrameCache::Clear() {
  std::lock_guard lock(impl_->mutex);
  impl_->lru.clear();
  impl_->index.clear();
  impl_->per_clip.clear();
  impl_->memory.clear();
  impl_->used = 0;
}

void FrameCache::SetBudget(std::size_t bytes) {
  // At most half the machine's memory, whatever a script asks for.
  const long pages = sysconf(_SC_PHYS_PAGES), page_size = sysconf(_SC_PAGE_SIZE);
  if (pages > 0 && page_size > 0)
    bytes = std::min(bytes, static_cast<std::size_t>(pages) / 2 * static_cast<std::size_t>(page_size));
  std::lock_guard lock(impl_->mutex);
  impl_->budget = bytes;
  impl_->Evict();
}

std::size_t FrameCache::budget() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->budget;
}

std::size_t FrameCache::used() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->used;
}

}  // namespace tolvana::fs
