#pragma once
// The video streams the program hands its MP4 and M2TS muxers, made at test
// time (x264's raw stream with B-frames and their pyramid, xvid_encraw's
// MPEG-4 with packed B-frames, raw and in AVI), and what a movie muxed from
// one must show when read back by ffprobe and ffmpeg: its frames in the
// stream's display order at the rate asked, decodable from its times, and
// its sound starting with its picture.
#include <string>

namespace tolvana::testing {

struct VideoKind {
  const char* name;
  const char* file;  // the file the muxer is given, in the test's folder
  int reordered;     // frames by which decoding runs ahead of display at least
};

// The kinds every MP4 and M2TS video comes in.
extern const VideoKind kX264Pyramid;
extern const VideoKind kXvidPackedRaw;
extern const VideoKind kXvidPackedAvi;

// Makes folder + kind.file: `frames` frames of a moving pattern with grain
// at `rate` ("25", "24000/1001"), coded as the kind is. False with the
// coder's messages in `error`.
bool MakeVideo(const VideoKind& kind, const std::string& rate, int frames, const std::string& folder,
               std::string& error);

// Expects of `movie`, muxed from folder + kind.file at `rate`: decoding
// times increasing, no presentation before decoding, the frames in display
// order those of the video (every one, by checksum), the stated frame rate
// `rate`, each of its `audioTracks` sound tracks starting within one frame
// of the picture (and the picture at 0 when `pictureAtZero`), and a full
// decode without an error line.
void ExpectTimedMovie(const std::string& movie, const VideoKind& kind, const std::string& folder,
                      const std::string& rate, int audioTracks, bool pictureAtZero);

}  // namespace tolvana::testing
