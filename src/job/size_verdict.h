#pragma once
// The size of a movie made to fill a target, told against that target: a
// movie outside the accepted window is not broken, so the job finishes, and
// its end says how far the size is off (and, where the target asked more
// bits than the picture can take, that the encoder could not spend them).
#include <string>

namespace tolvana {

struct SizeReading {
  double movieBytes = 0;
  double targetBytes = 0;
  double windowLow = 0, windowHigh = 0;  // the accepted sizes, both ends included
  double seconds = 0;                    // the movie's length
  // The rate of the uncompressed picture in kbit/s: width x height x 12 bits
  // (8-bit 4:2:0) x frames a second; no encoder spends more. 0 when unknown.
  double pictureKilobits = 0;
};

// The line of a size outside the window ("" within it):
// "Movie size: <movie> bytes, <d> % over|under the target of <target> bytes"
// followed, for a movie under its window whose target asked more than the
// uncompressed picture, by "; the encoder could not spend the bitrate: the
// target asks <n> kbit/s, more than the <m> kbit/s of the uncompressed picture".
std::string SizeVerdict(const SizeReading& reading);

// The mark that begins the line, for the readers of a job log.
inline constexpr const char* SizeVerdictMark = "Movie size: ";

}  // namespace tolvana
