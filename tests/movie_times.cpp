#include "movie_times.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <utility>

namespace tolvana::testing {

namespace {

using Fields = std::map<std::string, std::string>;

std::string Field(const Fields& fields, const char* key) {
  const auto found = fields.find(key);
  return found == fields.end() ? "" : found->second;
}

constexpr double millisecond = 0.001;

double FrameSeconds(const std::string& rate) {
  const std::size_t slash = rate.find('/');
  const double numerator = std::atof(rate.c_str());
  const double denominator = slash == std::string::npos ? 1.0 : std::atof(rate.c_str() + slash + 1);
  return denominator / numerator;
}

}  // namespace

std::vector<std::string> TimesProbe(const std::string& movie) {
  return {"/usr/bin/ffprobe",
          "-v",
          "error",
          "-show_entries",
          "packet=stream_index,pts,dts:stream=index,codec_type,start_time,r_frame_rate,avg_frame_rate",
          "-of",
          "compact",
          movie};
}

void ExpectPlayableTimes(const std::string& listing, const PlayableTimes& expected) {
  // The streams by index (a transport stream lists them twice, the first
  // counts) and the packets in their order.
  std::map<int, Fields> streams;
  std::vector<Fields> packets;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    Fields fields;
    std::istringstream parts(line);
    for (std::string part; std::getline(parts, part, '|');) {
      const std::size_t equals = part.find('=');
      if (equals != std::string::npos) fields.emplace(part.substr(0, equals), part.substr(equals + 1));
    }
    if (line.rfind("packet|", 0) == 0)
      packets.push_back(fields);
    else if (fields.count("codec_type") && fields.count("index"))
      streams.emplace(std::atoi(fields["index"].c_str()), fields);
  }
  int video = -1;
  std::vector<int> audio;
  for (const auto& [index, fields] : streams) {
    if (Field(fields, "codec_type") == "video" && video < 0) video = index;
    if (Field(fields, "codec_type") == "audio") audio.push_back(index);
  }
  ASSERT_LE(0, video) << "no video stream";
  EXPECT_EQ(std::size_t(expected.audioTracks), audio.size()) << "the sound tracks";

  std::vector<std::pair<long long, long long>> times;  // pts, dts in decoding order
  for (const Fields& packet : packets) {
    if (std::atoi(Field(packet, "stream_index").c_str()) != video) continue;
    ASSERT_NE("N/A", Field(packet, "pts")) << "a frame without presentation time";
    ASSERT_NE("N/A", Field(packet, "dts")) << "a frame without decoding time";
    times.push_back({std::atoll(Field(packet, "pts").c_str()), std::atoll(Field(packet, "dts").c_str())});
  }
  ASSERT_FALSE(times.empty()) << "no video frames";
  if (expected.frames >= 0) EXPECT_EQ(std::size_t(expected.frames), times.size()) << "the video's frames";
  for (std::size_t i = 0; i < times.size(); ++i) {
    EXPECT_GE(times[i].first, times[i].second) << "frame " << i << " presented before it is decoded";
    if (i > 0) EXPECT_GT(times[i].second, times[i - 1].second) << "decoding time of frame " << i;
  }
  std::vector<long long> presented;
  for (const auto& time : times) presented.push_back(time.first);
  std::sort(presented.begin(), presented.end());
  long long reordered = 0;
  for (std::size_t i = 0; i < times.size(); ++i) {
    const long long shown = std::lower_bound(presented.begin(), presented.end(), times[i].first) - presented.begin();
    reordered = std::max(reordered, static_cast<long long>(i) - shown);
  }
  EXPECT_GE(reordered, expected.reordered) << "the frames are not reordered as the B-frames are";

  const std::string stated = expected.rate.find('/') == std::string::npos ? expected.rate + "/1" : expected.rate;
  const Fields& picture = streams.at(video);
  EXPECT_EQ(stated, Field(picture, "r_frame_rate"));
  EXPECT_EQ(stated, Field(picture, "avg_frame_rate"));
  const double pictureStart = std::atof(Field(picture, "start_time").c_str());
  if (expected.pictureAtZero) EXPECT_NEAR(0.0, pictureStart, 1e-6) << "the picture's start";
  for (std::size_t track = 0; track < audio.size(); ++track) {
    const std::string start = Field(streams.at(audio[track]), "start_time");
    EXPECT_LT(std::fabs(std::atof(start.c_str()) - pictureStart),
              std::max(FrameSeconds(expected.rate), expected.soundFrame + millisecond))
        << "sound track " << track + 1 << " starts " << start << " s, the picture " << pictureStart << " s";
  }
}

}  // namespace tolvana::testing
