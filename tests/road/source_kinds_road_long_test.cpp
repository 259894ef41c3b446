// The kinds of source behind the label "long": a script of a still picture,
// a job file that names an H.264 M2TS, an external subtitle burnt into an
// MKV's picture, and a user's script over a clip it opens
// (road/source_kinds_road.h).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "road/source_kinds_road.h"

namespace tolvana::testing {
namespace {

namespace stdfs = std::filesystem;

INSTANTIATE_TEST_SUITE_P(
    LongJobs, SourceKindsRoadTest,
    ::testing::Values(KindCase{"a script of a still picture with its tone",
                               "bars.avs",
                               {},
                               {},
                               JobEdit::None,
                               "video audio",
                               "aac",
                               300 * 1001 / 30000.0},
                      KindCase{"a job file naming an H.264 M2TS: the analysis's index project stands",
                               "00003.m2ts",
                               {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "ac3", "-b:a", "192k", "-f",
                                "mpegts", "-mpegts_m2ts_mode", "1"},
                               {"Audio Codec 1=AC3"},
                               JobEdit::NamesTheSource,
                               "video audio",
                               "ac3",
                               15},
                      KindCase{"an external SRT burnt into an MKV's picture, width Original",
                               "holiday.mkv",
                               {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "ac3"},
                               {"Width=Original"},
                               JobEdit::BurnsAnSrt,
                               "video audio",
                               "aac",
                               15}));


class UserScriptRoadTest : public ::testing::Test, protected RoadFixture {
 protected:
  void SetUp() override { SetUpFolder(); }
};

// A script of the filters users reach for most: the clip and its sound
// opened by FFVideoSource and FFAudioSource, its halves levelled and
// stacked side by side, a banner laid over, a title, and a fade from black
// (which puts one black frame before the clip).
TEST_F(UserScriptRoadTest, MakesTheMovieOfTheScriptWithItsSound) {
  const std::string sources = Folder() + "/sources";
  stdfs::create_directory(sources);
  const std::string clip = sources + "/garden.mkv";
  MakeOrdinarySource(clip, {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "ac3"});
  if (HasFatalFailure()) return;
  const std::string script = sources + "/garden.avs";
  WriteScript(script,
              {"video = FFVideoSource(\"" + clip + "\")", "sound = FFAudioSource(\"" + clip + "\")",
               "left = video.Crop(0, 0, 320, 0).Levels(16, 1.3, 235, 0, 255)",
               "right = video.Crop(320, 0, 0, 0).Levels(0, 0.8, 255, 16, 235, coring=false)",
               "both = StackHorizontal(left, right)", "banner = BlankClip(both, width=240, height=40, color=$203080)",
               "both = Overlay(both, banner, x=200, y=300, opacity=0.6)", "AudioDub(both, sound)",
               "Subtitle(\"Garden, summer\", align=8, size=28)", "FadeIn(25)"});
  const RunOutput written = WriteJob(script, "1");
  ASSERT_EQ(written.exit_code, 0) << written.err;

  const std::string log = RunFinishingJob("garden");
  const std::string movie = Out() + "/garden.mkv";
  ASSERT_TRUE(stdfs::exists(movie)) << log;
  EXPECT_EQ(StreamTypes(movie), "video audio") << log;
  EXPECT_EQ(StreamCodecs(movie), "h264 aac") << log;
  // The clip's 375 frames and the fade's black one; the sound is the clip's
  // (its last AC3 frame whole) with the fade's frame before it.
  EXPECT_EQ(Probe(movie, "nb_read_frames"), "376");
  EXPECT_EQ(Probe(movie, "r_frame_rate"), "25/1");
  const double frame = 1 / 25.0;
  const SoundSpan sound = FirstSoundSpan(movie);
  EXPECT_NEAR(sound.start, 0, 1e-3) << "the sound's start";
  EXPECT_NEAR(sound.end, FirstSoundSpan(clip).end + frame, frame) << "the sound's end";
  EXPECT_NEAR(std::atof(Probe(movie, "start_time", "v:0").c_str()), 0, 1e-3) << "the picture's start";
  const RunOutput decode =
      RunProgram({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-i", movie, "-f", "null", "-"}, 300);
  EXPECT_EQ(decode.exit_code, 0);
  EXPECT_EQ(decode.err, "") << "the movie does not decode cleanly";
  const RunOutput identified = RunProgram({"/usr/bin/mkvmerge", "-J", movie});
  EXPECT_EQ(identified.exit_code, 0) << identified.out;
  EXPECT_NE(identified.out.find("\"recognized\": true"), std::string::npos) << identified.out;
}

}  // namespace
}  // namespace tolvana::testing
