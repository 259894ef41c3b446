#include "frameserver/core/frame_memory.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

namespace tolvana::fs {

namespace {

// Released blocks by size (blocks of one size share one alignment: the
// frames' own).
class KeptBlocks {
 public:
  std::uint8_t* Take(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    auto it = free_.find(bytes);
    if (it == free_.end() || it->second.empty()) return nullptr;
    std::uint8_t* block = it->second.back();
    it->second.pop_back();
    kept_ -= bytes;
    return block;
  }

  void Give(std::uint8_t* block, std::size_t bytes) {
    {
      std::lock_guard lock(mutex_);
      if (kept_ + bytes <= kMaxKeptFrameMemory) {
        free_[bytes].push_back(block);
        kept_ += bytes;
        return;
      }
    }
    std::free(block);
  }

 private:
  std::mutex mutex_;
  std::unordered_map<std::size_t, std::vector<std::uint8_t*>> free_;
  std::size_t kept_ = 0;
};

KeptBlocks& Kept() {
  static KeptBlocks* kept = new KeptBlocks;  // lives to the end of the process, as the frames may
  return *kept;
}

}  // namespace

std::shared_ptr<std::uint8_t> TakeFrameMemory(std::size_t bytes, std::size_t alignment) {
  std::uint8_t* block = Kept().Take(bytes);
  if (!block) block = static_cast<std::uint8_t*>(std::aligned_alloc(alignment, bytes));
  if (!block) throw std::bad_alloc();
  return std::shared_ptr<std::uint8_t>(block, [bytes](std::uint8_t* b) { Kept().Give(b, bytes); });
}

}  // namespace tolvana::fs
