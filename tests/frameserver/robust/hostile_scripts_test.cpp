// Scripts whose values lie at the edges of what they hold (0, -1, INT_MAX,
// INT_MIN, huge and NaN floats), huge sizes, unbounded counts, endless
// recursion and self-reference, each opened and played briefly in a child
// process of its own: each gives the script error it should, with its
// line, and nothing crashes or hangs. Among them are the inputs the fuzz
// run (job_script_fuzz_test.cpp) found crashing or hanging.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "frameserver/capi/engine.h"
#include "frameserver/core/test_support.h"
#include "frameserver/io/io_test_support.h"
#include "sandbox.h"
#include "script_play.h"

namespace tolvana::fs::test {
namespace {

struct Hostile {
  std::string script;   // the file is hostile.avs; "\n" line ends
  const char* message;  // a part of the error's text
  int line;             // the line the error names; 0: not checked
};

std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

const std::string kYv12 = "BlankClip(length=10, width=64, height=48, pixel_type=\"YV12\")";
const std::string kIntMin = "(-2147483647-1)";

const Hostile kHostile[] = {
    // Crop and AddBorders: sums of the arguments overflowed an int (SIGSEGV).
    {"BlankClip().Crop(2147483647, 0, 8, 8)", "lies outside the picture", 1},
    {kYv12 + ".Crop(2147483646, 0, 8, 8)", "lies outside the picture", 1},
    {"BlankClip().Crop(0, 0, " + kIntMin + ", 0)", "lies outside the picture", 1},
    {"BlankClip().Crop(2147483646, 0, " + kIntMin + ", 0)", "lies outside the picture", 1},
    {kYv12 + "\nc = last\ncrop(c,0,2147483646,32,32)", "lies outside the picture", 3},  // found by the fuzz run
    {"BlankClip().CropBottom(" + kIntMin + ")", "lies outside the picture", 1},
    {"BlankClip().AddBorders(2147483647, 0, 0, 0)", "is not possible", 1},
    {kYv12 + ".AddBorders(2147483646, 0, 2147483646, 0)", "is not possible", 1},
    {"BlankClip(width=8192, height=8192).AddBorders(8192, 8192, 0, 0)", "MiB a frame may have", 1},
    // Huge frames aborted in an allocation.
    {"BlankClip(width=100000, height=100000)", "is not possible", 1},
    {"BlankClip(width=16384, height=16384)", "MiB a frame may have", 1},
    {"ColorBars(width=16384, height=16384)", "MiB a frame may have", 1},
    {"BlankClip(width=16384, height=16384, pixel_type=\"Y8\").ConvertToYV24()", "MiB a frame may have", 1},
    {"BlankClip(width=16, height=16384, pixel_type=\"Y8\").AssumeFieldBased().Weave()", "is not possible", 1},
    {"BlankClip().Spline36Resize(16385, 16)", "is not possible", 1},
    {"BlankClip().BilinearResize(-1, 16)", "is not possible", 1},
    {"BlankClip().LanczosResize(64, 64, 0, 0, 1000000000.0, 480)", "source window", 1},
    {"BlankClip().BilinearResize(64, 64, 0.0/0.0, 0, 640, 480)", "source window", 1},
    {"FFVideoSource(\"absent.mkv\", width=100000)", "is not possible", 1},
    // Frame counts.
    {"BlankClip(length=2147483647)", "more than the 10000000", 1},
    {"BlankClip(length=10000000) + BlankClip(length=10000000)", "more than the 10000000", 1},
    {"BlankClip(length=10000000).SelectEvery(1, 0, 0)", "more than the 10000000", 1},
    {"BlankClip(length=10000000).Loop(2)", "more than the 10000000", 1},
    {"BlankClip(length=10).Loop(2147483647, 0, 0)", "more than the 10000000", 1},
    {"BlankClip(length=10000000).SeparateFields()", "more than the 10000000", 1},
    {"BlankClip(length=10000000, fps=1).ChangeFPS(2147483647)", "more than the 10000000", 1},
    {"BlankClip().Trim(2147483647, end=" + kIntMin + ")", "end must not lie before", 1},
    // Frame rates: numerators and denominators overflowed.
    {"BlankClip().AssumeFPS(2147483647, 1).SeparateFields()", "frame rate", 1},
    {"BlankClip().AssumeFPS(2147483647, 1).tdecimate()", "frame rate", 1},
    {"BlankClip().AssumeScaledFPS(2147483647, 1)", "frame rate", 1},
    {"BlankClip().AssumeFPS(1, 0)", "must be positive", 1},
    {"BlankClip().AssumeFPS(0.0/0.0)", "must be positive", 1},
    {"BlankClip().AssumeFPS(1.0/0.0)", "must be positive", 1},
    {"BlankClip().AssumeFPS(2147483647, 1, sync_audio=true)", "sample rate would become", 1},
    {"BlankClip(fps=0.3, fps_denominator=1)", "frame rate 0/1 is not possible", 1},
    {"BlankClip(fps=1.0/0.0, fps_denominator=1)", "numerator must be at most", 1},
    // Sound.
    {"BlankClip(audio_rate=2147483647)", "bad audio settings", 1},
    {"BlankClip().DelayAudio(1.0/0.0)", "is not possible", 1},
    {"BlankClip().DelayAudio(0.0/0.0)", "is not possible", 1},
    {"BlankClip().DelayAudio(100000000000.0)", "is not possible", 1},
    {"BlankClip().SSRC(2147483647)", "sample rate must lie between", 1},
    {"BlankClip().TimeStretch(tempo=0.001)", "between 1 and 10000", 1},  // found by the fuzz run: a hang
    {"BlankClip().TimeStretch(tempo=16385, rate=256, pitch=1.0/0.0)", "between 1 and 10000", 1},  // a hang
    {"BlankClip(audio_rate=384000).TimeStretch(tempo=50)", "sample rates up to 192000", 1},       // an exception
    {"NicLPCMSource(\"hostile.avs\", 48000, 16, 2147483647)", "channels between 1 and 64", 1},
    {"GetChannel(BlankClip()" + Repeated(", 1", 65) + ")", "65 audio channels are not possible", 1},
    // Pixel filters given NaN or infinity.
    {"BlankClip().Blur(0.0/0.0)", "the amount must lie between", 1},
    {"BlankClip(pixel_type=\"YV12\").Tweak(cont=1.0/0.0)", "must be finite", 1},
    {"BlankClip(pixel_type=\"YV12\").Tweak(hue=0.0/0.0)", "hue must lie between", 1},
    {kYv12 + ".FrameEvaluate(\"x = IsCombedTIVTC(last, cthresh=2147483647)\")", "cthresh must lie between", 0},
    // Numbers and strings.
    {"x = MulDiv(1, 1, 0)", "division by zero", 1},
    {"x = 7 % 0", "division by zero", 1},
    {"x = FillStr(1048576, \"abcdefghijklmnopqrstuvwxyz\")", "longer than 16777216", 1},
    {"function d(string s, int n) { return n == 0 ? s : d(s + s, n - 1) }\nx = d(\"abcdefgh\", 40)", "longer than", 1},
    // Recursion, self-reference and depth.
    {"function f(int n) { return n == 0 ? 0 : f(n - 1) + f(n - 1) }\nx = f(60)", "evaluation steps", 1},
    {"c = " + kYv12 + "\nc = ScriptClip(c, \"c\")\nc", "frame requests nest more than", 0},
    {"a = " + kYv12 + "\n" + Repeated("a = a.KillAudio()\n", 1001) + "a", "clips would stand one on another", 1002},
    {"DirectShowSource(\"hostile.avs\")", "recursion too deep", 0},
    {"Import(\"/dev/zero\")", "couldn't open", 1},
    {"mpeg2source(\"/dev/zero\")", "cannot open", 1},
};

// Scripts at the same edges that are no error: the values are taken in or
// bounded, and the script plays within a few seconds.
const std::string kBounded[] = {
    // autocrop measured `samples` frames, 2^31 of them on a 100-frame clip (hours).
    "BlankClip(length=100, width=704, height=432, pixel_type=\"YV12\", color=$808080).AddBorders(8,72,8,72)\n"
    "autocrop(mode=0, samples=2147483647)",
    "BlankClip(length=100, width=64, height=48, pixel_type=\"YV12\").autocrop(mode=0, leftAdd=2147483647, "
    "topAdd=" +
        kIntMin + ", rightAdd=2147483647, bottomAdd=" + kIntMin + ", samples=" + kIntMin + ")",
    "BlankClip().Trim(0, " + kIntMin + ")",
    "BlankClip().Trim(" + kIntMin + ", 2147483647)",
    "BlankClip().Trim(" + kIntMin + ", end=2147483647)",
    "BlankClip().Trim(0, length=2147483647)",
    "BlankClip().SelectEvery(2147483647, 0)",
    "BlankClip().SelectRangeEvery(2147483647, 2147483647, 2147483647)",
    "BlankClip(length=10).Loop(-1)",
    "x = " + kIntMin + " / -1\ny = " + kIntMin + " % -1\nz = Rand(" + kIntMin + ") + Abs(" + kIntMin + ")\nBlankClip()",
    "x = Round(1.0/0.0) + Int(0.0/0.0) + Ceil(-1.0/0.0) + Floor(340282346638528859811704183484516925440.0)\n"
    "BlankClip()",
    "a = " + kYv12 + "\n" + Repeated("a = a.KillAudio()\n", 1000) + "a",
    "SetMemoryMax(2147483647)\nBlankClip()",
};

// The script in hostile.avs of a fresh folder, opened and played in a child.
SandboxOutcome PlayInSandbox(const std::string& script, const SandboxLimits& limits) {
  tolvana::testing::TempFolder dir;
  if (dir.path().empty()) throw std::runtime_error("no test folder");
  const std::string path = dir / "hostile.avs";
  std::ofstream(path, std::ios::binary) << tolvana::testing::WithCrLf(script);
  return RunSandboxed(
      [&] {
        if (chdir(dir.path().c_str()) != 0) throw std::runtime_error("no working folder");
        auto env = CreateScriptEnvironment();
        OpenAndPlayBriefly(*env, path);
      },
      limits);
}

class HostileScriptTest : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileScriptTest, GivesItsScriptErrorAndNothingWorse) {
  const Hostile& h = GetParam();
  const SandboxLimits limits;
  const SandboxOutcome outcome = PlayInSandbox(h.script, limits);
  ASSERT_EQ(outcome.kind, SandboxOutcome::Kind::ScriptError) << Describe(outcome, limits);
  EXPECT_NE(outcome.text.find(h.message), std::string::npos) << outcome.text;
  if (h.line)
    EXPECT_NE(outcome.text.find("hostile.avs, line " + std::to_string(h.line) + ")"), std::string::npos)
        << outcome.text;
}

INSTANTIATE_TEST_SUITE_P(Scripts, HostileScriptTest, ::testing::ValuesIn(kHostile),
                         [](const ::testing::TestParamInfo<Hostile>& i) { return RowName(i.index, i.param.script); });

class BoundedScriptTest : public ::testing::TestWithParam<std::string> {};

TEST_P(BoundedScriptTest, PlaysWithinSeconds) {
  SandboxLimits limits;
  limits.seconds = 5;
  const SandboxOutcome outcome = PlayInSandbox(GetParam(), limits);
  EXPECT_EQ(outcome.kind, SandboxOutcome::Kind::Finished) << Describe(outcome, limits);
}

INSTANTIATE_TEST_SUITE_P(Scripts, BoundedScriptTest, ::testing::ValuesIn(kBounded),
                         [](const ::testing::TestParamInfo<std::string>& i) { return RowName(i.index, i.param); });

}  // namespace
}  // namespace tolvana::fs::test
