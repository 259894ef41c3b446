#pragma once
// Whole jobs for the choices of the main window: each case makes a source,
// has road_job_file write the job with its choices made at the window's
// controls, runs the program on it headless with "start kill" and reads the
// movie back. Together the cases of the default run (choices_road_test.cpp)
// and of "long" (choices_road_long_test.cpp) take every container of the
// X264 codec, every source kind, zero, one and two audio tracks, every pass
// plan and constant-quality mode, every audio encoder of the tools tree and
// the copy, a typed size and a size preset, and typed, "Original" and
// "Automatic" widths.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "road/road_fixture.h"

namespace tolvana::testing {

struct ChoicesRoadCase {
  const char* what;
  const char* source;  // its extension chooses the source's container
  int tracks;          // audio tracks of the source
  const char* size;    // typed MB, or a size preset
  std::vector<std::string> choices;
  const char* movie;       // the movie's file in the output folder
  const char* audio;       // the codecs of its audio streams ("" none)
  const char* audioRates;  // their sample rates ("" not looked at)
  double targetMb;         // 0: a constant-quality encode has no target size; -1: the source's size
  double overPercent;      // how far above the target the movie may be
  int width;               // 0: "Automatic", whatever width the sample encodes choose
  int height;
};


inline std::ostream& operator<<(std::ostream& out, const ChoicesRoadCase& c) { return out << c.what; }

class ChoicesRoadTest : public ::testing::TestWithParam<ChoicesRoadCase>, protected RoadFixture {
 protected:
  void SetUp() override { SetUpFolder(); }
};

// The accepted window is 1 % over the target. The bitrate of an M2TS movie
// keeps 6 % back for the transport stream's packets, which at this movie's
// low rate (about 800 kbit/s, 10 s) cost about 11 %: the whole movie lands
// up to 5 % above the target.
inline constexpr double m2tsOverPercent = 6;

}  // namespace tolvana::testing
