// Whole jobs on the roads beside the main one, each written at the window
// and run from its job file as a queued job runs: HCenc's MPEG-2 in MKV (its
// AutoResize sample choosing the width) and in M2TS, WMV of a source without
// sound, and audio-only sources (their track copied as it is, or encoded
// with the delay their name carries). The sources are 15 s of a moving,
// grainy picture and a tone; every movie is read back by ffprobe and
// decoded whole by ffmpeg.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "road/road_fixture.h"

namespace tolvana {
namespace {

namespace stdfs = std::filesystem;
using testing::ReadFile;

constexpr double sourceSeconds = 15;

// The kinds of source: an MKV of the picture and a tone, of the picture
// alone, or an audio file of the tone.
enum class Source { PictureAndTone, PictureAlone, ToneAlone };

struct SideRoadCase {
  const char* what;
  Source kind;
  const char* source;  // its file name; its extension chooses the container or the audio codec
  std::vector<std::string> choices;
  const char* movie;                // the result in the output folder
  const char* streams;              // ffprobe's codec names of its streams, in order
  std::vector<std::string> logged;  // lines the job log must hold
};

std::ostream& operator<<(std::ostream& out, const SideRoadCase& c) { return out << c.what; }

void MakeSideSource(const std::string& path, Source kind) {
  std::vector<std::string> args;
  if (kind != Source::ToneAlone)
    args.insert(args.end(), {"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25,noise=alls=10:allf=t+u"});
  if (kind != Source::PictureAlone)
    args.insert(args.end(), {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000"});
  args.insert(args.end(), {"-t", std::to_string(sourceSeconds), "-ac", "2"});
  if (kind != Source::ToneAlone) args.insert(args.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-crf", "20"});
  if (kind != Source::PictureAlone) args.insert(args.end(), {"-c:a", "ac3", "-b:a", "192k"});
  args.push_back(path);
  testing::Ffmpeg(args);
}

class SideRoadTest : public ::testing::TestWithParam<SideRoadCase>, protected testing::RoadFixture {
 protected:
  void SetUp() override { SetUpFolder(); }
};

TEST_P(SideRoadTest, EndsWithTheMovieOfTheChosenStreams) {
  const SideRoadCase& c = GetParam();
  stdfs::create_directory(Folder() + "/sources");
  const std::string source = Folder() + "/sources/" + c.source;
  MakeSideSource(source, c.kind);
  const std::string sourceBytes = ReadFile(source);
  const testing::RunOutput written = WriteJob(source, "2", c.choices);
  ASSERT_EQ(written.exit_code, 0) << written.err;

  const std::string log = RunFinishingJob(stdfs::path(c.source).stem().string());
  EXPECT_EQ(log.find("Switched to FFmpeg for Video Encoding!"), std::string::npos) << log;
  for (const std::string& line : c.logged) EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  EXPECT_EQ(ReadFile(source), sourceBytes) << "the source is the user's";

  const std::string movie = Out() + "/" + c.movie;
  ASSERT_TRUE(stdfs::exists(movie)) << log;
  EXPECT_EQ(testing::StreamCodecs(movie), c.streams);
  const testing::RunOutput decoded =
      testing::RunProgram({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-i", movie, "-f", "null", "-"});
  EXPECT_EQ(decoded.exit_code, 0);
  EXPECT_EQ(decoded.err, "") << "a full decode without an error line";
  EXPECT_NEAR(testing::DurationSeconds(movie), sourceSeconds, 0.3);
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, SideRoadTest,
    ::testing::Values(SideRoadCase{"HCenc in MKV, its width chosen by AutoResize on HCenc's sample",
                                   Source::PictureAndTone,
                                   "movie.mkv",
                                   {"Shortcut=Ctrl+F10", "Set encoding mode=HCenc"},
                                   "movie.mkv",
                                   "mpeg2video aac",
                                   {"Selected Encoder:        HCenc", "Finished AutoResize HCenc",
                                    "Movie Width suggested:   "}},
                      SideRoadCase{"HCenc in M2TS, width 480",
                                   Source::PictureAndTone,
                                   "movie.mkv",
                                   {"Container=M2TS", "Shortcut=Ctrl+F10", "Set encoding mode=HCenc", "Width=480"},
                                   "movie.m2ts",
                                   "mpeg2video aac",
                                   {"Selected Encoder:        HCenc"}},
                      SideRoadCase{"WMV of a source without sound, through its filters",
                                   Source::PictureAlone,
                                   "silent.mkv",
                                   {"Container=WMV", "Set encoding mode=WMV", "Width=480"},
                                   "silent.wmv",
                                   "wmv2",
                                   {"HasAudio(audio) ? AudioDub(audio,last) : last"}},
                      SideRoadCase{"an AC3 file copied as it is",
                                   Source::ToneAlone,
                                   "sound.ac3",
                                   {"Audio Codec 1=Copy Original"},
                                   "sound.ac3",
                                   "ac3",
                                   {"Final audio file:        "}},
                      SideRoadCase{"an AC3 file whose name carries its delay, as mono MP3",
                                   Source::ToneAlone,
                                   "vbr delay 120ms.ac3",
                                   {"Audio Codec 1=Lame", "Audio Channel 1=Mono"},
                                   "vbr delay 120ms.mp3",
                                   "mp3",
                                   {"Applying DelayAudio of 120 to audio file: ", " DelayAudio(0.1200)\r\n",
                                    " ConvertToMono()\r\n"}}));

}  // namespace
}  // namespace tolvana
