/*
 * Makes short test videos with outside encoders and checks movies muxed from them by running
 * ffmpeg and a probe as child processes. The making step leaves a coded file under a name taken
 * from the video kind, and the checking step finds it again by that same folder and kind, so it
 * must run after the making and the muxing. Pictures are compared by checksum of their decoded
 * content, times by a separate listing.
 */
#include "timed_movie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <utility>
#include <vector>

#include "generated_media.h"
#include "movie_times.h"

namespace tolvana::testing {

const VideoKind kX264Pyramid{"x264 with B-frames and their pyramid", "movie.264", 2};
const VideoKind kXvidPackedRaw{"xvid with packed B-frames, raw", "movie.m4v", 1};
const VideoKind kXvidPackedAvi{"xvid with packed B-frames in AVI", "movie.avi", 1};

namespace {

// The checksums of the decoded pictures of the first video stream, by their
// presentation time (with `byTime`) or in the order the decoder gives them.
// With `errors`, the whole file is decoded besides and ffmpeg's error lines
// are left there.
std::vector<std::string> PictureChecksums(const std::string& file, bool byTime, std::string* errors = nullptr) {
  std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v",        "error",       "-i", file,       "-map", "0:v:0",
                                   "-c:v",   "rawvideo", "-fps_mode", "passthrough", "-f", "framemd5", "-"};
  // These options open a second output in the same run, so the null decode of all streams adds
  // nothing to the checksum lines on standard output.
  if (errors) argv.insert(argv.end(), {"-map", "0", "-f", "null", "-"});
  const RunResult decode = Run(argv);
  // The prefix keeps the text non-empty when ffmpeg fails silently, so a caller comparing with ""
  // still notices.
  if (errors) *errors = decode.code == 0 ? decode.err : "ffmpeg failed: " + decode.err;
  std::vector<std::pair<long long, std::string>> pictures;
  std::istringstream lines(decode.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string field; std::getline(parts, field, ',');) fields.push_back(field);
    // A framemd5 row holds stream, dts, pts, duration, size and hash: "0, 2, 3, 1, 115200, ab"
    // gives time 3 and checksum " ab", its leading space kept alike on both sides of a comparison.
    if (fields.size() < 6) continue;
    pictures.push_back({std::atoll(fields[2].c_str()), fields[5]});
  }
  if (byTime)
    std::stable_sort(pictures.begin(), pictures.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> checksums;
  for (const auto& picture : pictures) checksums.push_back(picture.second);
  return checksums;
}

}  // namespace

bool MakeVideo(const VideoKind& kind, const std::string& rate, int frames, const std::string& folder,
               std::string& error) {
  const std::string source = folder + "source.y4m", output = folder + kind.file;
  RunResult run = Run({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                       "testsrc2=size=320x240:rate=" + rate + ",noise=alls=6:allf=t", "-frames:v",
                       std::to_string(frames), "-pix_fmt", "yuv420p", source});
  // The kind is told by its address, so callers must pass the shared constants: a copy of the x264
  // kind would go to xvid. If ffmpeg failed, neither coder runs and its result stands.
  if (run.code == 0 && &kind == &kX264Pyramid) {
    run = Run({"x264", "--quiet", "--threads", "1", "--bframes", "3", "--b-pyramid", "normal", "--keyint", "25", "-o",
               output, source});
  } else if (run.code == 0) {
    run = Run({DistPath("exe/encoder/xvid_encraw.exe"), "-i", source, "-bitrate", "800", "-max_bframes", "2", "-packed",
               &kind == &kXvidPackedAvi ? "-avi" : "-o", output});
  }
  std::filesystem::remove(source);
  if (run.code != 0) error = "cannot make " + output + ": " + run.err;
  return run.code == 0;
}

void ExpectTimedMovie(const std::string& movie, const VideoKind& kind, const std::string& folder,
                      const std::string& rate, int audioTracks, bool pictureAtZero) {
  // Every frame of the video, in display order, and no other; the whole
  // movie decodes without an error line.
  std::string errors;
  const std::vector<std::string> expected = PictureChecksums(folder + kind.file, false);
  const std::vector<std::string> shown = PictureChecksums(movie, true, &errors);
  EXPECT_EQ(expected.size(), shown.size());
  // Counts the matching pictures from the start: 50 against 50 differing at index 7 stops at 7.
  // With 51 shown and the first 50 equal it reaches 50, and only the size check above fails.
  std::size_t first = 0;
  while (first < std::min(expected.size(), shown.size()) && expected[first] == shown[first]) ++first;
  EXPECT_EQ(expected.size(), first) << "frame " << first << " in display order is not the video's";
  EXPECT_EQ("", errors);
  // Its times, its rate and its sound.
  const RunResult listing = Run(TimesProbe(movie));
  EXPECT_EQ(0, listing.code) << listing.err;
  ExpectPlayableTimes(listing.out, {rate, audioTracks, pictureAtZero, int(expected.size()), kind.reordered});
}

}  // namespace tolvana::testing
