// The encoders of the exe/BeSweet folder run with the command lines the
// audio stage writes, on generated tones fed through standard input (as
// Soundout feeds them) or named as files: what they leave is read back.
#include <gtest/gtest.h>

#include <filesystem>

#include "tools/encoders/encoder_test_support.h"

namespace tolvana::testing {
namespace {

// Each encoder is run on a generated tone with a given command line, and its result is checked
// from outside. Accepted command lines go through a table whose rows name the tone, how it is
// handed over and what ffprobe must find in the output. Refused command lines go through a second
// table, whose rows name a piece of the expected message and a file that must not appear. Two
// single tests at the end compare quality encodes of two and six channels and feed in something
// that is no wave file. The tests work in temporary folders, with RunInFolder making the folder
// the current one, so outputs are named relative to it.
struct EncodeCase {
  const char* name;
  const char* program;            // under exe/BeSweet/
  std::vector<std::string> args;  // "{tone}" stands for the tone's path
  // RunInFolder opens the wave file itself as standard input, so the encoder gets a regular file
  // there and not a real pipe.
  bool piped;                     // the tone on standard input
  const char* tone;               // "stereo" (48 kHz) or "six" (6 channels, 44.1 kHz)
  const char* output;
  const char* codec;
  const char* format;
  // Compared with the container's overall bitrate, since ProbeAudio asks ffprobe for that one and
  // not the stream's.
  long bitRate;  // expected within a fifth (0: not checked)
};

// Rows driven by a quality, and LameAbr, leave the bitrate unchecked with 0. The arguments reach
// the program without a shell, so the blanks in "movie delay -80ms.mp4" stay within one argument.
// The enc_aacPlus rows expect a bare AAC stream, hence format aac instead of the MP4 names.
const EncodeCase encodeCases[] = {
    {"NeroQualityPiped",
     "neroAacEnc.exe",
     {"-ignorelength", "-q", "0.35", "-if", "-", "-of", "audio.mp4"},
     true,
     "stereo",
     "audio.mp4",
     "aac",
     "mov,mp4,m4a,3gp,3g2,mj2",
     0},
    {"NeroHeCbrPiped",
     "neroAacEnc.exe",
     {"-ignorelength", "-he", "-cbr", "98304", "-if", "-", "-of", "audio.mp4"},
     true,
     "stereo",
     "audio.mp4",
     "aac",
     "mov,mp4,m4a,3gp,3g2,mj2",
     98304},
    {"NeroHev2BrPiped",
     "neroAacEnc.exe",
     {"-ignorelength", "-hev2", "-br", "65536", "-if", "-", "-of", "audio.mp4"},
     true,
     "stereo",
     "audio.mp4",
     "aac",
     "mov,mp4,m4a,3gp,3g2,mj2",
     65536},
    {"NeroLcQualitySixChannels",
     "neroAacEnc.exe",
     {"-ignorelength", "-lc", "-q", "0.5", "-if", "-", "-of", "audio.mp4"},
     true,
     "six",
     "audio.mp4",
     "aac",
     "mov,mp4,m4a,3gp,3g2,mj2",
     0},
    {"NeroTwoPassFromTheWaveFile",
     "neroAacEnc.exe",
     {"-br", "128000", "-ignorelength", "-2pass", "-if", "{tone}", "-of", "movie delay -80ms.mp4"},
     false,
     "stereo",
     "movie delay -80ms.mp4",
     "aac",
     "mov,mp4,m4a,3gp,3g2,mj2",
     128000},
    {"LameAbr", "lame.exe", {"--abr", "128", "-", "audio.mp3"}, true, "stereo", "audio.mp3", "mp3", "mp3", 0},
    {"LameCbr",
     "lame.exe",
     {"-b", "192", "--cbr", "-", "audio.mp3"},
     true,
     "stereo",
     "audio.mp3",
     "mp3",
     "mp3",
     192000},
    {"LameVbr", "lame.exe", {"-V", "4", "-", "audio.mp3"}, true, "stereo", "audio.mp3", "mp3", "mp3", 0},
    {"OggEnc", "oggenc2.exe", {"-q", "0.35", "-", "-o", "audio.ogg"}, true, "six", "audio.ogg", "vorbis", "ogg", 0},
    {"AftenSixChannels", "aften.exe", {"-b", "448", "-", "audio.ac3"}, true, "six", "audio.ac3", "ac3", "ac3", 448000},
    {"AftenStereo", "aften.exe", {"-b", "192", "-", "audio.ac3"}, true, "stereo", "audio.ac3", "ac3", "ac3", 192000},
    {"EncAacPlusLc",
     "enc_aacPlus.exe",
     {"-", "x.aac", "--lc", "--cbr", "131072"},
     true,
     "stereo",
     "x.aac",
     "aac",
     "aac",
     131072},
    {"EncAacPlusHighIs",
     "enc_aacPlus.exe",
     {"-", "x.aac", "--high", "--is", "--cbr", "65536"},
     true,
     "stereo",
     "x.aac",
     "aac",
     "aac",
     65536},
};

class EncoderStandInTest : public ::testing::TestWithParam<EncodeCase> {
 protected:
  TempFolder dir;
};

TEST_P(EncoderStandInTest, LeavesTheEncodedFile) {
  const EncodeCase& c = GetParam();
  // Any word other than "six" gives the stereo tone at 48 kHz, so a misspelt tone in the table
  // would not be noticed here.
  const bool six = std::string(c.tone) == "six";
  const std::string tone = dir / "tone.wav";
  MakeTone(tone, six ? 6 : 2, six ? 44100 : 48000, 3.0);
  std::vector<std::string> argv = {DistPath(std::string("exe/BeSweet/") + c.program)};
  // Replaced only when it is the whole argument; a placeholder inside a longer one would be passed
  // on unchanged.
  for (const std::string& a : c.args) argv.push_back(a == "{tone}" ? tone : a);
  // With an empty input RunInFolder connects the null device, so the row with piped false can only
  // succeed by reading the named file.
  const FolderRun run = RunInFolder(argv, dir.path(), c.piped ? tone : "");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const AudioFacts f = ProbeAudio(dir / c.output);
  EXPECT_EQ(f.codec, c.codec);
  EXPECT_EQ(f.format, c.format);
  EXPECT_EQ(f.channels, six ? 6 : 2);
  EXPECT_EQ(f.rate, six ? 44100 : 48000);
  EXPECT_NEAR(f.seconds, 3.0, 0.1);
  // For 98304 the allowed miss is 19660.8, so about 78643 to 117965 passes. Dividing by 5.0 keeps
  // the fraction.
  if (c.bitRate > 0) EXPECT_NEAR(double(f.bitRate), double(c.bitRate), c.bitRate / 5.0);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, EncoderStandInTest, ::testing::ValuesIn(encodeCases),
                         [](const ::testing::TestParamInfo<EncodeCase>& info) { return std::string(info.param.name); });

struct RefusedCase {
  const char* name;
  const char* program;
  std::vector<std::string> args;
  const char* message;  // part of what standard error says
  // Rows without an output argument still name a file, one that their command line does not
  // mention.
  const char* output;   // must not be left
};

// Each row carries one fault and is otherwise complete, so the message can be tied to it.
// EncAacPlusUnknownSwitch, for instance, does give its bitrate, which leaves --ps as the reason.
// AC-3 has fixed bitrates, with 96 and 112 as neighbours of the 100 asked for. In
// NeroBitrateWithoutValue -br stands last, so nothing follows it to be taken as its value.
const RefusedCase refusedCases[] = {
    {"NeroUnknownSwitch", "neroAacEnc.exe", {"-ignorelength", "-xyz", "-if", "-", "-of", "a.mp4"}, "-xyz", "a.mp4"},
    {"NeroQualityAboveOne", "neroAacEnc.exe", {"-q", "2", "-if", "-", "-of", "a.mp4"}, "-q", "a.mp4"},
    {"NeroWithoutOutput", "neroAacEnc.exe", {"-q", "0.5", "-if", "-"}, "-of", "a.mp4"},
    {"NeroBitrateWithoutValue", "neroAacEnc.exe", {"-if", "-", "-of", "a.mp4", "-br"}, "-br", "a.mp4"},
    {"NeroMissingWaveFile",
     "neroAacEnc.exe",
     {"-br", "128000", "-2pass", "-if", "audio.wav", "-of", "a.mp4"},
     "audio.wav",
     "a.mp4"},
    {"AftenBitrateAc3DoesNotKnow", "aften.exe", {"-b", "100", "-", "a.ac3"}, "-b", "a.ac3"},
    {"AftenWithoutOutput", "aften.exe", {"-b", "192", "-"}, "output", "a.ac3"},
    {"EncAacPlusWithoutBitrate", "enc_aacPlus.exe", {"-", "a.aac", "--lc"}, "--cbr", "a.aac"},
    {"EncAacPlusUnknownSwitch", "enc_aacPlus.exe", {"-", "a.aac", "--ps", "--cbr", "64000"}, "--ps", "a.aac"},
};

class RefusedCommandLineTest : public ::testing::TestWithParam<RefusedCase> {
 protected:
  TempFolder dir;
};

TEST_P(RefusedCommandLineTest, FailsOnStandardErrorAndLeavesNothing) {
  const RefusedCase& c = GetParam();
  const std::string tone = dir / "tone.wav";
  MakeTone(tone, 2, 48000, 0.5);
  std::vector<std::string> argv = {DistPath(std::string("exe/BeSweet/") + c.program)};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  // A valid tone is always on standard input, so bad sound cannot be the cause of the failure.
  // NeroMissingWaveFile names audio.wav, which does not exist beside tone.wav.
  const FolderRun run = RunInFolder(argv, dir.path(), tone);
  EXPECT_NE(run.exitCode, 0);
  // A program that could not be started also has a nonzero code, -1, so it is the message that
  // proves a refusal.
  EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir / c.output));
}

