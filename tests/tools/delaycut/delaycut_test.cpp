// The Delaycut stand-in of the tools tree, run as the audio stage runs it
// (-auto -out <output> <input>) on generated tracks that beep once: the beep
// of the result comes the delay of the input's name later (earlier for a
// negative delay) than the input's, to the frame for compressed kinds and to
// the sample for PCM; the kind stays; the input stays as it was; and a
// track that cannot be moved leaves no output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frameserver/io/io_test_support.h"

namespace tolvana::testing {
namespace {

namespace stdfs = std::filesystem;

std::string Delaycut() { return DistPath("exe/dgindex/Delaycut.exe"); }

// ffmpeg's reading of a headerless .pcm/.lpcm file: the scripts' DVD LPCM.
std::vector<std::string> InputOptions(const std::string& path) {
  const std::string extension = stdfs::path(path).extension().string();
  if (extension == ".pcm" || extension == ".lpcm") return {"-f", "s16be", "-ar", "48000", "-ac", "2"};
  return {};
}

// The time in ms of the first sample above half the loudest, decoded by ffmpeg.
double BeepMs(const std::string& path) {
  std::vector<std::string> argv = {"/usr/bin/ffmpeg", "-nostdin", "-v", "error"};
  for (const std::string& option : InputOptions(path)) argv.push_back(option);
  argv.insert(argv.end(), {"-i", path, "-ac", "1", "-ar", "48000", "-f", "f32le", "-"});
  const RunOutput decoded = RunProgram(argv);
  EXPECT_EQ(decoded.exit_code, 0) << decoded.err;
  std::vector<float> samples(decoded.out.size() / sizeof(float));
  std::memcpy(samples.data(), decoded.out.data(), samples.size() * sizeof(float));
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  for (std::size_t i = 0; i < samples.size(); ++i)
    if (peak > 0 && std::fabs(samples[i]) > peak / 2) return 1000.0 * static_cast<double>(i) / 48000;
  return -1;
}

// Three seconds at 48 kHz, stereo, silent but for a beep at 1 s.
void MakeBeep(const std::string& path, const std::vector<std::string>& codec) {
  std::vector<std::string> args = {
      "-f", "lavfi", "-i", "aevalsrc=exprs='0.5*sin(2*PI*1000*t)*between(t,1,1.2)':s=48000:d=3", "-ac", "2"};
  args.insert(args.end(), codec.begin(), codec.end());
  args.push_back(path);
  Ffmpeg(args);
}

struct KindCase {
  const char* extension;
  std::vector<std::string> codec;  // ffmpeg's output options
  const char* codecName;           // what ffprobe calls the result's codec
  double frameMs;                  // the step a delay is met by
};

const KindCase kinds[] = {
    {"ac3", {"-c:a", "ac3"}, "ac3", 32},
    {"ac3", {"-c:a", "eac3"}, "eac3", 32},
    {"dts", {"-strict", "-2", "-c:a", "dca"}, "dts", 512 / 48.0},
    {"mp2", {"-c:a", "mp2"}, "mp2", 24},
    {"mpa", {"-c:a", "mp2", "-f", "mp2"}, "mp2", 24},
    {"mp3", {"-c:a", "libmp3lame"}, "mp3", 24},
    {"wav", {"-c:a", "pcm_s16le"}, "pcm_s16le", 0},
    {"wav", {"-c:a", "pcm_s24le"}, "pcm_s24le", 0},
    {"pcm", {"-c:a", "pcm_s16be", "-f", "s16be"}, "", 0},
};

struct DelayCase {
  const char* name;  // the file's name, before its extension
  double delayMs;    // what the beep must move by
};

const DelayCase delays[] = {
    {"movie T80 DELAY -200ms", -200},
    {"movie PID 110 delay 200ms", 200},
    {"audio1_ff", 0},
};

class DelaycutTest : public ::testing::TestWithParam<std::tuple<KindCase, DelayCase>> {
 protected:
  TempFolder folder_;
};

TEST_P(DelaycutTest, MovesTheBeepByTheDelayOfTheName) {
  const auto& [kind, delay] = GetParam();
  const std::string input = folder_ / (std::string(delay.name) + "." + kind.extension);
  MakeBeep(input, kind.codec);
  const std::string before = ReadFile(input);
  const std::string output = input + "_fixed_." + kind.extension;
  const RunOutput run = RunProgram({Delaycut(), "-auto", "-out", output, input});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  ASSERT_TRUE(stdfs::exists(output)) << run.out;
  EXPECT_FALSE(stdfs::exists(output + ".part"));
  EXPECT_EQ(ReadFile(input), before) << "the input is left as it was";
  if (*kind.codecName) EXPECT_EQ(Probe(output, "codec_name", "a:0"), kind.codecName);
  // The nearest whole frame, and a sample's worth of rounding.
  const double step = kind.frameMs / 2 + 0.5;
  EXPECT_NEAR(BeepMs(output) - BeepMs(input), delay.delayMs, step) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Kinds, DelaycutTest,
                         ::testing::Combine(::testing::ValuesIn(kinds), ::testing::ValuesIn(delays)),
                         [](const ::testing::TestParamInfo<DelaycutTest::ParamType>& info) {
                           return std::to_string(info.index);
                         });

struct RefusalCase {
  const char* what;
  const char* input;                   // made as a beep unless "missing"
  std::vector<std::string> arguments;  // before the input; {out} is the output
  const char* error;                   // part of the message on standard error
};

const RefusalCase refusals[] = {
    {"a missing input", "missing DELAY 20ms.ac3", {"-auto", "-out", "{out}"}, "cannot read"},
    {"a kind it does not move", "x DELAY 20ms.aac", {"-auto", "-out", "{out}"}, "cannot move a track of the kind"},
    {"a delay longer than the track", "x DELAY -5000ms.ac3", {"-auto", "-out", "{out}"}, "longer than the track"},
    {"a delay longer than the PCM", "x DELAY -5000ms.wav", {"-auto", "-out", "{out}"}, "longer than the track"},
    {"a delay of eleven digits", "x DELAY 99999999999ms.ac3", {"-auto", "-out", "{out}"},
     "the delay of 99999999999 ms in the name"},
    {"a cut of eleven digits from PCM", "x DELAY -99999999999ms.wav", {"-auto", "-out", "{out}"},
     "the delay of -99999999999 ms in the name"},
    {"a delay just past an hour", "x DELAY 3600001ms.mp2", {"-auto", "-out", "{out}"}, "longer than an hour"},
    {"no -auto", "x DELAY 20ms.ac3", {"-out", "{out}"}, "only -auto"},
    {"an unknown switch", "x DELAY 20ms.ac3", {"-auto", "-same", "-out", "{out}"}, "unknown switch"},
    {"no output", "x DELAY 20ms.ac3", {"-auto"}, "-out are needed"},
};

class DelaycutRefusalTest : public ::testing::TestWithParam<RefusalCase> {
 protected:
  TempFolder folder_;
};

TEST_P(DelaycutRefusalTest, LeavesNoOutput) {
  const RefusalCase& c = GetParam();
  const std::string input = folder_ / c.input;
  const std::string extension = stdfs::path(input).extension().string();
  if (std::string(c.input).rfind("missing", 0) != 0)
    MakeBeep(input,
             extension == ".aac" ? std::vector<std::string>{"-c:a", "aac", "-f", "adts"} : std::vector<std::string>{});
  const std::string output = folder_ / "fixed";
  std::vector<std::string> argv = {Delaycut()};
  for (const std::string& a : Substituted(c.arguments, "{out}", output)) argv.push_back(a);
  argv.push_back(input);
  const RunOutput run = RunProgram(argv);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
  EXPECT_FALSE(stdfs::exists(output));
  EXPECT_FALSE(stdfs::exists(output + ".part"));
}

INSTANTIATE_TEST_SUITE_P(Inputs, DelaycutRefusalTest, ::testing::ValuesIn(refusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace tolvana::testing
