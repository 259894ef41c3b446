// Whole jobs for the choices of the main window: each case makes a source,
// has road_job_file write the job with its choices made at the window's
// controls, runs the program on it headless with "start kill" and reads the
// movie back. Together the cases take every container of the X264 codec,
// every source kind, zero, one and two audio tracks, every pass plan and
// constant-quality mode, every audio encoder of the tools tree and the
// copy, a typed size and a size preset, and typed, "Original" and
// "Automatic" widths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "road/muxed_times.h"
#include "road/road_fixture.h"

namespace tolvana {
namespace {

namespace stdfs = std::filesystem;
using testing::ReadFile;

struct RoadCase {
  const char* what;
  const char* source;  // its extension chooses the source's container
  int tracks;          // audio tracks of the source
  const char* size;    // typed MB, or a size preset
  std::vector<std::string> choices;
  const char* movie;       // the movie's file in the output folder
  const char* audio;       // the codecs of its audio streams ("" none)
  const char* audioRates;  // their sample rates ("" not looked at)
  double targetMb;         // 0: a constant-quality encode has no target size; -1: the source's size
  double overPercent;      // how far above the target the movie may be
  int width;               // 0: "Automatic", whatever width the sample encodes choose
  int height;
};

std::ostream& operator<<(std::ostream& out, const RoadCase& c) { return out << c.what; }

class ChoicesRoadTest : public ::testing::TestWithParam<RoadCase>, protected testing::RoadFixture {
 protected:
  void SetUp() override { SetUpFolder(); }
};

TEST_P(ChoicesRoadTest, MakesTheMovieOfTheChoices) {
  const RoadCase& c = GetParam();
  const std::string source = Folder() + "/" + c.source;
  testing::MakeSource(source, c.tracks);
  const testing::RunOutput written = WriteJob(source, c.size, c.choices);
  ASSERT_EQ(written.exit_code, 0) << written.err;

  const testing::RunOutput run = RunJob();
  ASSERT_FALSE(run.timed_out) << run.err;
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string log = ReadFile(Out() + "/" + stdfs::path(c.source).stem().string() + ".log");
  ASSERT_FALSE(log.empty()) << "no job log";
  const std::vector<std::string> lines = testing::Lines(log);
  EXPECT_NE(lines.back().find("FINISHED JOBS"), std::string::npos) << lines.back();
  EXPECT_EQ(log.find("Job FAILED"), std::string::npos) << log;
  EXPECT_NE(log.find("Encoding finished:"), std::string::npos) << log;
  // x264 made the movie itself: the ffmpeg re-encode steps in only for a broken encode.
  EXPECT_EQ(log.find("Switched to FFmpeg for Video Encoding!"), std::string::npos) << log;

  const std::string movie = Out() + "/" + c.movie;
  ASSERT_TRUE(stdfs::exists(movie)) << log;
  std::string types = "video";
  for (std::size_t i = 0; i < testing::Words(c.audio).size(); ++i) types += " audio";
  EXPECT_EQ(testing::StreamTypes(movie), types) << "one video track and the audio tracks, nothing else";
  EXPECT_EQ(testing::VideoEntry(movie, "codec_name"), "h264");
  EXPECT_EQ(testing::AudioCodecs(movie), c.audio);
  // The chosen track: the source's two tracks differ in their rates.
  if (*c.audioRates) {
    EXPECT_EQ(testing::AudioEntry(movie, "sample_rate"), c.audioRates);
  }
  EXPECT_NEAR(testing::DurationSeconds(movie), 9.96, 0.3);
  // "Same as Source" is the source's size in whole MB.
  const double targetMb =
      c.targetMb < 0 ? std::round(static_cast<double>(stdfs::file_size(source)) / 1024 / 1024) : c.targetMb;
  if (targetMb > 0) {
    // The job's window (5 % under, 1 % over) is its verdict's: a movie
    // beyond it finishes and tells its size. x264's two passes keep to their
    // bitrate within a few per cent on 10 s, and where within them depends on
    // its thread count: that, not the window, is what the encoder promises.
    const testing::SizeWindow window = testing::SizeWindowOf(targetMb, c.overPercent);
    const testing::SizeWindow promise = testing::SizeWindowOf(targetMb, std::max(3.0, c.overPercent));
    const double size = static_cast<double>(stdfs::file_size(movie));
    EXPECT_GE(size, promise.low) << "the movie is smaller than its encoder's tolerance";
    EXPECT_LE(size, promise.high) << "the movie is larger than its encoder's tolerance";
    if (size < window.low || size > window.high)
      EXPECT_NE(log.find("Movie size: "), std::string::npos) << "a movie off its window tells its size\n" << log;
  }
  // MP4 and M2TS play right: x264's B-frames in their order, the sound with the picture.
  const std::string container = stdfs::path(movie).extension().string();
  if (container == ".mp4" || container == ".m2ts")
    testing::ExpectMuxedTimes(movie, static_cast<int>(testing::Words(c.audio).size()));
  if (c.width > 0) {
    EXPECT_EQ(testing::VideoEntry(movie, "width"), std::to_string(c.width));
    EXPECT_EQ(testing::VideoEntry(movie, "height"), std::to_string(c.height));
  } else {
    testing::ExpectCroppedAndResized(movie);
  }
}

// The accepted window is 1 % over the target. The bitrate of an M2TS movie
// keeps 6 % back for the transport stream's packets, which at this movie's
// low rate (about 800 kbit/s, 10 s) cost about 11 %: the whole movie lands
// up to 5 % above the target.
constexpr double m2tsOverPercent = 6;

// A typed width resizes the cropped 16:9 picture to that width and the
// height that keeps its shape, a multiple of 16; "Original" keeps the
// source's whole picture, bars and all, unresized.
INSTANTIATE_TEST_SUITE_P(
    Jobs, ChoicesRoadTest,
    ::testing::Values(RoadCase{"MKV from the second of an MKV source's two tracks: two passes, AC3, width 480",
                               "movie.mkv",
                               2,
                               "1",
                               {"Audio Track 1=Stream #0:2", "Audio Codec 1=AC3", "Width=480"},
                               "movie.mkv",
                               "ac3",
                               "44100",
                               1,
                               1,
                               480,
                               272},
                      RoadCase{"MP4 from an MP4 source: one pass, Coding Tech. AAC, width Original",
                               "movie.mp4",
                               1,
                               "1",
                               {"Container=MP4", "Encoding Profiles=1_Pass_Bitrate.xml",
                                "Audio Codec 1=Coding Tech. AAC", "Width=Original"},
                               "movie.mp4",
                               "aac",
                               "",
                               1,
                               1,
                               640,
                               480},
                      RoadCase{"M2TS from an AVI source: three passes, Lame, width 512",
                               "movie.avi",
                               1,
                               "1",
                               {"Container=M2TS", "Audio Codec 1=Lame", "Do the Third Pass=1", "Width=512"},
                               "movie.m2ts",
                               "mp3",
                               "",
                               1,
                               m2tsOverPercent,
                               512,
                               288},
                      RoadCase{"MKV from an FLV source the size of the source: 2/3 passes, Ogg Vorbis, width 480",
                               "movie.flv",
                               1,
                               "Same as Source",
                               {"Encoding Profiles=2_Pass_Fast.xml", "Audio Codec 1=Ogg Vorbis", "Width=480"},
                               "movie.mkv",
                               "vorbis",
                               "",
                               -1,
                               1,
                               480,
                               272},
                      RoadCase{"MKV from a MOV source without sound: constant quality, width 480",
                               "movie.mov",
                               0,
                               "1",
                               {"Quality Encoding=1", "Quality Value=60", "Width=480"},
                               "movie.mkv",
                               "",
                               "",
                               0,
                               0,
                               480,
                               272},
                      RoadCase{"MP4 from the second of a MOV source's two tracks: two passes, Nero AAC, width 480",
                               "movie.mov",
                               2,
                               "1",
                               {"Container=MP4", "Audio Track 1=Stream #0:2", "Width=480"},
                               "movie.mp4",
                               "aac",
                               "44100",
                               1,
                               1,
                               480,
                               272},
                      RoadCase{"MKV from an AVI source: the constant rate factor profile, Lame, width 480",
                               "movie.avi",
                               1,
                               "1",
                               {"Encoding Profiles=Constant_Quality.xml", "Audio Codec 1=Lame", "Width=480"},
                               "movie.mkv",
                               "mp3",
                               "",
                               0,
                               0,
                               480,
                               272},
                      RoadCase{"MKV from an MKV source: the constant quantizer profile, its AC3 copied, width 480",
                               "movie.mkv",
                               1,
                               "1",
                               {"Encoding Profiles=1_Pass_Quantizer.xml", "Audio Codec 1=Copy Original", "Width=480"},
                               "movie.mkv",
                               "ac3",
                               "",
                               0,
                               0,
                               480,
                               272},
                      RoadCase{"MKV of all the tracks of an MP4 source with two: Nero AAC, width Automatic",
                               "movie.mp4",
                               2,
                               "1",
                               {"Audio Track 1=All Audio Tracks"},
                               "movie.mkv",
                               "aac aac",
                               "48000 44100",
                               1,
                               1,
                               0,
                               0},
                      // The analysis lists no track of a script: "All Audio Tracks" takes its own sound.
                      // A script's picture is encoded as the user's script makes it, bars and all: the
                      // video script keeps only its tail (no crop, no resize of ours).
                      RoadCase{"MKV from an AviSynth script with sound: all tracks, its sound, its own picture",
                               "movie.avs",
                               1,
                               "1",
                               {"Audio Track 1=All Audio Tracks"},
                               "movie.mkv",
                               "aac",
                               "48000",
                               1,
                               1,
                               640,
                               480},
                      RoadCase{"MKV from an AviSynth script without sound: all tracks, no audio, its own picture",
                               "movie.avs",
                               0,
                               "1",
                               {"Audio Track 1=All Audio Tracks"},
                               "movie.mkv",
                               "",
                               "",
                               1,
                               1,
                               640,
                               480}));

}  // namespace
}  // namespace tolvana
