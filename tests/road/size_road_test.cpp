// Whole jobs whose movie plays well but lies outside its size window: the
// job finishes, and the line after "Encoding finished" gives the movie's
// size, the target and the difference in per cent; with "1 CD" for a clip of
// 15 s, also that the encoder could not spend the bitrate.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "road/road_fixture.h"

namespace tolvana {
namespace {

namespace stdfs = std::filesystem;
using testing::ReadFile;

// 640x360 at 25 fps: a slow pan over a cloudy texture with moving grain,
// and a tone, `frames` frames long.
void MakeNaturalSource(const std::string& path, int frames) {
  const std::string seconds = std::to_string(frames / 25.0);
  testing::Ffmpeg({"-filter_complex",
                   "color=c=0x808080:s=32x18:d=1,format=yuv444p,noise=c0s=90:c1s=40:c2s=40:all_seed=3,"
                   "scale=1280:720:flags=bicubic,eq=contrast=1.8:saturation=1.3,format=yuv420p,"
                   "trim=end_frame=1,loop=loop=-1:size=1,setpts=N/25/TB,"
                   "crop=640:360:x='320+300*sin(2*PI*t/29)':y='180+170*sin(2*PI*t/19)',"
                   "noise=alls=6:allf=t,format=yuv420p[v];"
                   "sine=frequency=440:sample_rate=48000,pan=stereo|c0=c0|c1=c0[a]",
                   "-map", "[v]", "-map", "[a]", "-frames:v", std::to_string(frames), "-t", seconds, "-c:v",
                   "libx264", "-preset", "veryfast", "-crf", "16", "-c:a", "aac", "-b:a", "192k", path});
}

// An x264 that spends 2 % more than it is asked, as x264's two passes do
// on some clips: the program's own x264 with each --bitrate raised.
std::string OverspendingX264(const std::string& real) {
  return "#!/bin/sh\nn=$#\nprev=\nfor a in \"$@\"; do\n  v=$a\n"
         "  [ \"$prev\" = --bitrate ] && v=$((a * 102 / 100))\n  set -- \"$@\" \"$v\"\n  prev=$a\ndone\n"
         "shift $n\nexec '" + real + "' \"$@\"\n";
}

struct SizeCase {
  const char* what;
  int frames;
  const char* size;  // typed MB or a preset
  double targetBytes;
  bool overspending;      // x264 spends 2 % more than asked
  const char* direction;  // "over" or "under"
  bool couldNotSpend;     // the line says the encoder could not spend the bitrate
};

std::ostream& operator<<(std::ostream& out, const SizeCase& c) { return out << c.what; }

class SizeRoadTest : public ::testing::TestWithParam<SizeCase>, protected testing::RoadFixture {
 protected:
  void SetUp() override {
    if (!GetParam().overspending) {
      SetUpFolder();
      return;
    }
    SetUpFolder("encoder/x264.exe");
    const std::string path = App() + "/exe/encoder/x264.exe";
    std::ofstream(path, std::ios::binary) << OverspendingX264(std::string(std::getenv("TOLVANA_DIST")) +
                                                              "/exe/encoder/x264.exe");
    chmod(path.c_str(), 0755);
  }
};

TEST_P(SizeRoadTest, FinishesAndTellsTheSize) {
  const SizeCase& c = GetParam();
  const std::string source = Folder() + "/clip.mp4";
  MakeNaturalSource(source, c.frames);
  const testing::RunOutput written = WriteJob(source, c.size);
  ASSERT_EQ(written.exit_code, 0) << written.err;
  const std::string log = RunFinishingJob("clip");

  const std::string movie = Out() + "/clip.mkv";
  ASSERT_TRUE(stdfs::exists(movie)) << log;
  const double size = static_cast<double>(stdfs::file_size(movie));
  const double percent = (size / c.targetBytes - 1) * 100;
  char expected[200];
  std::snprintf(expected, sizeof expected, "Movie size: %.0f bytes, %.2f %% %s the target of %.0f bytes", size,
                std::fabs(percent), c.direction, c.targetBytes);
  // The line right after "Encoding finished".
  const std::vector<std::string> lines = testing::Lines(log);
  std::string after;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i].find("Encoding finished:") != std::string::npos) after = lines[i + 1];
  EXPECT_NE(after.find(expected), std::string::npos) << expected << "\n" << log;
  EXPECT_EQ(after.find("the encoder could not spend the bitrate") != std::string::npos, c.couldNotSpend) << after;
  // A good movie all the same: its picture and sound, every frame decoded without an error.
  EXPECT_EQ(testing::StreamTypes(movie), "video audio");
  EXPECT_NEAR(testing::DurationSeconds(movie), c.frames / 25.0, 0.1);
  const testing::RunOutput decode =
      testing::RunProgram({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-i", movie, "-f", "null", "-"}, 300);
  EXPECT_EQ(decode.exit_code, 0);
  EXPECT_EQ(decode.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, SizeRoadTest,
    ::testing::Values(
        // 399 frames: 15.96 s, spread over 16 s by the duration rule.
        SizeCase{"a good movie 2 % over its 5 MB", 399, "5", 5242880, true, "over", false},
        SizeCase{"\"1 CD\" for 15 s: x264 cannot spend 391 Mbit/s", 375, "1 CD", 734003200, false, "under", true}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return info.index == 0 ? "Over" : "OneCd"; });

}  // namespace
}  // namespace tolvana
