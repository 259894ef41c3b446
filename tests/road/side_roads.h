#pragma once
// Whole jobs on the roads beside the main one, each written at the window
// and run from its job file as a queued job runs: HCenc's MPEG-2 in MKV (its
// AutoResize sample choosing the width) and audio-only sources (their track
// copied as it is, or encoded with the delay their name carries) in the
// default run (side_roads_test.cpp); HCenc in M2TS and WMV of a source
// without sound behind the label "long" (side_roads_long_test.cpp). The
// sources are 15 s of a moving, grainy picture and a tone; every movie is
// read back by ffprobe and decoded whole by ffmpeg.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "road/road_fixture.h"

namespace tolvana::testing {

// The kinds of source: an MKV of the picture and a tone, of the picture
// alone, or an audio file of the tone.
enum class Source { PictureAndTone, PictureAlone, ToneAlone };

struct SideRoadCase {
  const char* what;
  Source kind;
  const char* source;  // its file name; its extension chooses the container or the audio codec
  std::vector<std::string> choices;
  const char* movie;                // the result in the output folder
  const char* streams;              // ffprobe's codec names of its streams, in order
  std::vector<std::string> logged;  // lines the job log must hold
};

inline std::ostream& operator<<(std::ostream& out, const SideRoadCase& c) { return out << c.what; }

class SideRoadTest : public ::testing::TestWithParam<SideRoadCase>, protected testing::RoadFixture {
 protected:
  void SetUp() override { SetUpFolder(); }
};

}  // namespace tolvana::testing
