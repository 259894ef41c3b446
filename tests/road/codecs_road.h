#pragma once
// Whole jobs with the video codecs besides x264: the generated source with
// its tone, a job written at the window with the codec, profile and
// container chosen, run headless; the movie (or, where the container's own
// stage is another's, the encoder's file of the work folder) read back for
// its video codec, its size against the target and its picture.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "road/road_fixture.h"

namespace tolvana::testing {

struct CodecRoadCase {
  const char* what;
  std::vector<std::string> choices;  // codec, profile, container and the rest, at the window
  const char* movieName;  // the file read back: in the output folder, or "temp/<name>" in the work folder
  const char* videoCodec;  // ffprobe's codec_name of its video stream
  double targetPercent;    // the size must lie within this much of the target (0: only the job's window)
  const char* logged = "";  // a line the job log must hold ("" none)
  int targetMb = 1;          // the size typed
  bool sizeWindow = true;    // the movie must lie in the job's size window (not at a constant quality)
};

inline std::ostream& operator<<(std::ostream& out, const CodecRoadCase& c) { return out << c.what; }

class CodecRoadTest : public ::testing::TestWithParam<CodecRoadCase>, protected RoadFixture {
 protected:
  void SetUp() override { SetUpFolder(); }
  // Runs the case's job and checks what it made.
  void RunCase(const CodecRoadCase& c);
};

}  // namespace tolvana::testing
