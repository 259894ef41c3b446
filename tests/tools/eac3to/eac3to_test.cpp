// The eac3to stand-in of the tools tree in its three forms, on tracks made
// by ffmpeg: the survey's lines (the texts the audio stage looks for among
// them), the decode to FLAC with and without -down6, and the demux of a
// container's audio tracks into the current folder under names that carry
// "channels" and the delay of a track that starts late.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "frameserver/io/io_test_support.h"

namespace tolvana::testing {
namespace {

namespace stdfs = std::filesystem;

std::string Eac3to() { return DistPath("exe/eac3/eac3to.exe"); }

// Two seconds of a tone with `channels` channels at 48 kHz, written by ffmpeg with `codec`.
void MakeTone(const std::string& path, int channels, const std::vector<std::string>& codec) {
  // ffmpeg applies options to the next file named, so `codec` must stand after the input and
  // before the output path.
  std::vector<std::string> args = {
      "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2", "-ac", std::to_string(channels)};
  args.insert(args.end(), codec.begin(), codec.end());
  args.push_back(path);
  Ffmpeg(args);
}

// The fixed seed gives the same bytes on each run, so a case can't pass or fail by chance.
void MakeNoise(const std::string& path) {
  std::mt19937 random(7);
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < 200000; ++i) out.put(static_cast<char>(random() & 0xff));
}

// One track to make and the survey expected of it. When `codec` is empty the test writes noise and
// `channels` plays no part.
struct SurveyCase {
  const char* what;
  const char* file;
  int channels;
  std::vector<std::string> codec;  // empty: noise
  std::vector<std::string> lines;  // the survey's lines, in order
};

// Several names tell less than the content, or something else: E-AC-3 under .ac3, a wave file
// under .pcm. The -f s16be and s24le rows write bare samples with no header, so the layout has to
// be found from the bytes. The last two rows give bytes that show no layout, and expect the
// request for parameters in place of a guess.
const SurveyCase surveys[] = {
    {"AC-3", "a.ac3", 2, {"-c:a", "ac3"}, {"AC3, 2.0 channels, 48kHz"}},
    {"E-AC-3 in an .ac3 file", "a.ac3", 6, {"-c:a", "eac3"}, {"E-AC3, 5.1 channels, 48kHz"}},
    {"a DTS core", "a.dts", 2, {"-strict", "-2", "-c:a", "dca"}, {"DTS, 2.0 channels, 48kHz"}},
    {"a wave file named .pcm", "a.pcm", 1, {"-c:a", "pcm_s16le", "-f", "wav"}, {"LPCM, 1.0 channels, 48kHz, 16 bits"}},
    {"headerless 16-bit big-endian PCM",
     "a.pcm",
     2,
     {"-f", "s16be"},
     {"RAW/PCM, 2.0 channels, 16 bits, 48kHz", "The RAW/PCM file seems to have a bitdepth of 16 bits, big endian."}},
    {"headerless 24-bit little-endian PCM",
     "a.lpcm",
     2,
     {"-f", "s24le"},
     {"RAW/PCM, 2.0 channels, 24 bits, 48kHz", "The RAW/PCM file seems to have a bitdepth of 24 bits, little endian."}},
    {"headerless noise", "a.pcm", 2, {}, {"Please specify channel, bitdepth and endian parameters via command line"}},
    {"headerless bytes of one value",
     "a.pcm",
     2,
     {"-f", "u8", "-af", "volume=0"},
     {"Please specify channel, bitdepth and endian parameters via command line"}},
};

// GoogleTest builds a new fixture for each case, so each has its own folder and the rows can share
// file names such as a.ac3.
class Eac3toSurveyTest : public ::testing::TestWithParam<SurveyCase> {
 protected:
  TempFolder folder_;
};

TEST_P(Eac3toSurveyTest, DescribesTheTrack) {
  const SurveyCase& c = GetParam();
  const std::string file = folder_ / c.file;
  if (c.codec.empty())
    MakeNoise(file);
  else
    MakeTone(file, c.channels, c.codec);
  const RunOutput run = RunProgram({Eac3to(), file});
  // The survey belongs on stdout, even when it asks for parameters; stderr must hold no words.
  EXPECT_EQ(Words(run.err), std::vector<std::string>{}) << run.err;
  std::vector<std::string> lines;
  std::istringstream out(run.out);
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  // Whole lists are compared, so an extra, missing or reordered line fails too.
  EXPECT_EQ(lines, c.lines);
}

// Test names may hold only letters, digits and underscores, which rules out the `what` texts, so
// the row's index is used. A row put in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Tracks, Eac3toSurveyTest, ::testing::ValuesIn(surveys),
                         [](const ::testing::TestParamInfo<SurveyCase>& info) { return std::to_string(info.index); });

