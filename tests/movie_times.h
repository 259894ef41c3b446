#pragma once
// The times of a movie as ffprobe lists them, and what a movie that plays
// right shows there: its video's decoding times increasing, no frame
// presented before it is decoded, the frames reordered as the codec's
// B-frames reorder them, the frame rate stated, and every sound track
// starting within one frame of the picture (or of its own, where longer).
#include <string>
#include <vector>

namespace tolvana::testing {

// The arguments of the ffprobe run (from /usr/bin/ffprobe) whose output
// ExpectPlayableTimes reads.
std::vector<std::string> TimesProbe(const std::string& movie);

struct PlayableTimes {
  std::string rate;            // the frame rate stated: "25", "24000/1001"
  int audioTracks = 0;         // sound tracks the movie holds
  bool pictureAtZero = false;  // the picture starts at 0 (MP4's edit list)
  int frames = -1;             // frames of the video (-1: not looked at)
  int reordered = 0;           // frames by which decoding runs ahead of display at least
  // A sound frame longer than the picture's (WMA's 2048 samples), to which
  // the sound's start is known, and to a millisecond of ASF's times (0: none).
  double soundFrame = 0;
};

// Expects `expected` of the output of TimesProbe's run.
void ExpectPlayableTimes(const std::string& listing, const PlayableTimes& expected);

}  // namespace tolvana::testing
