#pragma once
// What a movie's packets say, read by libavformat without decoding a frame:
// its streams with their codecs, where each starts and ends, whether the
// video's timestamps run in order, and the picture's rate. A movie of two
// hours is read in seconds.
#include <cstdint>
#include <string>
#include <vector>

namespace tolvana {

struct StreamPackets {
  std::string type;   // "video", "audio", "subtitle", "data", ...
  std::string codec;  // libavcodec's name of the codec ("h264", "aac", ...)
  int width = 0, height = 0;
  int packets = 0;
  double frameSeconds = 0;  // the duration of its first packet with one: a sound's frame
  int withoutPts = 0;  // packets without a presentation time (all but a few of an AVI's)
  // Times in seconds (presentation times, else decoding times); both 0 when
  // no packet has a time.
  double start = 0;  // the earliest presentation time
  double end = 0;    // the latest presentation time plus that packet's duration
  // The packets of the video: the first packet whose decoding time is not
  // above the one before (-1: they all increase), whether every packet's
  // presentation time is its decoding time (a stream whose packets all have
  // one), and how many frames the codec
  // holds back to reorder them (its B-frames).
  int dtsStepBack = -1;
  bool ptsAreDts = true;
  int reorderDelay = 0;
  // The rate of the pictures' presentation times: distinct times less one
  // over their span (0 for fewer than two); of an AVI, its stream header's.
  double framesPerSecond = 0;
};

struct MoviePackets {
  std::vector<StreamPackets> streams;
};

// Reads the movie at `path`; false with `error` when libavformat cannot open it.
bool ReadMoviePackets(const std::string& path, MoviePackets& movie, std::string& error);

}  // namespace tolvana
