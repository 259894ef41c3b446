#pragma once
// The size check after a constant-quality encode: the movie with the audio
// and half the subtitles against the accepted window.
#include <cstdint>

namespace tolvana {

// Sets encodedTotalBytes from the movie's `movieBytes`, logs the window and
// the total, and tells whether the total lies within the window (its ends
// included).
bool TotalWithinSizeWindow(std::int64_t movieBytes);

}  // namespace tolvana