// One track to decode, whether -down6 is passed, and the channel count the FLAC must then have.
struct DecodeCase {
  const char* what;
  const char* file;
  int channels;
  std::vector<std::string> codec;
  bool down6;
  int flacChannels;
};

// With -down6, 8 channels become 6, while 6 and 2 stay as they are: the switch must not add
// channels. The headerless row also tests the layout by its length: 2 s of 24-bit stereo at 48 kHz
// are 576000 bytes, which read as 16-bit stereo would last 3 s.
const DecodeCase decodes[] = {
    {"E-AC-3 5.1", "a.ac3", 6, {"-c:a", "eac3"}, true, 6},
    {"7.1 PCM mixed down", "a.pcm", 8, {"-c:a", "pcm_s24le", "-f", "wav"}, true, 6},
    {"7.1 PCM kept", "a.pcm", 8, {"-c:a", "pcm_s24le", "-f", "wav"}, false, 8},
    {"headerless PCM", "a.pcm", 2, {"-f", "s24be"}, true, 2},
};

class Eac3toDecodeTest : public ::testing::TestWithParam<DecodeCase> {
 protected:
  TempFolder folder_;
};

// Written in the current folder, as the audio stage names it.
TEST_P(Eac3toDecodeTest, WritesTheWholeTrackAsFlac) {
  const DecodeCase& c = GetParam();
  const std::string file = folder_ / c.file;
  MakeTone(file, c.channels, c.codec);
  // env -C changes the folder for the tool alone, so the relative audio1.flac lands in the test's
  // folder and the test program's own current folder stays as it was.
  std::vector<std::string> argv = {"/usr/bin/env", "-C", folder_.path(), Eac3to(), file, "audio1.flac"};
  if (c.down6) argv.push_back("-down6");
  const RunOutput run = RunProgram(argv);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string flac = folder_ / "audio1.flac";
  EXPECT_EQ(Probe(flac, "codec_name", "a:0"), "flac");
  EXPECT_EQ(Probe(flac, "channels", "a:0"), std::to_string(c.flacChannels));
  // The right sample layout of headerless PCM gives the right length.
  EXPECT_NEAR(std::atof(Probe(flac, "duration", "a:0").c_str()), 2.0, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Tracks, Eac3toDecodeTest, ::testing::ValuesIn(decodes),
                         [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::to_string(info.index); });

// A command line the tool must refuse, and a part of the message it must give on stderr.
struct RefusalCase {
  const char* what;
  std::vector<std::string> arguments;  // {noise}, {tone} and {random}: files of the test
  const char* error;
};

// Placeholders are replaced inside an argument, so {random}.dts becomes the path of random.dts,
// and {tone}.gone becomes tone.ac3.gone, which is never made. The random rows cover the survey,
// the decode and the demux, as each must refuse content it can't identify whatever the extension
// claims.
const RefusalCase refusals[] = {
    {"headerless noise", {"{noise}", "audio1.flac"}, "Please specify channel"},
    {"an output that is not FLAC", {"{tone}", "audio1.wav"}, "only FLAC is written"},
    {"a missing input", {"{tone}.gone", "audio1.flac"}, "cannot read"},
    {"an unknown switch", {"{tone}", "audio1.flac", "-keepDialnorm"}, "unknown switch"},
    {"random bytes named .ac3, surveyed", {"{random}.ac3"}, "cannot tell what"},
    {"random bytes named .dts, surveyed", {"{random}.dts"}, "cannot tell what"},
    {"random bytes named .thd, surveyed", {"{random}.thd"}, "cannot tell what"},
    {"random bytes named .ac3, decoded", {"{random}.ac3", "audio1.flac"}, "cannot tell what"},
    {"random bytes named .dts, demuxed", {"{random}.dts", "-demux"}, "cannot tell what"},
};

class Eac3toRefusalTest : public ::testing::TestWithParam<RefusalCase> {
 protected:
  TempFolder folder_;
};

// All the inputs are made for every case, whichever its arguments name, so that the rows need only
// placeholders.
TEST_P(Eac3toRefusalTest, WritesNothing) {
  const RefusalCase& c = GetParam();
  MakeNoise(folder_ / "noise.pcm");
  MakeTone(folder_ / "tone.ac3", 2, {"-c:a", "ac3"});
  for (const char* extension : {".ac3", ".dts", ".thd"}) {
    // The generator starts afresh for each extension, so the three files hold the same bytes and
    // differ only in name.
    std::mt19937 random(7);
    std::string bytes;
    for (int i = 0; i < 65536; ++i) bytes += static_cast<char>(random());
    // The temporary stream closes at the end of the statement, so the file is whole before the
    // tool runs.
    std::ofstream(folder_ / "random" + extension, std::ios::binary) << bytes;
  }
  std::vector<std::string> argv = {"/usr/bin/env", "-C", folder_.path(), Eac3to()};
  // Taken by value because the placeholders are replaced in it, while the table is const.
  for (std::string a : c.arguments) {
    a = Substituted(Substituted(a, "{noise}", folder_ / "noise.pcm"), "{tone}", folder_ / "tone.ac3");
    argv.push_back(Substituted(a, "{random}", folder_ / "random"));
  }
  const RunOutput run = RunProgram(argv);
  // The exact code matters: env itself ends with 125 to 127 when it can't change folder or start
  // the tool, and that must not pass for a refusal.
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
  // Both output names used in the table are looked for, whichever one the case asked for.
  EXPECT_FALSE(stdfs::exists(folder_ / "audio1.flac"));
  EXPECT_FALSE(stdfs::exists(folder_ / "audio1.wav"));
}

INSTANTIATE_TEST_SUITE_P(Inputs, Eac3toRefusalTest, ::testing::ValuesIn(refusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::to_string(info.index); });

class Eac3toDemuxTest : public ::testing::Test {
 protected:
  TempFolder folder_;
};

// A transport stream with MPEG-2 video, an AC-3 track with it and an MPEG
// audio track that starts 200 ms late.
TEST_F(Eac3toDemuxTest, WritesEachAudioTrackWithChannelsAndDelayInItsName) {
  const std::string source = folder_ / "movie.m2ts";
  // -itsoffset shifts only the input after it, the 660 Hz tone. That tone lasts 2.8 s, so starting
  // at 0.2 s it ends with the others at 3 s.
  Ffmpeg({"-f",         "lavfi",
          "-i",         "testsrc2=size=320x240:rate=25:duration=3",
          "-f",         "lavfi",
          "-i",         "sine=frequency=440:sample_rate=48000:duration=3",
          "-itsoffset", "0.2",
          "-f",         "lavfi",
          "-i",         "sine=frequency=660:sample_rate=48000:duration=2.8",
          "-map",       "0:v",
          "-map",       "1:a",
          "-map",       "2:a",
          "-c:v",       "mpeg2video",
          "-c:a:0",     "ac3",
          "-ac:a:0",    "6",
          "-c:a:1",     "mp2",
          "-ac:a:1",    "2",
          "-f",         "mpegts",
          source});
  // The demux gets a folder of its own, apart from the source, so that all found in it was written
  // by the tool.
  const std::string out = folder_ / "demux";
  stdfs::create_directory(out);
  const RunOutput survey = RunProgram({Eac3to(), source});
  // Tracks are numbered from 1 in the order of the -map options, the video included. The audio
  // tracks are therefore 2 and 3, the numbers their file names must carry below.
  EXPECT_EQ(survey.out, "1: MPEG2, 320x240\n2: AC3, 5.1 channels, 48kHz\n3: MP2, 2.0 channels, 48kHz\n");

  const RunOutput run = RunProgram({"/usr/bin/env", "-C", out, Eac3to(), source, "-demux"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::vector<std::string> names;
  for (const stdfs::directory_entry& entry : stdfs::directory_iterator(out)) names.push_back(entry.path().filename());
  // A directory is listed in no set order. Sorted, "movie - 2" comes before "movie - 3", so
  // names[0] is the AC-3 track.
  std::sort(names.begin(), names.end());
  // This must be an ASSERT, since names[0] and names[1] are read next. A count of two also shows
  // that the video was not written.
  ASSERT_EQ(names.size(), 2u) << "the two audio tracks and nothing else";
  // rfind with position 0 tests only for a prefix, so the rest of the name is left open here.
  EXPECT_EQ(names[0].rfind("movie - 2 - AC3, 5.1 channels, 48kHz", 0), 0u) << names[0];
  EXPECT_EQ(names[0].substr(names[0].size() - 4), ".ac3");
  EXPECT_EQ(names[1].rfind("movie - 3 - MP2, 2.0 channels, 48kHz DELAY ", 0), 0u) << names[1];
  const std::size_t delay = names[1].find("DELAY ");
  // "DELAY " is 6 characters long, so atoi starts at the number and stops at the "ms" after it.
  // Anything from 190 to 210 passes.
  EXPECT_NEAR(std::atoi(names[1].c_str() + delay + 6), 200, 10) << names[1];
  EXPECT_EQ(names[1].substr(names[1].size() - 6), "ms.mp2");
  EXPECT_EQ(Probe(out + "/" + names[0], "channels", "a:0"), "6");
  EXPECT_EQ(Probe(out + "/" + names[1], "codec_name", "a:0"), "mp2");
}

}  // namespace
}  // namespace tolvana::testing
