#include "frameserver/core/process_memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace tolvana::fs {

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

void KeepHeap() {
  // Blocks up to glibc's largest threshold from the heap instead of a
  // mapping of their own (unmapped when freed, faulted again when made),
  // and the heap's top never trimmed.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 0x7fffffff);
  // Threads started from now on (the decoders', the readers') take their
  // blocks from the one heap rather than an arena each, which would hold
  // memory the others cannot use.
  mallopt(M_ARENA_MAX, 1);
  // The heap grows once by the whole stretch (address space only: a page
  // is made when first touched), and the stretch is given to huge pages.
  // A block larger than the heap's free top makes it grow.
  const std::size_t top = mallinfo2().keepcost;
  if (top < kHugeHeapBytes / 32) {
    mallopt(M_TOP_PAD, static_cast<int>(kHugeHeapBytes));
    if (void* first = std::malloc(top + (1 << 20))) {
      const auto at = reinterpret_cast<std::uintptr_t>(first);
      const auto from = (at + kHugePage - 1) & ~(kHugePage - 1);
      const auto to = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(kHugePage - 1);
      // Only the heap's own stretch: a thread of an arena of its own got
      // its block elsewhere.
      if (to > from && to - at <= kHugeHeapBytes + (std::uintptr_t{64} << 20))
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
      std::free(first);
    }
  }
  // Later growth in steps of an ordinary size.
  mallopt(M_TOP_PAD, 16 << 20);
}

}  // namespace

void KeepFrameMemoryMapped() {
#if !defined(__SANITIZE_ADDRESS__)
  // Under AddressSanitizer its own allocator serves the blocks.
  static std::once_flag once;
  std::call_once(once, KeepHeap);
#endif
}

}  // namespace tolvana::fs
