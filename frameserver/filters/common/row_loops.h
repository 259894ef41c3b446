#pragma once
// Helpers of the filters' row loops, which are written for the compiler to
// run on whole vectors of pixels: no branches, no calls, bytes where bytes do.
#include <cstdint>

// A row loop built twice, for AVX2 and for the baseline instruction set; the
// one the processor can run is chosen when the program is loaded. Both give
// the same results (no fused multiply-add is allowed in either). Not under
// ThreadSanitizer, whose instrumented choosers would run before it is set up.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__)
#define TOLVANA_ROW_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define TOLVANA_ROW_LOOP
#endif

namespace tolvana::fs {

// By value: std::min and std::max return references, which the compiler
// turns into compares and blends of three times the work.
inline std::uint8_t MinByte(std::uint8_t a, std::uint8_t b) { return a < b ? a : b; }
inline std::uint8_t MaxByte(std::uint8_t a, std::uint8_t b) { return a < b ? b : a; }
// v clamped into [lo, hi], lo <= hi.
inline std::uint8_t ClampByte(std::uint8_t v, std::uint8_t lo, std::uint8_t hi) { return MinByte(MaxByte(v, lo), hi); }
inline std::uint8_t AbsDiffByte(std::uint8_t a, std::uint8_t b) {
  return static_cast<std::uint8_t>(MaxByte(a, b) - MinByte(a, b));
}
// An int clamped into 0 to 255.
inline std::uint8_t SaturateByte(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

}  // namespace tolvana::fs