INSTANTIATE_TEST_SUITE_P(CommandLines, RefusedCommandLineTest, ::testing::ValuesIn(refusedCases),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(EncoderStandIn, NeroQualityCountsEveryChannel) {
  TempFolder dir;
  // Index 0 is the stereo encode and index 1 the six-channel one, in the order of the channels
  // array.
  long rates[2] = {};
  const int channels[2] = {2, 6};
  for (int i = 0; i < 2; ++i) {
    const std::string tone = dir / ("tone" + std::to_string(channels[i]) + ".wav");
    MakeTone(tone, channels[i], 48000, 2.0);
    const FolderRun run = RunInFolder(
        {DistPath("exe/BeSweet/neroAacEnc.exe"), "-ignorelength", "-q", "0.35", "-if", "-", "-of", "audio.mp4"},
        dir.path(), tone);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Read within the loop because both encodes write the same audio.mp4.
    rates[i] = ProbeAudio(dir / "audio.mp4").bitRate;
  }
  // Quality, rate and length are equal, so the channel count is the only difference left to
  // explain a higher bitrate.
  EXPECT_GT(rates[1], rates[0]) << "six channels at the same quality take more than two";
}

TEST(EncoderStandIn, ABrokenWaveOnStandardInputFails) {
  TempFolder dir;
  // WriteScript serves here to write a line of plain text, which has no RIFF header.
  WriteScript(dir / "junk.wav", {"not a wave file at all"});
  const FolderRun run = RunInFolder(
      {DistPath("exe/BeSweet/neroAacEnc.exe"), "-ignorelength", "-q", "0.5", "-if", "-", "-of", "audio.mp4"},
      dir.path(), dir / "junk.wav");
  EXPECT_NE(run.exitCode, 0);
  EXPECT_FALSE(run.err.empty());
}

}  // namespace
}  // namespace tolvana::testing
