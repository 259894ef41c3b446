#pragma once
// Whole jobs whose sound must be moved to meet the picture: a source whose
// audio starts later than its video (an MPEG-2 program stream, its delay
// found by the indexer), or a script source with separately chosen audio
// files whose names carry their delay; each delay handling of the window,
// DelayCut and eac3to on the way. The sources are the test pattern whose
// flashes and beeps coincide, and the movie is read back for the offset of
// each of its tracks.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "road/av_sync.h"
#include "road/road_fixture.h"

namespace tolvana::testing {

// An audio file chosen beside the source ("Audio File 1" or 2): its name,
// its sound and ffmpeg's options that write it.
struct ChosenAudioFile {
  const char* name;
  SyncTone tone;
  std::vector<std::string> codec;
};

struct DelayRoadCase {
  const char* what;
  const char* source;               // .mpg: MPEG-2 with the tones; .avs: a script of the picture alone
  std::vector<SyncTone> tones;      // the source's own tracks
  std::vector<std::string> codecs;  // their codecs, in order
  std::vector<ChosenAudioFile> files;
  std::vector<std::string> choices;
  std::vector<int> movieRates;    // the sample rates of the movie's tracks, in order
  std::vector<double> offsetsMs;  // the offset each of them must show
};

inline std::ostream& operator<<(std::ostream& out, const DelayRoadCase& c) { return out << c.what; }

class DelayRoadTest : public ::testing::TestWithParam<DelayRoadCase>, protected RoadFixture {
 protected:
  void SetUp() override { SetUpFolder(); }
};

}  // namespace tolvana::testing
