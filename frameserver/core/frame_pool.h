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

inline constexpr std::size_t kFrameBufferAlignment = 64;
inline constexpr std::size_t kMaxIdleFrameBuffers = 32;
inline constexpr std::size_t kMaxIdleFrameBytes = std::size_t{64} << 20;

}  // namespace tolvana::fs
