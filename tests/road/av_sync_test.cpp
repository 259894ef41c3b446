// The sync measurement of the road tests, on pattern sources made straight
// by ffmpeg: a source in sync reads as in sync in the containers and codecs
// the road uses, beeps moved by a known amount read as that amount, a track
// that starts late in the container with its beeps still on the flashes
// reads as in sync, and a file without the pattern says what it lacks.
#include "road/av_sync.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "frameserver/io/io_test_support.h"

namespace tolvana {
namespace {

using testing::SyncPattern;
using testing::SyncTone;

struct SyncCase {
  const char* what;
  const char* file;
  SyncPattern pattern;
  std::vector<SyncTone> tones;
  std::vector<std::string> output;
  int track;        // the audio track measured
  double offsetMs;  // what it must read
};

// ffmpeg keeps the codecs' own delays out of the timestamps, so the pattern
// reads true to a fraction of a ms; a millisecond or two is the sample and
// frame grid.
constexpr double kToleranceMs = 2;

std::ostream& operator<<(std::ostream& out, const SyncCase& c) { return out << c.what; }

const std::vector<std::string> kPcmInMkv = {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "pcm_s16le"};
const std::vector<std::string> kMpeg2 = {"-c:v", "mpeg2video", "-q:v", "3", "-c:a", "ac3"};
const SyncPattern kFilm{.width = 720, .height = 480, .bars = 60, .rateNum = 24000, .rateDen = 1001, .frames = 240};

const SyncCase kCases[] = {
    {"in sync, PCM in MKV", "sync.mkv", {}, {{}}, kPcmInMkv, 0, 0},
    {"in sync, MPEG-2 and AC3 in a program stream", "sync.mpg", {}, {{}}, kMpeg2, 0, 0},
    {"in sync, MPEG-2 and MP2 in a transport stream",
     "sync.ts",
     {.width = 720, .height = 576, .bars = 72},
     {{.frequency = 660}},
     {"-c:v", "mpeg2video", "-q:v", "3", "-c:a", "mp2"},
     0,
     0},
    {"in sync, H.264 and AAC in MP4",
     "sync.mp4",
     {},
     {{.sampleRate = 44100}},
     {"-c:v", "libx264", "-c:a", "aac"},
     0,
     0},
    {"in sync at 23.976 fps", "film.mkv", kFilm, {{}}, kPcmInMkv, 0, 0},
    {"beeps 200 ms late", "late.mkv", {}, {{.shiftMs = 200}}, kPcmInMkv, 0, 200},
    {"beeps 120 ms early", "early.mkv", {}, {{.shiftMs = -120}}, kPcmInMkv, 0, -120},
    {"a track that starts 200 ms late, its beeps on the flashes", "start.mpg", {}, {{.lateMs = 200}}, kMpeg2, 0, 0},
    {"the second track, 80 ms late",
     "two.mkv",
     {},
     {{}, {.sampleRate = 44100, .frequency = 660, .shiftMs = 80}},
     kPcmInMkv,
     1,
     80},
    {"the first of two tracks",
     "two.mkv",
     {},
     {{}, {.sampleRate = 44100, .frequency = 660, .shiftMs = 80}},
     kPcmInMkv,
     0,
     0},
};

class AvSyncTest : public ::testing::TestWithParam<SyncCase> {
 protected:
  testing::TempFolder folder_;
};

TEST_P(AvSyncTest, ReadsTheOffsetOfThePattern) {
  const SyncCase& c = GetParam();
  const std::string source = folder_ / c.file;
  testing::MakeSyncSource(source, c.pattern, c.tones, c.output);
  const testing::SyncReading reading = testing::MeasureAvSync(source, c.track);
  ASSERT_EQ(reading.error, "");
  const std::size_t marks = testing::FlashStarts(c.pattern).size();
  ASSERT_GE(marks, 5u);
  EXPECT_EQ(reading.flashes.size(), marks) << ::testing::PrintToString(reading.flashes);
  EXPECT_EQ(reading.beeps.size(), marks) << ::testing::PrintToString(reading.beeps);
  // Every flash is where the pattern put it, on the container's clock of
  // the first frame.
  const double start = std::atof(testing::Probe(source, "start_time", "v:0").c_str());
  for (std::size_t i = 0; i < std::min(marks, reading.flashes.size()); ++i)
    EXPECT_NEAR(reading.flashes[i] - start, testing::FrameSeconds(c.pattern, testing::FlashStarts(c.pattern)[i]),
                0.001);
  for (double offset : reading.offsetsMs) EXPECT_NEAR(offset, c.offsetMs, kToleranceMs);
  EXPECT_NEAR(reading.meanMs, c.offsetMs, kToleranceMs);
}

INSTANTIATE_TEST_SUITE_P(Patterns, AvSyncTest, ::testing::ValuesIn(kCases));

// The late track is late in the container itself, so a job that drops the
// container's start offsets puts its beeps 200 ms after the flashes.
TEST_F(AvSyncTest, LateTrackStartsLateInTheContainer) {
  const std::string source = folder_ / "start.mpg";
  testing::MakeSyncSource(source, {}, {{.lateMs = 200}}, kMpeg2);
  const double videoStart = std::atof(testing::Probe(source, "start_time", "v:0").c_str());
  const double audioStart = std::atof(testing::Probe(source, "start_time", "a:0").c_str());
  EXPECT_NEAR((audioStart - videoStart) * 1000, 200, 40);

  // Demuxed apart and muxed again, each from its own start: the delay is
  // lost and the sound plays early (by the delay and by the B-frames' hold
  // of the elementary video).
  const std::string video = folder_ / "video.m2v";
  const std::string sound = folder_ / "audio.ac3";
  testing::Ffmpeg({"-i", source, "-map", "0:v", "-c", "copy", video});
  testing::Ffmpeg({"-i", source, "-map", "0:a", "-c", "copy", sound});
  const std::string joined = folder_ / "joined.mkv";
  testing::Ffmpeg({"-fflags", "+genpts", "-i", video, "-i", sound, "-map", "0:v", "-map", "1:a", "-c", "copy", joined});
  const testing::SyncReading reading = testing::MeasureAvSync(joined);
  ASSERT_EQ(reading.error, "");
  EXPECT_LT(reading.meanMs, -150);
  EXPECT_GT(reading.meanMs, -260);
}

struct MissingCase {
  const char* what;
  bool flashes;
  int tracks;
  int track;
  const char* error;  // what the reading's error begins with
};

std::ostream& operator<<(std::ostream& out, const MissingCase& c) { return out << c.what; }

class AvSyncMissingTest : public ::testing::TestWithParam<MissingCase> {
 protected:
  testing::TempFolder folder_;
};

TEST_P(AvSyncMissingTest, SaysWhatIsMissing) {
  const MissingCase& c = GetParam();
  const std::string source = folder_ / "source.mkv";
  if (c.flashes) {
    testing::MakeSyncSource(source, {}, std::vector<SyncTone>(static_cast<std::size_t>(c.tracks)), kPcmInMkv);
  } else {
    testing::MakeVideo(source, "320x240", 100, "25", c.tracks > 0);
  }
  const testing::SyncReading reading = testing::MeasureAvSync(source, c.track);
  EXPECT_EQ(reading.error.rfind(c.error, 0), 0u) << reading.error;
}

INSTANTIATE_TEST_SUITE_P(Files, AvSyncMissingTest,
                         ::testing::Values(MissingCase{"no audio", true, 0, 0, "no audio track 0"},
                                           MissingCase{"no second track", true, 1, 1, "no audio track 1"},
                                           MissingCase{"a steady tone and no flash", false, 1, 0, "no flash"}));

TEST_F(AvSyncMissingTest, MissingFileIsNamed) {
  const testing::SyncReading reading = testing::MeasureAvSync(folder_ / "none.mkv");
  EXPECT_EQ(reading.error, "cannot open " + (folder_ / "none.mkv"));
}

}  // namespace
}  // namespace tolvana
