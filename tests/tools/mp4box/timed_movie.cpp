#include "timed_movie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

#include "generated_media.h"

namespace tolvana::testing {

const VideoKind kX264Pyramid{"x264 with B-frames and their pyramid", "movie.264", 2};
const VideoKind kXvidPackedRaw{"xvid with packed B-frames, raw", "movie.m4v", 1};
const VideoKind kXvidPackedAvi{"xvid with packed B-frames in AVI", "movie.avi", 1};

namespace {

double FrameSeconds(const std::string& rate) {
  const std::size_t slash = rate.find('/');
  const double numerator = std::atof(rate.c_str());
  const double denominator = slash == std::string::npos ? 1.0 : std::atof(rate.c_str() + slash + 1);
  return denominator / numerator;
}

using Fields = std::map<std::string, std::string>;

// What ffprobe reads of a movie: its streams (by index; a transport stream
// lists them twice, the first counts) and its packets in their order.
struct Probe {
  std::map<int, Fields> streams;
  std::vector<Fields> packets;
};

Probe ProbeMovie(const std::string& movie) {
  const RunResult probe = Run({"ffprobe", "-v", "error", "-show_entries",
                               "packet=stream_index,pts,dts:stream=index,codec_type,start_time,r_frame_rate,"
                               "avg_frame_rate",
                               "-of", "compact", movie});
  Probe read;
  std::istringstream lines(probe.out);
  for (std::string line; std::getline(lines, line);) {
    Fields fields;
    std::istringstream parts(line);
    for (std::string part; std::getline(parts, part, '|');) {
      const std::size_t equals = part.find('=');
      if (equals != std::string::npos) fields.emplace(part.substr(0, equals), part.substr(equals + 1));
    }
    if (line.rfind("packet|", 0) == 0)
      read.packets.push_back(fields);
    else if (fields.count("codec_type") && fields.count("index"))
      read.streams.emplace(std::atoi(fields["index"].c_str()), fields);
  }
  return read;
}

std::string Field(const Fields& fields, const char* key) {
  const auto found = fields.find(key);
  return found == fields.end() ? "" : found->second;
}

// The checksums of the decoded pictures of the first video stream, by their
// presentation time (with `byTime`) or in the order the decoder gives them.
// With `errors`, the whole file is decoded besides and ffmpeg's error lines
// are left there.
std::vector<std::string> PictureChecksums(const std::string& file, bool byTime, std::string* errors = nullptr) {
  std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v",        "error",       "-i", file,       "-map", "0:v:0",
                                   "-c:v",   "rawvideo", "-fps_mode", "passthrough", "-f", "framemd5", "-"};
  if (errors) argv.insert(argv.end(), {"-map", "0", "-f", "null", "-"});
  const RunResult decode = Run(argv);
  if (errors) *errors = decode.code == 0 ? decode.err : "ffmpeg failed: " + decode.err;
  std::vector<std::pair<long long, std::string>> pictures;
  std::istringstream lines(decode.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string field; std::getline(parts, field, ',');) fields.push_back(field);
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
  const double frame = FrameSeconds(rate);
  const Probe probe = ProbeMovie(movie);
  int video = -1;
  std::vector<int> audio;
  for (const auto& [index, fields] : probe.streams) {
    if (Field(fields, "codec_type") == "video" && video < 0) video = index;
    if (Field(fields, "codec_type") == "audio") audio.push_back(index);
  }
  ASSERT_LE(0, video) << "no video in " << movie;
  EXPECT_EQ(std::size_t(audioTracks), audio.size()) << "the sound tracks of " << movie;

  // Decoding times increase, presentation never comes before decoding.
  std::vector<std::pair<long long, long long>> times;  // pts, dts in decoding order
  for (const Fields& packet : probe.packets) {
    if (std::atoi(Field(packet, "stream_index").c_str()) != video) continue;
    ASSERT_NE("N/A", Field(packet, "pts")) << "a frame without presentation time";
    ASSERT_NE("N/A", Field(packet, "dts")) << "a frame without decoding time";
    times.push_back({std::atoll(Field(packet, "pts").c_str()), std::atoll(Field(packet, "dts").c_str())});
  }
  ASSERT_FALSE(times.empty()) << "no video frames in " << movie;
  for (std::size_t i = 0; i < times.size(); ++i) {
    EXPECT_GE(times[i].first, times[i].second) << "frame " << i << " presented before it is decoded";
    if (i > 0) EXPECT_GT(times[i].second, times[i - 1].second) << "decoding time of frame " << i;
  }
  // The stream really reorders its frames as its kind does.
  std::vector<long long> presented;
  for (const auto& time : times) presented.push_back(time.first);
  std::sort(presented.begin(), presented.end());
  long long reordered = 0;
  for (std::size_t i = 0; i < times.size(); ++i) {
    const long long shown = std::lower_bound(presented.begin(), presented.end(), times[i].first) - presented.begin();
    reordered = std::max(reordered, static_cast<long long>(i) - shown);
  }
  EXPECT_GE(reordered, kind.reordered);

  // Every frame of the video, in display order, and no other; the whole
  // movie decodes without an error line.
  std::string errors;
  const std::vector<std::string> expected = PictureChecksums(folder + kind.file, false);
  const std::vector<std::string> shown = PictureChecksums(movie, true, &errors);
  EXPECT_EQ(expected.size(), times.size());
  EXPECT_EQ(expected.size(), shown.size());
  std::size_t first = 0;
  while (first < std::min(expected.size(), shown.size()) && expected[first] == shown[first]) ++first;
  EXPECT_EQ(expected.size(), first) << "frame " << first << " in display order is not the video's";
  EXPECT_EQ("", errors);

  // The rate asked and the sound with the picture.
  const std::string stated = rate.find('/') == std::string::npos ? rate + "/1" : rate;
  const Fields& picture = probe.streams.at(video);
  EXPECT_EQ(stated, Field(picture, "r_frame_rate"));
  EXPECT_EQ(stated, Field(picture, "avg_frame_rate"));
  const double pictureStart = std::atof(Field(picture, "start_time").c_str());
  if (pictureAtZero) EXPECT_NEAR(0.0, pictureStart, 1e-6) << "the picture's start";
  for (std::size_t track = 0; track < audio.size(); ++track) {
    const std::string start = Field(probe.streams.at(audio[track]), "start_time");
    EXPECT_LT(std::fabs(std::atof(start.c_str()) - pictureStart), frame)
        << "sound track " << track + 1 << " starts " << start << " s, the picture " << pictureStart << " s";
  }
}

}  // namespace tolvana::testing
