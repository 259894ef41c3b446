#include "frameserver/core/frame_pool.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace tolvana::fs {

namespace {

struct Idle {
  std::size_t bytes;
  std::uint8_t* data;
};

class FramePool {
 public:
  std::uint8_t* Take(std::size_t bytes) {
    {
      std::lock_guard lock(mutex_);
      // The most recently returned buffer of the size is the warmest in the caches.
      for (auto it = idle_.rbegin(); it != idle_.rend(); ++it) {
        if (it->bytes != bytes) continue;
        std::uint8_t* data = it->data;
        idle_.erase(std::next(it).base());
        idle_bytes_ -= bytes;
        return data;
      }
    }
    void* mem = std::aligned_alloc(kFrameBufferAlignment, bytes);
    if (!mem) throw std::bad_alloc();
    return static_cast<std::uint8_t*>(mem);
  }

  void Return(std::uint8_t* data, std::size_t bytes) {
    std::vector<std::uint8_t*> freed;
    {
      std::lock_guard lock(mutex_);
      idle_.push_back({bytes, data});
      idle_bytes_ += bytes;
      std::size_t oldest = 0;
      while (idle_.size() - oldest > kMaxIdleFrameBuffers || idle_bytes_ > kMaxIdleFrameBytes) {
        idle_bytes_ -= idle_[oldest].bytes;
        freed.push_back(idle_[oldest++].data);
      }
      idle_.erase(idle_.begin(), idle_.begin() + static_cast<std::ptrdiff_t>(oldest));
    }
    for (std::uint8_t* p : freed) std::free(p);
  }

 private:
  std::mutex mutex_;
  std::vector<Idle> idle_;  // oldest first
  std::size_t idle_bytes_ = 0;
};

// Never destroyed: frames may be let go by static holders after main returns.
FramePool& Pool() {
  static FramePool* pool = new FramePool;
  return *pool;
}

}  // namespace

std::shared_ptr<std::uint8_t> AllocateFrameBuffer(std::size_t bytes) {
  bytes = (bytes + kFrameBufferAlignment - 1) / kFrameBufferAlignment * kFrameBufferAlignment;
  return std::shared_ptr<std::uint8_t>(Pool().Take(bytes), [bytes](std::uint8_t* p) { Pool().Return(p, bytes); });
}

}  // namespace tolvana::fs
