#pragma once
// Frame memory kept for the next frame of the same size.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tolvana::fs {

// `bytes` of memory aligned for frame rows. When the last holder lets go, the
// memory waits for the next request of the same size, so that a chain of
// filters, which makes one frame of each size after another, writes into
// memory that is already mapped and warm instead of fresh pages (each of
// which costs a fault). At most kMaxIdleFrameBuffers buffers and
// kMaxIdleFrameBytes bytes wait; older ones are freed. Safe from any thread.
std::shared_ptr<std::uint8_t> AllocateFrameBuffer(std::size_t bytes);

// While a reader keeps frames in numbers (frames_kept_behind.h), none comes
// back to the pool, and every new frame's memory is fresh: its first write
// faults each page in on the thread that makes the frame. A helper thread
// makes `count` buffers of `bytes` ready instead, their pages touched, for
// the next requests of that size, once for each call. Returns at once.
void PrepareFrameBuffers(std::size_t bytes, int count);
// How many buffers of `bytes` wait for a request.
std::size_t IdleFrameBuffers(std::size_t bytes);

inline constexpr std::size_t kFrameBufferAlignment = 64;
// Under AddressSanitizer nothing waits, so that a read of a frame's memory
// after the frame has gone is found rather than served by the next frame.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr std::size_t kMaxIdleFrameBuffers = 0;
#else
inline constexpr std::size_t kMaxIdleFrameBuffers = 32;
#endif
inline constexpr std::size_t kMaxIdleFrameBytes = std::size_t{64} << 20;

}  // namespace tolvana::fs
