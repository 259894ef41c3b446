// The MP4Box stand-in: its reading of the command lines the program writes,
// and runs on media made at test time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "generated_media.h"
#include "mp4box_plan.h"
#include "timed_movie.h"
#include "video_timing.h"

namespace tolvana::testing {
namespace {

using mp4box::Input;
using mp4box::Plan;
using mp4box::ReadArguments;
using mp4box::ReadInput;

TEST(Mp4BoxInput, FileTrackAndOptions) {
  struct Case {
    const char* argument;
    const char* path;
    int track;
    const char* aspect;
    const char* language;
    const char* delay;
    std::size_t ignored;
  };
  const Case cases[] = {
      {"/w/movie.264:par=1.777778", "/w/movie.264", 0, "1.777778", "", "", 0},
      {"/w/movie.264:par=16:9", "/w/movie.264", 0, "16:9", "", "", 0},
      {"/w/movie.avi:par=185:100", "/w/movie.avi", 0, "185:100", "", "", 0},
      {"/w/a1.mp4:lang=eng:delay=-120", "/w/a1.mp4", 0, "", "eng", "-120", 0},
      {"/w/a1.mp4:lang=", "/w/a1.mp4", 0, "", "", "", 0},
      {"/w/movie.idx#2", "/w/movie.idx", 2, "", "", "", 0},
      {"/w/x#y.srt:font=sans-serif:size=24", "/w/x#y.srt", 0, "", "", "", 2},
      {"/w/plain.aac", "/w/plain.aac", 0, "", "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    const Input input = ReadInput(c.argument);
    EXPECT_EQ(c.path, input.path);
    EXPECT_EQ(c.track, input.track);
    EXPECT_EQ(c.aspect, input.aspect);
    EXPECT_EQ(c.language, input.language);
    EXPECT_EQ(c.delay, input.delayMs);
    EXPECT_EQ(c.ignored, input.ignored.size());
  }
}

TEST(Mp4BoxArguments, TheProgramsMuxLine) {
  Plan plan;
  std::string error;
  ASSERT_TRUE(ReadArguments({"-ipod", "-brand", "M4VH:1", "-add", "/w/movie.264:par=1.777778", "-chap", "/c/ch.txt",
                             "-add", "/w/a.aac:lang=eng", "-splits", "716800", "-add", "/s/a.srt",
                             "/s/b.srt:font=sans-serif:size=24", "-fps", "23.976", "-new", "/w/movie_full.mp4"},
                            plan, error))
      << error;
  EXPECT_EQ("ipod", plan.format);
  EXPECT_EQ("M4VH", plan.brand);
  EXPECT_EQ("/c/ch.txt", plan.chapters);
  EXPECT_EQ(716800, plan.splitKb);
  EXPECT_EQ("23.976", plan.fps);
  EXPECT_EQ("/w/movie_full.mp4", plan.newFile);
  ASSERT_EQ(4u, plan.inputs.size());
  EXPECT_EQ("/s/b.srt", plan.inputs[3].path);  // a second subtitle file after the first -add's
  EXPECT_EQ(2u, plan.notes.size());            // font and size
}

TEST(Mp4BoxArguments, RawExtractionAndRefusals) {
  Plan raw;
  std::string error;
  ASSERT_TRUE(ReadArguments({"-raw", "1", "/w/audio_enc_1.mp4"}, raw, error)) << error;
  EXPECT_EQ(1, raw.rawTrack);
  EXPECT_EQ("/w/audio_enc_1.mp4", raw.rawFile);
  const std::vector<std::vector<std::string>> refused = {
      {"-add", "/w/a.aac"},       // no -new
      {"-new", "/w/o.mp4"},       // nothing to add
      {"-add"},                   // option without its value
      {"-raw", "x", "/w/a.mp4"},  // no track number
      {"-raw", "1"},              // no file
      {"-splits", "0", "-add", "a", "-new", "o"},
  };
  for (const auto& arguments : refused) {
    Plan plan;
    error.clear();
    EXPECT_FALSE(ReadArguments(arguments, plan, error)) << arguments[0];
    EXPECT_FALSE(error.empty());
  }
}

TEST(Mp4BoxFrameRate, RateTextsAsExactRatios) {
  struct Case {
    const char* text;
    int numerator, denominator;
  };
  const Case cases[] = {
      {"", 25, 1},
      {"25", 25, 1},
      {"25.000", 25, 1},
      {"23.976", 24000, 1001},
      {"23.97", 24000, 1001},
      {"29.97", 30000, 1001},
      {"29.970", 30000, 1001},
      {"59.940", 60000, 1001},
      {"24", 24, 1},
      {"30.000", 30, 1},
      {"24.800", 124, 5},
      {"24000/1001", 24000, 1001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    muxtool::FrameRate rate;
    ASSERT_TRUE(muxtool::ReadFrameRate(c.text, rate));
    EXPECT_EQ(c.numerator, rate.numerator);
    EXPECT_EQ(c.denominator, rate.denominator);
  }
  for (const char* refused : {"abc", "0", "-25", "25fps", "1/0", "25/x"}) {
    muxtool::FrameRate rate;
    EXPECT_FALSE(muxtool::ReadFrameRate(refused, rate)) << refused;
  }
}

class Mp4BoxRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = (std::filesystem::temp_directory_path() /
              ("tolvana-mp4box-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + std::to_string(getpid())))
                 .string() +
             "/";
    std::filesystem::create_directories(folder);
    std::string error;
    ASSERT_TRUE(MakeMedia({"movie.264", "25", "4:3", 0, {"-c:v", "libx264", "-f", "h264"}, 50}, folder, error))
        << error;
    ASSERT_TRUE(MakeMedia({"a.m4a", "", "", 1, {"-c:a", "aac"}, 50}, folder, error)) << error;
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  RunResult Mp4Box(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), DistPath("exe/matroska/MP4Box.exe"));
    return testing::Run(arguments, folder);
  }
  std::string folder;
};

TEST_F(Mp4BoxRunTest, RawStreamAtTheRateWithAspectAndLanguage) {
  const RunResult result = Mp4Box({"-add", folder + "movie.264:par=16:9", "-add", folder + "a.m4a:lang=ger", "-fps",
                                   "23.976", "-new", folder + "o.mp4"});
  ASSERT_EQ(0, result.code) << result.err;
  const auto streams = StreamsOf(folder + "o.mp4");
  ASSERT_EQ(2u, streams.size());
  EXPECT_EQ(0u, streams[0].find("h264,video"));
  EXPECT_EQ(0u, streams[1].find("aac,audio"));
  const RunResult probe = testing::Run({"ffprobe", "-v", "error", "-show_entries",
                                        "stream=r_frame_rate,display_aspect_ratio:stream_tags=language", "-of",
                                        "compact", folder + "o.mp4"});
  EXPECT_NE(std::string::npos, probe.out.find("display_aspect_ratio=16:9|r_frame_rate=24000/1001")) << probe.out;
  EXPECT_NE(std::string::npos, probe.out.find("tag:language=ger")) << probe.out;
}

// Every kind of video the program gives MP4Box, at the program's rates (as
// -fps writes them), with an AAC track: the movie shows the video's frames
// in their order at the rate, from 0, with the sound. A rate asked that is
// not the encoder's own (a frame-rate change) is the movie's.
TEST_F(Mp4BoxRunTest, VideoTimedByItsFrameOrderAtTheRate) {
  struct Case {
    const VideoKind* kind;
    const char* made;  // the encoder's rate
    const char* fps;   // -fps
    const char* rate;  // the movie's
  };
  const Case cases[] = {
      {&kX264Pyramid, "25", "25.000", "25"},
      {&kX264Pyramid, "24000/1001", "23.976", "24000/1001"},
      {&kX264Pyramid, "30000/1001", "29.970", "30000/1001"},
      {&kX264Pyramid, "25", "23.976", "24000/1001"},
      {&kXvidPackedRaw, "25", "25.000", "25"},
      {&kXvidPackedRaw, "24000/1001", "23.976", "24000/1001"},
      {&kXvidPackedRaw, "30000/1001", "29.970", "30000/1001"},
      {&kXvidPackedAvi, "25", "25.000", "25"},
      {&kXvidPackedAvi, "24000/1001", "23.976", "24000/1001"},
      {&kXvidPackedAvi, "30000/1001", "29.970", "30000/1001"},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind->name) + " made at " + c.made + ", -fps " + c.fps);
    const std::string work = folder + "case" + std::to_string(++number) + "/";
    std::filesystem::create_directories(work);
    std::string error;
    ASSERT_TRUE(MakeVideo(*c.kind, c.made, 48, work, error)) << error;
    const RunResult result =
        Mp4Box({"-add", work + c.kind->file, "-add", folder + "a.m4a:lang=eng", "-fps", c.fps, "-new", work + "o.mp4"});
    ASSERT_EQ(0, result.code) << result.err;
    EXPECT_EQ("", result.err);
    ExpectTimedMovie(work + "o.mp4", *c.kind, work, c.rate, 1, true);
  }
}

// A video that cannot be read (no frames; an MPEG-4 stream under an H.264
// name, which mkvmerge refuses) fails with its name and leaves nothing.
TEST_F(Mp4BoxRunTest, UnreadableVideoFailsAndLeavesNothing) {
  { std::ofstream(folder + "broken.264") << "no video in here"; }
  std::string error;
  ASSERT_TRUE(MakeVideo(kXvidPackedRaw, "25", 12, folder, error)) << error;
  std::filesystem::rename(folder + kXvidPackedRaw.file, folder + "wrong.264");
  for (const char* video : {"broken.264", "wrong.264"}) {
    SCOPED_TRACE(video);
    const RunResult result = Mp4Box({"-add", folder + video, "-fps", "25.000", "-new", folder + "o.mp4"});
    EXPECT_NE(0, result.code);
    EXPECT_NE(std::string::npos, result.err.find(video)) << result.err;
    EXPECT_FALSE(std::filesystem::exists(folder + "o.mp4"));
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      EXPECT_EQ(std::string::npos, entry.path().filename().string().find("partial")) << entry.path();
  }
}

TEST_F(Mp4BoxRunTest, ExistingNewFileIsNeverReplaced) {
  { std::ofstream(folder + "o.mp4") << "finished"; }
  const RunResult result = Mp4Box({"-add", folder + "movie.264", "-new", folder + "o.mp4"});
  EXPECT_NE(0, result.code);
  EXPECT_NE(std::string::npos, result.err.find("exists"));
  EXPECT_EQ(8u, std::filesystem::file_size(folder + "o.mp4"));
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    EXPECT_EQ(std::string::npos, entry.path().filename().string().find("partial")) << entry.path();
}

TEST_F(Mp4BoxRunTest, MissingInputFailsOnStandardError) {
  const RunResult result = Mp4Box({"-add", folder + "none.264", "-new", folder + "o.mp4"});
  EXPECT_NE(0, result.code);
  EXPECT_NE(std::string::npos, result.err.find("cannot open"));
  EXPECT_FALSE(std::filesystem::exists(folder + "o.mp4"));
}

TEST_F(Mp4BoxRunTest, RawExtractionLeavesTheTrackBesideTheFile) {
  ASSERT_EQ(
      0,
      testing::Run({"ffmpeg", "-v", "error", "-i", folder + "a.m4a", "-c", "copy", folder + "audio_enc_1.mp4"}).code);
  const RunResult result = Mp4Box({"-raw", "1", folder + "audio_enc_1.mp4"});
  ASSERT_EQ(0, result.code) << result.err;
  const auto streams = StreamsOf(folder + "audio_enc_1_track1.aac");
  ASSERT_EQ(1u, streams.size());
  EXPECT_EQ(0u, streams[0].find("aac,audio"));
}

TEST_F(Mp4BoxRunTest, SplitsIntoNumberedParts) {
  std::string error;
  ASSERT_TRUE(MakeMedia({"big.264", "25", "4:3", 0, {"-c:v", "libx264", "-qp", "0", "-g", "10", "-f", "h264"}, 100},
                        folder, error));
  const auto size = std::filesystem::file_size(folder + "big.264");
  const RunResult result =
      Mp4Box({"-add", folder + "big.264", "-splits", std::to_string(size / 1024 / 2 + 1), "-new", folder + "o.mp4"});
  ASSERT_EQ(0, result.code) << result.err;
  EXPECT_TRUE(std::filesystem::exists(folder + "o_001.mp4"));
  EXPECT_TRUE(std::filesystem::exists(folder + "o_002.mp4"));
  EXPECT_FALSE(std::filesystem::exists(folder + "o.mp4"));
}

TEST_F(Mp4BoxRunTest, UnknownOptionsAreNotedAndIgnored) {
  const RunResult result = Mp4Box({"-tmp", "-isma", "-add", folder + "movie.264", "-new", folder + "o.mp4"});
  ASSERT_EQ(0, result.code) << result.err;
  EXPECT_NE(std::string::npos, result.err.find("option -isma is accepted and ignored"));
}

}  // namespace
}  // namespace tolvana::testing
