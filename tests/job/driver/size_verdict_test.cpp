// The size verdict of a movie made to fill a target: nothing within the
// accepted window, the size, the target and the difference outside it, and
// the encoder that could not spend a bitrate above the uncompressed picture's.
#include "job/size_verdict.h"

#include <gtest/gtest.h>

namespace tolvana {
namespace {

struct VerdictCase {
  const char* what;
  double movie;
  double target;
  double seconds;
  double picture;  // kbit/s of the uncompressed picture
  const char* verdict;
};

// 5 MB with the window's defaults: 5 % under, 1 % over.
constexpr double fiveMb = 5242880;
constexpr double low = fiveMb - fiveMb / 100 * 5, high = fiveMb + fiveMb / 100 * 1;
// "1 CD": 700 MB.
constexpr double oneCd = 734003200;

const VerdictCase verdictCases[] = {
    {"on target", fiveMb, fiveMb, 15, 69120, ""},
    {"at the window's upper end", high, fiveMb, 15, 69120, ""},
    {"at the window's lower end", low, fiveMb, 15, 69120, ""},
    {"1.5 % over", 5321523, fiveMb, 15, 69120, "Movie size: 5321523 bytes, 1.50 % over the target of 5242880 bytes"},
    {"6 % under, a bitrate the picture can take", 4928307, fiveMb, 15, 69120,
     "Movie size: 4928307 bytes, 6.00 % under the target of 5242880 bytes"},
    {"\"1 CD\" on 15 s: more than the uncompressed picture", 7864320, oneCd, 15, 69120,
     "Movie size: 7864320 bytes, 98.93 % under the target of 734003200 bytes; the encoder could not spend the "
     "bitrate: the target asks 391468 kbit/s, more than the 69120 kbit/s of the uncompressed picture"},
    {"over a target above the picture's rate: no excuse needed", 1.02 * oneCd, oneCd, 15, 69120,
     "Movie size: 748683264 bytes, 2.00 % over the target of 734003200 bytes"},
    {"the picture's rate unknown", 7864320, oneCd, 15, 0,
     "Movie size: 7864320 bytes, 98.93 % under the target of 734003200 bytes"},
    {"no target", 7864320, 0, 15, 69120, ""},
};

TEST(SizeVerdict, TellsASizeOutsideTheWindow) {
  for (const VerdictCase& c : verdictCases) {
    SCOPED_TRACE(c.what);
    SizeReading reading;
    reading.movieBytes = c.movie;
    reading.targetBytes = c.target;
    reading.windowLow = c.target - c.target / 100 * 5;
    reading.windowHigh = c.target + c.target / 100 * 1;
    reading.seconds = c.seconds;
    reading.pictureKilobits = c.picture;
    EXPECT_EQ(SizeVerdict(reading), c.verdict);
  }
}

}  // namespace
}  // namespace tolvana
