#pragma once
// Whole jobs in the AVI container: the flash-and-beep pattern as the source
// (an MKV of its picture and tones in AC3, or an MPEG-2 program stream
// with AC3 and MP2 tracks, whose second track can be chosen), a job written at the window with the
// codec, the audio codecs and the AVI container chosen, run headless, and
// the movie read back for its streams, its length and its sync.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "road/av_sync.h"
#include "road/road_fixture.h"

namespace tolvana::testing {

struct AviRoadCase {
  const char* what;
  int tracks;                        // the source's tones
  std::vector<std::string> choices;  // codec, audio codecs and the rest, at the window
  const char* streams;               // ffprobe's codec names of the movie's streams, in order
  const char* logged;                // a line the job log must hold
  const char* source = "movie.mkv";  // .mkv or .mpg
};

inline std::ostream& operator<<(std::ostream& out, const AviRoadCase& c) { return out << c.what; }

class AviRoadTest : public ::testing::TestWithParam<AviRoadCase>, protected RoadFixture {
 protected:
  void SetUp() override { SetUpFolder(); }
  void RunCase(const AviRoadCase& c);
};

}  // namespace tolvana::testing
