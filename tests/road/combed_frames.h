#pragma once
// Combed frames, read from a movie's decoded pictures: a frame woven of two
// fields of different moments shows, where the picture moves, rows that
// alternate between the two (each row brighter, or darker, than both its
// neighbours, and like the rows two away). That is the measure the
// inverse-telecine road reads a movie with.
#include <string>
#include <vector>

namespace tolvana::testing {

// The measure, on the luma: a pixel p of row y is combed when it differs
// from both p(y-1) and p(y+1) by more than kCombThreshold in the same
// direction, and |p(y-2) + 4 p(y) + p(y+2) - 3 (p(y-1) + p(y+1))| exceeds
// 6 x kCombThreshold (its own field agrees with it, the other field does
// not: a sharp edge of a progressive picture fails this); a frame is combed
// when some block of 16 x 16 pixels holds more than kCombedPixelsPerBlock
// combed pixels.
constexpr int kCombThreshold = 20;
constexpr int kCombedPixelsPerBlock = 48;

// The numbers (from 0) of the combed frames of the first video stream of a
// file, every frame as coded; with `repeatFields` the pulldown flags are
// applied first, as a player shows the frames.
std::vector<int> CombedFrames(const std::string& path, bool repeatFields = false);

}  // namespace tolvana::testing
