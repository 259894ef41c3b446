#pragma once
// The memory of frames, kept for the next frame of the same size. Frames of
// a video are large (a 720p one holds 1.4 MB) and come and go many times a
// second: taken fresh from the system each time, every one costs page faults
// as it is first written, and its release unmaps it on every core that runs
// a thread of the process.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tolvana::fs {

// `bytes` (a multiple of `alignment`) at an address aligned to `alignment`,
// contents undefined; given back for reuse when the last owner lets it go.
// Throws std::bad_alloc.
std::shared_ptr<std::uint8_t> TakeFrameMemory(std::size_t bytes, std::size_t alignment);

// The most bytes kept for reuse: beyond it, released memory goes back to the system.
constexpr std::size_t kMaxKeptFrameMemory = std::size_t{96} << 20;

}  // namespace tolvana::fs
