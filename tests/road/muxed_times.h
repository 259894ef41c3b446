#pragma once
// The times of an MP4 or M2TS movie made from the road's source (249 frames
// at 25 fps), read back by ffprobe and ffmpeg.
#include <string>

namespace tolvana::testing {

// Expects of `movie`: its video's decoding times increasing, no frame
// presented before it is decoded, B-frames in their order, the source's 249
// frames at 25 fps, its `audioTracks` sound tracks starting with the picture
// (an MP4's at 0), and a full decode without an error line.
void ExpectMuxedTimes(const std::string& movie, int audioTracks);

}  // namespace tolvana::testing
