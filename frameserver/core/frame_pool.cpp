#include "frameserver/core/frame_pool.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace tolvana::fs {

namespace {

struct Idle {
  std::size_t bytes;
  std::uint8_t* data;
};

std::size_t RoundedUp(std::size_t bytes) {
  return (bytes + kFrameBufferAlignment - 1) / kFrameBufferAlignment * kFrameBufferAlignment;
}

class FramePool {
 public:
  std::size_t Waiting(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    return IdleOf(bytes);
  }

  // Asks the helper for `count` idle buffers of `bytes`; it starts on the first request.
  void Prepare(std::size_t bytes, int count) {
    if (kMaxIdleFrameBuffers == 0 || count <= 0) return;
    std::lock_guard lock(mutex_);
    wanted_bytes_ = bytes;
    wanted_count_ = std::min<std::size_t>(static_cast<std::size_t>(count), kMaxIdleFrameBuffers);
    if (!helper_started_) {
      helper_started_ = true;
      try {
        std::thread([this] { Helper(); }).detach();
      } catch (const std::system_error&) {
        return;  // no helper: buffers are made as they are asked for
      }
    }
    wanted_.notify_one();
  }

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
      Wait(data, bytes, freed);
    }
    for (std::uint8_t* p : freed) std::free(p);
  }

 private:
  // Puts a buffer among those waiting, the newest; the oldest beyond the
  // bounds go into `freed`, to be freed outside the lock.
  void Wait(std::uint8_t* data, std::size_t bytes, std::vector<std::uint8_t*>& freed) {
    idle_.push_back({bytes, data});
    idle_bytes_ += bytes;
    std::size_t oldest = 0;
    while (idle_.size() - oldest > kMaxIdleFrameBuffers || idle_bytes_ > kMaxIdleFrameBytes) {
      idle_bytes_ -= idle_[oldest].bytes;
      freed.push_back(idle_[oldest++].data);
    }
    idle_.erase(idle_.begin(), idle_.begin() + static_cast<std::ptrdiff_t>(oldest));
  }

  std::size_t IdleOf(std::size_t bytes) const {
    std::size_t n = 0;
    for (const Idle& i : idle_) n += i.bytes == bytes;
    return n;
  }

  bool Short() const {
    return wanted_count_ > 0 && IdleOf(wanted_bytes_) < wanted_count_ &&
           wanted_count_ * wanted_bytes_ <= kMaxIdleFrameBytes;
  }

  // Makes the buffers asked for, one at a time, outside the lock; each page
  // is written once here, so that the frame written into it later faults
  // nothing.
  [[noreturn]] void Helper() {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096);
    for (;;) {
      std::size_t bytes;
      {
        std::unique_lock lock(mutex_);
        wanted_.wait(lock, [this] { return Short(); });
        bytes = wanted_bytes_;
      }
      void* mem = std::aligned_alloc(kFrameBufferAlignment, bytes);
      if (!mem) {
        std::lock_guard lock(mutex_);
        wanted_count_ = 0;
        continue;
      }
      auto* data = static_cast<volatile std::uint8_t*>(mem);
      for (std::size_t at = 0; at < bytes; at += page) data[at] = 0;
      std::vector<std::uint8_t*> freed;
      {
        std::lock_guard lock(mutex_);
        Wait(static_cast<std::uint8_t*>(mem), bytes, freed);
        // Made once: the reader asks again while it keeps frames.
        if (bytes == wanted_bytes_ && IdleOf(bytes) >= wanted_count_) wanted_count_ = 0;
      }
      for (std::uint8_t* p : freed) std::free(p);
    }
  }

  std::mutex mutex_;
  std::vector<Idle> idle_;  // oldest first
  std::size_t idle_bytes_ = 0;
  std::condition_variable wanted_;
  std::size_t wanted_bytes_ = 0;
  std::size_t wanted_count_ = 0;
  bool helper_started_ = false;
};

// Never destroyed: frames may be let go by static holders after main returns.
FramePool& Pool() {
  static FramePool* pool = new FramePool;
  return *pool;
}

}  // namespace

void PrepareFrameBuffers(std::size_t bytes, int count) { Pool().Prepare(RoundedUp(bytes), count); }

std::size_t IdleFrameBuffers(std::size_t bytes) { return Pool().Waiting(RoundedUp(bytes)); }

std::shared_ptr<std::uint8_t> AllocateFrameBuffer(std::size_t bytes) {
  bytes = RoundedUp(bytes);
  return std::shared_ptr<std::uint8_t>(Pool().Take(bytes), [bytes](std::uint8_t* p) { Pool().Return(p, bytes); });
}

}  // namespace tolvana::fs
