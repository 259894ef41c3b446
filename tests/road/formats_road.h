#pragma once
// Whole jobs that make a movie of a direct ffmpeg format (the Advanced
// Settings' "FFmpeg Encoding"), each written at the window with the format
// chosen and the window's defaults otherwise, and run from its job file as a
// queued job runs: "h264 High Quality" and "AUDIO aac 2ch" in the default run
// (formats_road_test.cpp); formats the program treats otherwise (WMV with its
// own bitrate rule, MPEG-2 in a program stream, FLV, MPEG-4 in AVI, an Ogg
// Vorbis extraction, H.264 without sound) behind the label "long" (formats_road_long_test.cpp). The
// source is 19.96 s of a moving, grainy picture and a tone in MKV; every
// result is read back by ffprobe, decoded whole by ffmpeg and identified by
// mkvmerge where it reads the format.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "road/road_fixture.h"

namespace tolvana::testing {

// How the size of a format's movie meets the target.
enum class Fill {
  Movie,    // the movie lies in the job's size window
  Streams,  // its streams' packets do; the container's own bytes come above them
  Less,     // its bitrate rule leaves out the sound's share, so the movie is told short
};

struct FormatRoadCase {
  const char* what;
  const char* format;     // the entry of "FFmpeg Encoding"
  const char* batchFile;  // the format's batch file in the work folder
  const char* movie;      // the result in the output folder: the output name with the format's extension
  const char* video;      // ffprobe's codec of its video ("" for an audio extraction)
  int reordered;          // frames by which its decoding runs ahead of display (B-frames)
  const char* audio;      // ffprobe's codec of its sound ("" none)
  const char* sampleRate;
  double soundFrameSeconds;         // a sound frame longer than the picture's, to which its start is known (0 none)
  int audioKbps;                    // the sound's bitrate within 5 % (0: a variable rate, not looked at)
  Fill fill;                        // (a video format's)
  bool mkvmerge;                    // mkvmerge reads the format
  std::vector<std::string> logged;  // texts the batch file's lines in the job log hold, in order
  std::vector<std::string> choices = {};  // made at the window besides the format
  bool frameTimes = true;  // the container keeps each frame's times (AVI keeps none: its frames are counted decoded)
};

inline std::ostream& operator<<(std::ostream& out, const FormatRoadCase& c) { return out << c.what; }

class FormatRoadTest : public ::testing::TestWithParam<FormatRoadCase>, protected RoadFixture {
 protected:
  void SetUp() override { SetUpFolder(); }
};

}  // namespace tolvana::testing
