#pragma once
// What the bitrate tests of the encoder stand-ins share: an ordinary clip
// (a camera pan over a cloudy texture with moving grain, the same on any
// machine), the bytes of a movie's video stream, and what the reference
// library reaches in two passes at a bitrate on the same frames, run through
// Debian's ffmpeg. A stand-in is held to the bitrate asked within what its
// library itself reaches there, not to a fixed window.
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "frameserver/io/io_test_support.h"

namespace tolvana::testing {

// `seconds` of 25 fps H.264 (near lossless) of natural-looking motion at `size`
// ("WxH"). Encoded on one thread, so that every machine gets the same frames.
inline void MakeOrdinaryVideo(const std::string& path, const std::string& size, int seconds) {
  const std::string w = size.substr(0, size.find('x')), h = size.substr(size.find('x') + 1);
  const std::string texture =
      "color=c=0x808080:s=32x24:d=1,format=yuv444p,noise=c0s=90:c1s=30:c2s=30:all_seed=5,"
      "scale=3*" + w + ":3*" + h + ":flags=bicubic[a];"
      "color=c=0x808080:s=160x120:d=1,format=yuv444p,noise=c0s=90:c1s=8:c2s=8:all_seed=6,"
      "scale=3*" + w + ":3*" + h + ":flags=bicubic[b];"
      "[a][b]mix=inputs=2:weights='3 1',eq=contrast=1.6,trim=end_frame=1,loop=loop=-1:size=1,setpts=N/25/TB,"
      "crop=" + w + ":" + h + ":x='" + w + "+" + w + "*0.9*sin(2*PI*t/11)':y='" + h + "+" + h +
      "*0.9*sin(2*PI*t/7)',noise=alls=4:allf=t,format=yuv420p[v]";
  Ffmpeg({"-filter_complex", texture, "-map", "[v]", "-frames:v", std::to_string(seconds * 25), "-r", "25", "-c:v",
          "libx264", "-threads", "1", "-preset", "veryfast", "-crf", "14", path});
}

// The bytes of the first video stream's packets (the container's own bytes left out).
inline double VideoStreamBytes(const std::string& path) {
  const RunOutput r = RunProgram({"/usr/bin/ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                  "packet=size", "-of", "csv=p=0", path});
  double bytes = 0;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) bytes += std::atof(line.c_str());
  return bytes;
}

// The video stream's bitrate over `seconds` as a share of `kbps`.
inline double ShareOfBitrate(double bytes, double seconds, int kbps) { return bytes * 8 / 1000 / seconds / kbps; }

// Two passes of ffmpeg's encoder `codec` with `options` at `kbps` on `source`
// (`seconds` long), in `folder`: the share of the bitrate its stream reaches.
inline double ReferenceTwoPassShare(const std::string& source, double seconds, int kbps, const std::string& codec,
                                    const std::vector<std::string>& options, const std::string& folder) {
  const std::string log = folder + "/reference-" + codec + "-" + std::to_string(kbps);
  const std::string movie = log + ".mkv";
  for (const char* pass : {"1", "2"}) {
    std::vector<std::string> args = {"-i", source, "-an", "-c:v", codec};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"-b:v", std::to_string(kbps) + "k", "-pass", pass, "-passlogfile", log});
    if (std::string(pass) == "1") args.insert(args.end(), {"-f", "null", "-"});
    else args.push_back(movie);
    Ffmpeg(args);
  }
  return ShareOfBitrate(VideoStreamBytes(movie), seconds, kbps);
}

// The slack between two drivers of one library on the same frames (their
// first passes and rounding differ): the stand-in may miss its bitrate by
// the reference's own miss and this much more.
constexpr double driverSlack = 0.02;

}  // namespace tolvana::testing
