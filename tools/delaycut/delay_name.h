#pragma once
// The delay a demuxer writes into an audio file's name: the word "delay" (any
// case), a blank, a signed whole number of milliseconds and "ms", as in
// "movie T80 DELAY -80ms.ac3".
#include <optional>
#include <string>

namespace tolvana::delaycut {

// The delay in ms of the file part of `path`; none when the name carries none.
std::optional<long> DelayInName(const std::string& path);

}  // namespace tolvana::delaycut
