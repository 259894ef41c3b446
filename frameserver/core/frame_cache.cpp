#include "frameserver/core/frame_cache.h"

#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <list>
#include <mutex>
#include <unordered_map>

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
};
// The frames of one piece of memory: filters that pass their child's frame
// on (or a part of it, as Crop does) cache the same memory under their own
// keys, and it counts once against the budget.
struct Memory {
  int entries;
  std::size_t bytes;
};
}  // namespace

struct FrameCache::Impl {
  mutable std::mutex mutex;
  std::list<Entry> lru;  // front: most recently used
  std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index;
  std::unordered_map<std::uint64_t, int> per_clip;  // entries held for each clip
  std::unordered_map<const void*, Memory> memory;   // by Frame::memory_id
  std::size_t budget = 64u << 20;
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
    auto count = per_clip.find(it->key.clip);
    if (count != per_clip.end() && --count->second == 0) per_clip.erase(count);
    return lru.erase(it);
  }
};

FrameCache::FrameCache() : impl_(new Impl) {}

FrameCache& FrameCache::Instance() {
  static FrameCache* cache = new FrameCache;  // lives to the end of the process
  return *cache;
}

FramePtr FrameCache::Find(std::uint64_t clip_id, int n) {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->index.find(Key{clip_id, n});
  if (it == impl_->index.end()) return nullptr;
  impl_->lru.splice(impl_->lru.begin(), impl_->lru, it->second);
  return it->second->frame;
}

void FrameCache::Insert(std::uint64_t clip_id, int n, const FramePtr& frame) {
  std::lock_guard lock(impl_->mutex);
  const Key key{clip_id, n};
  if (impl_->index.count(key)) return;
  if (frame->memory_size() > impl_->budget / 4) return;  // never let one frame push out most of the cache
  impl_->lru.push_front(Entry{key, frame});
  impl_->index[key] = impl_->lru.begin();
  ++impl_->per_clip[clip_id];
  impl_->Hold(*frame);
  impl_->Evict();
}

void FrameCache::DropClip(std::uint64_t clip_id) {
  std::lock_guard lock(impl_->mutex);
  if (!impl_->per_clip.count(clip_id)) return;  // the usual case: nothing cached
  for (auto it = impl_->lru.begin(); it != impl_->lru.end();)
    it = it->key.clip == clip_id ? impl_->Erase(it) : std::next(it);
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
