// Whole jobs on transport streams, as a user of the main window has them
// run: each source is a test pattern whose flashes and beeps coincide (made
// by Debian's ffmpeg, with its audio PIDs and languages), the job is written
// by road_job_file with the choices made at the window's controls and run
// headless with "start kill", and the movie is read back: the tracks chosen
// in their order, every picture of the source, sound in step with the
// picture, the picture cropped and sized. Nothing is written beside the
// source.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "road/av_sync.h"
#include "road/road_fixture.h"

namespace tolvana {
namespace {

namespace stdfs = std::filesystem;
using testing::FileNamesIn;
using testing::ReadFile;
using testing::SyncTone;

// An audio track of a source: its PID, codec, language and sound.
struct SourceTrack {
  int pid;
  const char* codec;
  const char* language;
  SyncTone tone;
};

struct TransportCase {
  const char* what;
  const char* source;  // its extension chooses the kind of transport stream (m2ts: Blu-ray's)
  const char* video;   // the video codec
  int videoPid;
  std::vector<SourceTrack> tracks;
  std::vector<std::string> choices;
  std::vector<int> movieTracks;  // the source's tracks the movie holds, in their order
  const char* movieAudio;        // the codecs of the movie's audio streams
};

std::ostream& operator<<(std::ostream& out, const TransportCase& c) { return out << c.what; }

std::string Hex(int pid) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(pid));
  return text;
}

const testing::SyncPattern kPattern;

void MakeTransportSource(const std::string& path, const TransportCase& c) {
  std::vector<SyncTone> tones;
  std::vector<std::string> output = {"-c:v", c.video, "-g", "12", "-streamid", "0:" + Hex(c.videoPid)};
  if (std::string(c.video) == "libx264") output.insert(output.end(), {"-preset", "ultrafast", "-bf", "2"});
  if (std::string(c.video) == "mpeg2video") output.insert(output.end(), {"-q:v", "3"});
  for (std::size_t i = 0; i < c.tracks.size(); ++i) {
    const std::string n = std::to_string(i);
    tones.push_back(c.tracks[i].tone);
    output.insert(output.end(), {"-streamid", std::to_string(i + 1) + ":" + Hex(c.tracks[i].pid), "-c:a:" + n,
                                 c.tracks[i].codec, "-b:a:" + n, "192k"});
    if (*c.tracks[i].language)
      output.insert(output.end(), {"-metadata:s:a:" + n, std::string("language=") + c.tracks[i].language});
  }
  output.insert(output.end(), {"-f", "mpegts"});
  if (stdfs::path(path).extension() == ".m2ts") output.insert(output.end(), {"-mpegts_m2ts_mode", "1"});
  testing::MakeSyncSource(path, kPattern, tones, output);
}

class TransportRoadTest : public ::testing::TestWithParam<TransportCase>, protected testing::RoadFixture {
 protected:
  void SetUp() override { SetUpFolder(); }
};

TEST_P(TransportRoadTest, MakesTheMovieOfTheChosenTracks) {
  const TransportCase& c = GetParam();
  const std::string sources = Folder() + "/sources";
  stdfs::create_directory(sources);
  const std::string source = sources + "/" + c.source;
  MakeTransportSource(source, c);
  std::vector<std::string> choices = {"Width=480"};
  choices.insert(choices.end(), c.choices.begin(), c.choices.end());
  const testing::RunOutput written = WriteJob(source, "1", choices);
  ASSERT_EQ(written.exit_code, 0) << written.err;

  const std::string name = stdfs::path(c.source).stem().string();
  const std::string log = RunFinishingJob(name);
  EXPECT_EQ(log.find("Switched to FFmpeg for Video Encoding!"), std::string::npos) << log;
  EXPECT_EQ(FileNamesIn(sources), std::vector<std::string>{c.source}) << "the job wrote beside its source";

  const std::string movie = Out() + "/" + name + ".mkv";
  ASSERT_TRUE(stdfs::exists(movie)) << log;
  std::string types = "video";
  std::string rates;
  for (const int track : c.movieTracks) {
    types += " audio";
    rates += (rates.empty() ? "" : " ") + std::to_string(c.tracks[std::size_t(track)].tone.sampleRate);
  }
  EXPECT_EQ(testing::StreamTypes(movie), types);
  EXPECT_EQ(testing::AudioCodecs(movie), c.movieAudio);
  // The tracks chosen, in their order: the source's tracks differ in their rates.
  EXPECT_EQ(testing::AudioEntry(movie, "sample_rate"), rates);
  // Every picture of the source, and no other.
  const testing::RunOutput frames =
      testing::RunProgram({"/usr/bin/ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames",
                           "-show_entries", "stream=nb_read_frames", "-of", "default=nw=1:nk=1", movie});
  EXPECT_NEAR(std::atoi(frames.out.c_str()), kPattern.frames, 1) << frames.out;
  for (std::size_t i = 0; i < c.movieTracks.size(); ++i) {
    const testing::SyncReading sync = testing::MeasureAvSync(movie, static_cast<int>(i));
    ASSERT_EQ(sync.error, "") << "audio track " << i;
    EXPECT_FALSE(sync.offsetsMs.empty());
    EXPECT_LT(std::abs(sync.worstMs), 40) << "audio track " << i << ": mean " << sync.meanMs << " ms";
  }
  testing::ExpectCroppedAndResized(movie);
}

INSTANTIATE_TEST_SUITE_P(Jobs, TransportRoadTest,
                         ::testing::Values(TransportCase{
                             "H.264 in M2TS with AC3: DGAVCIndex's project opened by AVCSource",
                             "00001.m2ts",
                             "libx264",
                             0x1011,
                             {{0x1100, "ac3", "eng", {48000, 1000, 0, 0}}},
                             {"Audio Codec 1=AC3"},
                             {0},
                             "ac3"}));

}  // namespace
}  // namespace tolvana
