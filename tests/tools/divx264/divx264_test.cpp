// The DivX264 line as the program builds it: what x264 is given, and the
// raw H.264 that two passes leave.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "divx264_options.h"
#include "tools/encoders/encoder_test_support.h"
#include "tools/encoders/two_pass_reference.h"

namespace tolvana {
namespace {

namespace stdfs = std::filesystem;

// Splits a command line at spaces. The space added at the end makes the loop store the last word
// too, and runs of spaces give no empty words. There is no quoting, so an argument cannot hold a
// space.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text + " ") {
    if (c != ' ') word += c;
    else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

// Puts a space before every word, the first included, which is why the expected strings below
// start with one.
std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += " " + w;
  return text;
}

TEST(Divx264Test, ArgumentsForX264) {
  divx264::Arguments a;
  std::string error;
  ASSERT_TRUE(divx264::Translate(Words("-threads 6 -br 1442 -aqo 1 -I 4 -ref 3 -bf 2 -pyramid -bref -tff -fmode 1 "
                                       "-npass 2 -i /w/movie.avs -o /w/movie.264"),
                                 a, error))
      << error;
  // --b-pyramid comes after --tff although -pyramid was given before -tff, so the order here is
  // not simply that of the switches. -I has no counterpart in this list: it is kept in seconds
  // until the frame rate is known.
  EXPECT_EQ(Joined(a.x264), " --threads 6 --bitrate 1442 --aq-mode 1 --ref 3 --bframes 2 --tff --b-pyramid normal "
                            "--pass 2 --stats /w/divx264.stats");
  EXPECT_EQ(a.keySeconds, 4);
  EXPECT_EQ(a.input, "/w/movie.avs");
  EXPECT_EQ(a.output, "/w/movie.264");
  EXPECT_EQ(divx264::KeyIntervalFrames(4, 25, 1), 100);
  // 4 * 30000 / 1001 is 119.88, which has to be rounded to 120 and not cut to 119.
  EXPECT_EQ(divx264::KeyIntervalFrames(4, 30000, 1001), 120);

  divx264::Arguments none;
  ASSERT_TRUE(divx264::Translate(Words("-threads 0 -br 700 -bf 0 -i a -o b"), none, error));
  // A thread count of 0 becomes auto, and without -npass there is neither --pass nor --stats.
  EXPECT_EQ(Joined(none.x264), " --threads auto --bitrate 700 --bframes 0");
  const std::pair<const char*, const char*> refused[] = {
      {"-br 700 -i a", "-i and -o are needed"},
      {"-br x -i a -o b", "-br takes a whole number"},
      {"-npass 3 -br 700 -i a -o b", "-npass takes a whole number from 1 to 2"},
      {"-frob 1 -i a -o b", "unknown switch -frob"},
      {"-br", "-br needs a value"},
  };
  for (const auto& [line, reason] : refused) {
    divx264::Arguments r;
    EXPECT_FALSE(divx264::Translate(Words(line), r, error)) << line;
    EXPECT_NE(error.find(reason), std::string::npos) << error;
  }
}

// Two passes of a script of an ordinary clip: raw H.264 of every frame at the
// bitrate asked, within what x264 itself reaches through ffmpeg on the same
// frames with the same settings.
TEST(Divx264Test, TwoPassesOfAScript) {
  constexpr int seconds = 15;
  testing::TempFolder folder;
  const std::string dir = folder.path() + "/";
  testing::MakeOrdinaryVideo(dir + "source.mp4", "320x240", seconds);
  testing::WriteScript(dir + "movie.avs", {"FFVideoSource(\"" + dir + "source.mp4\")"});
  const std::string program = testing::DistPath("exe/encoder/DivX264.exe");
  // The order matters: the second pass works from the statistics the first one leaves in the
  // folder, so a failed first pass ends the test at once.
  for (const char* pass : {"1", "2"}) {
    const testing::FolderRun run = testing::RunInFolder(
        {program, "-threads", "2", "-br", "300", "-aqo", "1", "-I", "2", "-ref", "2", "-bf", "2", "-npass", pass, "-i",
         dir + "movie.avs", "-o", dir + "movie.264"},
        dir);
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }
  EXPECT_TRUE(stdfs::exists(dir + "divx264.stats"));
  EXPECT_EQ(testing::Probe(dir + "movie.264", "codec_name"), "h264");
  // The clip has 25 frames a second, so 15 * 25 = 375 frames must come out, none lost at the end.
  EXPECT_EQ(testing::Probe(dir + "movie.264", "nb_read_frames"), std::to_string(seconds * 25));
  // The settings mirror the run above: -I 2 at 25 frames a second is a key interval of 50, and
  // since -pyramid was not given, the pyramid is off here as well.
  const double reference = testing::ReferenceTwoPassShare(
      dir + "source.mp4", seconds, 300, "libx264",
      {"-threads", "2", "-aq-mode", "1", "-g", "50", "-refs", "2", "-bf", "2", "-b-pyramid", "none"}, folder.path());
  const double share = testing::ShareOfBitrate(testing::VideoStreamBytes(dir + "movie.264"), seconds, 300);
  // What counts is the distance from the bitrate asked, above or below. If the reference reaches
  // 1.03, the stream may be off by 0.03 plus the slack in either direction.
  EXPECT_LE(std::fabs(share - 1), std::fabs(reference - 1) + testing::driverSlack)
      << "the stream has " << share << " of the bitrate, x264 " << reference;
  // A script that does not exist must give a failing exit code and leave no output file that could
  // pass for a finished one.
  const testing::FolderRun broken = testing::RunInFolder(
      {program, "-br", "400", "-i", dir + "missing.avs", "-o", dir + "broken.264"}, dir);
  EXPECT_NE(broken.exitCode, 0);
  EXPECT_FALSE(stdfs::exists(dir + "broken.264"));
}

}  // namespace
}  // namespace tolvana
