#pragma once
// Whole jobs on the kinds of source that no other road takes in, each run as
// a queued job runs (a job file, the program headless with "start kill"),
// with the window's defaults unless the case says otherwise. In the default
// run (source_kinds_road_test.cpp) a Windows Media file and an Ogg Media
// file; behind the label "long" (source_kinds_road_long_test.cpp) a script
// of a still picture, a job file that names an H.264 M2TS (not the index
// project its analysis makes of it), an external subtitle burnt into the
// picture, and a script as a user writes it, of internal filters over a clip
// it opens. Each source is ordinary content (a moving pattern with grain, a
// tone), and each movie is read back by Debian's ffprobe and ffmpeg: its
// streams and codecs, its length, and a whole decode without an error line.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "road/road_fixture.h"

namespace tolvana::testing {

// What is done to the job file once the window has written it.
enum class JobEdit {
  None,
  // "Input File" names the source itself, as a job file written by hand or
  // before the analysis does.
  NamesTheSource,
  // An SRT beside the source is the job's external subtitle, burnt in.
  BurnsAnSrt,
};

struct KindCase {
  const char* what;
  const char* source;             // its extension chooses the kind
  std::vector<std::string> make;  // ffmpeg's output options ("" for the script of a still picture)
  std::vector<std::string> choices;
  JobEdit edit;
  const char* types;  // the movie's stream types
  const char* audio;  // the codecs of its audio streams
  double seconds;     // the source's length
};

inline std::ostream& operator<<(std::ostream& out, const KindCase& c) { return out << c.what; }

// 15 s of a moving test pattern with grain and a 440 Hz stereo tone.
void MakeOrdinarySource(const std::string& path, const std::vector<std::string>& output);

class SourceKindsRoadTest : public ::testing::TestWithParam<KindCase>, protected RoadFixture {
 protected:
  void SetUp() override { SetUpFolder(); }
};

}  // namespace tolvana::testing
