// The internal filters and functions of users' own scripts by their
// documented rules: frame counts, the sound, the pictures where a value is
// known, the errors, and a source script played through the renderer with
// its sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "frameserver/capi/engine.h"
#include "frameserver/core/test_support.h"
#include "frameserver/io/io_test_support.h"

namespace tolvana::fs::test {
namespace {

// Evaluates a script in the caller's environment under the name test.avs and hands back the value
// of its last expression. Nothing is caught here: a ScriptError goes up to the test, which either
// expects it, as ErrorTest does, or reports it. The helper requests no frame, so an error that
// arises while a picture is being made shows itself only once the test calls GetFrame.
Value RunText(Environment& env, const std::string& script) { return env.EvaluateText(script, "test.avs"); }

// RunText for scripts whose value is a clip. An error is recorded with its message and then thrown
// on, as there is no clip to return and a caller that went on with an empty pointer would crash at
// its next GetVideoInfo or GetFrame. Tests without a catch of their own end there, since
// GoogleTest turns the escaping exception into a failure; those that catch ScriptError themselves,
// such as PixelTest, report the same message a second time.
ClipPtr RunClip(Environment& env, const std::string& script) {
  try {
    // The conversion to a clip stands inside the try too, so a ScriptError from either step is
    // logged with its text. Frames are requested later by the callers, outside this block, and
    // errors raised then are theirs to handle.
    return RunText(env, script).as_clip();
  } catch (const ScriptError& e) {
    ADD_FAILURE() << e.what();
    throw;
  }
}

// Values of script expressions.
struct ValueCase {
  // ValueTest puts this between triple quotes, so a row must not hold three double quotes side by
  // side; single ones, newlines and assignments are fine. With several statements, as in "c =
  // BlankClip(...)\nStackHorizontal(c, c, c).Width()", the last one gives the value.
  const char* script;
  // The comparison is between texts, so the form counts as well as the number: an int reads "48",
  // a bool "true" or "false", a float has six decimals, as in "50.000000" for a doubled rate of
  // 25. A row thereby checks the type of the result too: a frame rate returned as the int 24 would
  // read "24" and fail against "24.000000".
  const char* expected;  // the value as String() writes it
};

// Frame counts follow from short sums. FadeOut(4) adds one frame, FadeOut0 none, FadeIO2 two at
// each end (10 + 4); Dissolve loses its overlap at both joins, 3 * 10 - 2 * 3 = 24. Pulldown(1, 4)
// on 102 frames gets 40 from the twenty full fives and frame 101 from the remainder. ConvertFPS
// keeps the duration, 10 * 60 / 25 = 24. SkewRows(-4) puts 64 * 48 = 3072 pixels in rows of 60,
// which is 51.2 rows, hence 52. AudioTrim's half second is 12.5 frames, rounded up to 13.
const ValueCase kValues[] = {
    {"Hex(255)", "FF"},
    {"Hex(0)", "0"},
    {"NOP()", "0"},
    {"Defined(UnDefined())", "false"},
    {"StrLen(Time(\"%Y\"))", "4"},
    {"ScriptName()", ""},
    // Statements split by chr(13) alone, as runtime scripts join them.
    {"Eval(\"a = 3\" + chr(13) + \"b = a * 2\" + chr(13) + \"b\")", "6"},
    {"Eval(\"a = 3\" + chr(13) + chr(10) + \"a + 1\")", "4"},
    // Clip properties of the new filters.
    {"BlankClip(length=10, width=64, height=48, pixel_type=\"YV12\").TurnLeft().Width()", "48"},
    {"c = BlankClip(length=10, width=64, height=48, pixel_type=\"YV12\")\nStackHorizontal(c, c, c).Width()", "192"},
    {"c = BlankClip(length=10, width=64, height=48)\nStackVertical(c, c.Loop(2)).Framecount()", "20"},
    {"c = BlankClip(length=10, fps=25)\nInterleave(c, c).FrameRate()", "50.000000"},
    {"BlankClip(length=10).FadeOut(4).Framecount()", "11"},
    {"BlankClip(length=10).FadeOut0(4).Framecount()", "10"},
    {"BlankClip(length=10).FadeIO2(4).Framecount()", "14"},
    {"c = BlankClip(length=10)\nDissolve(c, c, c, 3).Framecount()", "24"},
    {"BlankClip(length=10, pixel_type=\"YV12\", width=64, height=48).UToY().Width()", "32"},
    {"c = BlankClip(length=10, pixel_type=\"YV12\", width=64, height=48)\nYToUV(c, c).Width()", "128"},
    {"c = BlankClip(length=10, pixel_type=\"YV24\", width=64, height=48)\nYToUV(c, c).IsYV24()", "true"},
    // UToY8, VToY8: the chroma plane as Y8, of whatever size it has.
    {"BlankClip(length=10, pixel_type=\"YV12\", width=64, height=48).UToY8().IsY8()", "true"},
    {"BlankClip(length=10, pixel_type=\"YV12\", width=64, height=48).VToY8().Height()", "24"},
    {"BlankClip(length=10, pixel_type=\"YV16\", width=68, height=48).UToY8().Width()", "34"},
    {"BlankClip(length=10, pixel_type=\"YV411\", width=64, height=48).VToY8().Width()", "16"},
    {"BlankClip(length=10, pixel_type=\"YV24\", width=64, height=48).VToY8().Framecount()", "10"},
    // Blackness is BlankClip by its older name.
    {"Blackness(length=12, pixel_type=\"YV12\").Framecount()", "12"},
    {"Blackness(BlankClip(width=64, height=48)).Width()", "64"},
    // Subtract: the longer clip's length, the first clip's rate.
    {"Subtract(BlankClip(length=10), BlankClip(length=20, fps=30)).Framecount()", "20"},
    {"Subtract(BlankClip(length=20, fps=30), BlankClip(length=10)).FrameRate()", "30.000000"},
    // Preroll and Echo give their (first) clip's properties.
    {"BlankClip(length=33).Preroll(video=10, audio=2.0).Framecount()", "33"},
    {"Echo(BlankClip(length=7, fps=30), BlankClip(length=70)).Framecount()", "7"},
    {"Echo(BlankClip(length=7, audio_rate=22050), BlankClip(length=70)).AudioRate()", "22050"},
    // The channel filters' formats; a merge has its first clip's length.
    {"BlankClip(pixel_type=\"RGB24\").ShowRed().IsRGB24()", "true"},
    {"BlankClip(pixel_type=\"RGB32\").ShowGreen(\"yv12\").IsYV12()", "true"},
    {"BlankClip(pixel_type=\"RGB32\").ShowAlpha(\"Y8\").IsY8()", "true"},
    {"c = BlankClip(pixel_type=\"RGB32\")\nMergeRGB(c, c, c).IsRGB32()", "true"},
    {"c = BlankClip(pixel_type=\"RGB32\")\nMergeRGB(c, c, c, \"RGB24\").IsRGB24()", "true"},
    {"MergeRGB(BlankClip(length=10), BlankClip(length=20), BlankClip(length=5)).Framecount()", "10"},
    {"MergeARGB(BlankClip(length=7, pixel_type=\"YV12\"), BlankClip(), BlankClip(), BlankClip()).Framecount()", "7"},
    // MaskHS: a Y8 mask at the size of the chroma planes.
    {"BlankClip(pixel_type=\"YV12\", width=64, height=48).MaskHS().IsY8()", "true"},
    {"BlankClip(pixel_type=\"YV12\", width=64, height=48).MaskHS().Width()", "32"},
    {"BlankClip(pixel_type=\"YV12\", width=64, height=48).MaskHS().Height()", "24"},
    {"BlankClip(pixel_type=\"YUY2\", width=64, height=48).MaskHS().Width()", "32"},
    {"BlankClip(pixel_type=\"YUY2\", width=64, height=48).MaskHS().Height()", "48"},
    {"BlankClip(pixel_type=\"YV24\", width=64, height=48).MaskHS().Width()", "64"},
    {"BlankClip(pixel_type=\"YV411\", width=64, height=48).MaskHS().Width()", "16"},
    {"BlankClip(pixel_type=\"YV411\", width=64, height=48).MaskHS().Height()", "48"},
    {"BlankClip(pixel_type=\"YV411\", width=64, height=48).MaskHS().IsY8()", "true"},
    // Pulldown: two frames of every five, at two fifths of the rate, as frames.
    {"BlankClip(length=100, fps=60).Pulldown(0, 3).Framecount()", "40"},
    {"BlankClip(length=100, fps=60).Pulldown(0, 3).FrameRate()", "24.000000"},
    {"BlankClip(length=102, fps=60).Pulldown(1, 4).Framecount()", "41"},
    {"BlankClip(width=64, height=48).SeparateFields().Pulldown(0, 3).IsFieldBased()", "false"},
    {"BlankClip(pixel_type=\"YV12\", width=64, height=48).SincResize(100, 60, taps=8).Width()", "100"},
    // Columns and rows dealt out to frames and woven back.
    {"BlankClip(length=10, width=64, height=48, fps=25).SeparateColumns(4).Framecount()", "40"},
    {"BlankClip(length=10, width=64, height=48, fps=25).SeparateColumns(4).Width()", "16"},
    {"BlankClip(length=10, width=64, height=48, fps=25).SeparateColumns(4).FrameRate()", "100.000000"},
    {"BlankClip(length=10, width=64, height=48, pixel_type=\"YV12\").SeparateRows(3).Height()", "16"},
    {"BlankClip(length=10, width=64, height=48).WeaveColumns(3).Framecount()", "4"},
    {"BlankClip(length=10, width=64, height=48).WeaveColumns(3).Width()", "192"},
    {"BlankClip(length=10, width=64, height=48, fps=30).WeaveRows(3).FrameRate()", "10.000000"},
    {"BlankClip(length=10, width=64, height=48, pixel_type=\"YUY2\").WeaveRows(2).Height()", "96"},
    {"BlankClip(length=10, width=64, height=48, pixel_type=\"YUY2\").SeparateColumns(16).Width()", "4"},
    // SkewRows: width + skew, the height rounded up to hold every pixel.
    {"BlankClip(width=64, height=48, pixel_type=\"Y8\").SkewRows(1).Width()", "65"},
    {"BlankClip(width=64, height=48, pixel_type=\"Y8\").SkewRows(1).Height()", "48"},
    {"BlankClip(width=64, height=48).SkewRows(-4).Height()", "52"},
    {"BlankClip(width=64, height=48, pixel_type=\"YUY2\").SkewRows(-62).Height()", "1536"},
    {"BlankClip(length=10, width=64, height=48, pixel_type=\"YV12\").Bob().Framecount()", "20"},
    {"BlankClip(length=10, width=64, height=48, pixel_type=\"YV12\").Bob(height=96).Height()", "96"},
    {"BlankClip(length=10, width=64, height=48).DoubleWeave().Framecount()", "20"},
    {"BlankClip(length=10, width=64, height=48).SeparateFields().DoubleWeave().Height()", "48"},
    {"BlankClip(audio_rate=48000).ResampleAudio(48000000, 1001).AudioRate()", "47952"},
    {"BlankClip(audio_rate=44100).AssumeSampleRate(48000).AudioRate()", "48000"},
    {"AudioDubEx(BlankClip(), BlankClip().KillAudio()).HasAudio()", "false"},
    {"BlankClip(stereo=true).GetLeftChannel().AudioChannels()", "1"},
    {"c = BlankClip(stereo=false)\nMonoToStereo(c, c).AudioChannels()", "2"},
    {"ColorBars().AudioBits()", "16"},
    {"BlankClip(length=10, fps=25).ConvertFPS(60).Framecount()", "24"},
    {"BlankClip(length=10, fps=25).ConvertFPS(60).FrameRate()", "60.000000"},
    {"BlankClip(length=100, fps=25).AudioTrim(1.0, 2.0).Framecount()", "25"},
    {"BlankClip(length=100, fps=25).AudioTrim(1.0, -0.5).Framecount()", "13"},
    {"BlankClip(length=100, fps=25, audio_rate=48000).KillVideo().AudioTrim(1.0, length=0.5).AudioLength()", "24000"},
    {"BlankClip(length=100, fps=25, audio_rate=48000).KillVideo().AudioTrim(3.0, 0).AudioLength()", "48000"},
    {"MessageClip(\"Hi\").Framecount()", "240"},
    {"MessageClip(\"Hi\", 320, 200).Width()", "320"},
    {"BlankClip(length=20).ApplyRange(2, 5, \"Invert\").Framecount()", "20"},
    {"BlankClip(pixel_type=\"YV12\").Histogram().Width()", "896"},
    {"BlankClip(pixel_type=\"YV12\", length=7).ColorYUV(showyuv=true).Width()", "512"},
    {"BlankClip(pixel_type=\"YV12\", length=7).ColorYUV(showyuv=true).Framecount()", "7"},
    {"BlankClip(pixel_type=\"YV12\", height=100).Histogram(\"levels\").Height()", "224"},
    {"BlankClip(pixel_type=\"YV12\", height=240).Histogram(\"Color\").Height()", "256"},
    {"BlankClip(pixel_type=\"YV12\", height=480).Histogram(\"color2\").Height()", "480"},
    {"BlankClip(pixel_type=\"YV12\").Histogram(\"luma\").Width()", "640"},
};

// The fixture adds nothing to GoogleTest's own; it names the suite and sets its parameter type.
// Four tables share it, kValues, kBitValues, kNumericValues and kClipPropertyValues, each through
// an INSTANTIATE_TEST_SUITE_P with a prefix of its own. A further table of ValueCase rows
// therefore needs another instantiation with a new prefix and no new test body.
class ValueTest : public ::testing::TestWithParam<ValueCase> {};

// Runs one row: the script goes through Eval, its value through String(), and the text is compared
// with the row's. A ScriptError counts as a failure here, unlike in ErrorTest, and is caught so
// that its message can be printed beside the script that caused it.
TEST_P(ValueTest, GivesTheDocumentedValue) {
  // The environment is for this row alone, so that a variable, or a global such as
  // OPT_dwChannelMask, assigned by one script does not decide the result of the next. Rows may
  // thus run in any order, or singly through a test filter.
  auto env = CreateScriptEnvironment();
  try {
    // For the first row this evaluates String(Eval("""Hex(255)""")). Eval is what lets a row hold
    // several statements, since String() takes one expression, and the triple quotes let the inner
    // script keep its own double quotes as they are. Because String() comes last, as_string() fits
    // a row whether its script yields an int, a float, a bool or a string.
    EXPECT_EQ(RunText(*env, std::string("String(") + "Eval(\"\"\"" + GetParam().script + "\"\"\"))").as_string(),
              GetParam().expected)
        << GetParam().script;
  } catch (const ScriptError& e) {
    ADD_FAILURE() << GetParam().script << ": " << e.what();
  }
}

// GoogleTest requires the names within one instantiation to differ and to consist of letters,
// digits and underscores, which raw script text does not meet, so a name generator is needed. It
// is handed the row's index as well as its script, as scripts may be alike from row to row.
INSTANTIATE_TEST_SUITE_P(Cases, ValueTest, ::testing::ValuesIn(kValues),
                         [](const auto& i) { return RowName(i.index, i.param.script); });

// Bit functions of 32-bit ints, under each of their names; shifts past 31
// leave no bit (or only the sign), rotations take any count.
const ValueCase kBitValues[] = {
    {"BitAnd(5, 6)", "4"},
    {"BitOr(5, 6)", "7"},
    {"BitOr(4, 2)", "6"},
    {"BitXor(5, 6)", "3"},
    {"BitXor(4, 2)", "6"},
    {"BitNot(5)", "-6"},
    {"BitLShift(5, 2)", "20"},
    {"BitShl(1, 31)", "-2147483648"},
    {"BitSal(1, 32)", "0"},
    {"BitLShift(-1, 40)", "0"},
    {"BitRShiftA(-42, 1)", "-21"},
    {"BitSar(-42, 32)", "-1"},
    {"BitRShiftA(42, 40)", "0"},
    {"BitRShiftL(-42, 1)", "2147483627"},
    {"BitShr(-1, 32)", "0"},
    {"BitRotateL(-2147483642, 1)", "13"},
    {"BitRol(1, 32)", "1"},
    {"BitRol(1, -1)", "-2147483648"},
    {"BitRotateR(-2147483642, 1)", "1073741827"},
    {"BitRor(1, 33)", "-2147483648"},
    {"BitTest(3, 1)", "true"},
    {"BitTst(3, 31)", "false"},
    {"BitTest(-1, 31)", "true"},
    {"BitSet(-2147483647 - 1, 0)", "-2147483647"},
    {"BitSet(0, 31)", "-2147483648"},
    {"BitClear(-1, 0)", "-2"},
    {"BitClr(-1, 31)", "2147483647"},
    {"BitChange(5, 0)", "4"},
    {"BitChg(-1, 31)", "2147483647"},
    {"BitSetCount(0)", "0"},
    {"BitSetCount(127)", "7"},
    {"BitSetCount(-1)", "32"},
};

// Worked in hexadecimal: -2147483642 is 0x80000006, so rotating left by 1 brings the top bit round
// and gives 0x0000000D, 13, while rotating right gives 0x40000003, 1073741827. -42 is 0xFFFFFFD6;
// the logical shift right by 1 fills with 0 and gives 0x7FFFFFEB, 2147483627, where the arithmetic
// one keeps the sign and gives -21. BitRol(1, -1) acts as a rotation right by 1 and moves bit 0 to
// bit 31. The lowest int is written as -2147483647 - 1, since 2147483648 by itself lies past the
// int range.
INSTANTIATE_TEST_SUITE_P(Bits, ValueTest, ::testing::ValuesIn(kBitValues),
                         [](const auto& i) { return RowName(i.index, i.param.script); });

// Hyperbolic functions, Spline (natural cubic or the polygon, the end
// segment going on outside the points) and the continued fractions whose
// numerator and denominator stay within the limit.
const ValueCase kNumericValues[] = {
    {"Sinh(0)", "0.000000"},
    {"Sinh(1)", "1.175201"},
    {"Cosh(0)", "1.000000"},
    {"Cosh(1)", "1.543081"},
    {"Tanh(1)", "0.761594"},
    {"Tanh(-1)", "-0.761594"},
    {"Spline(5, 0,0, 10,10, 20,0, false)", "5.000000"},
    {"Spline(5, 0,0, 10,10, 20,0, true)", "6.875000"},
    {"Spline(5, 0,0, 10,10, 20,0)", "6.875000"},
    {"Spline(15, 0,0, 10,10, 20,0, cubic=true)", "6.875000"},
    {"Spline(10, 0,0, 10,10, 20,0)", "10.000000"},
    {"Spline(3, 0,0, 10,20)", "6.000000"},
    {"Spline(30, 0,0, 10,10, 20,0, false)", "-10.000000"},
    {"Spline(-5, 0,0, 10,10, 20,0, false)", "-5.000000"},
    {"Spline(3.5, 0,1, 2,4, 5,-2, 9,3)", "1.405773"},
    {"Spline(7, 0,1, 2,4, 5,-2, 9,3)", "-1.469466"},
    {"Spline(10, 0,1, 2,4, 5,-2, 9,3)", "5.480916"},
};

// The cubic rows can be checked by hand for the points (0,0), (10,10), (20,0). With no curvature
// at either end the second derivative at the middle point is -0.3, and at x = 5 the curve lies
// 0.375 * 0.3 * 100 / 6 = 1.875 above the chord's 5, hence 6.875. The same result without the last
// argument shows that cubic is the default. Outside its points the polygon goes on with the end
// slope, so -1 from (20,0) gives -10 at 30. Two points give a straight line, 6 at x = 3.
INSTANTIATE_TEST_SUITE_P(Numeric, ValueTest, ::testing::ValuesIn(kNumericValues),
                         [](const auto& i) { return RowName(i.index, i.param.script); });

// The sample count in parts and as text, the 4:1:1 test, and the settings
// that only AviSynth's own cache and wave output use.
const ValueCase kClipPropertyValues[] = {
    {"BlankClip(length=100, fps=25, audio_rate=48000).AudioLengthLo()", "192000"},
    {"BlankClip(length=100, fps=25, audio_rate=48000).AudioLengthLo(100000)", "92000"},
    {"BlankClip(length=100, fps=25, audio_rate=48000).AudioLengthHi()", "0"},
    {"BlankClip(length=100, fps=25, audio_rate=48000).AudioLengthHi(100000)", "1"},
    {"BlankClip(length=100, fps=25, audio_rate=48000).AudioLengthS()", "192000"},
    {"BlankClip(length=100, fps=25).KillAudio().AudioLengthS()", "0"},
    {"BlankClip(pixel_type=\"YV12\").IsYV411()", "false"},
    // 4:1:1: its tests and sizes, made as a blank clip or by conversion.
    {"BlankClip(pixel_type=\"YV411\").IsYV411()", "true"},
    {"BlankClip(pixel_type=\"YV411\").PixelType()", "YV411"},
    {"BlankClip(pixel_type=\"YV411\").IsPlanar() && BlankClip(pixel_type=\"YV411\").IsYUV()", "true"},
    {"BlankClip(pixel_type=\"YV12\").ConvertToYV411().IsYV411()", "true"},
    {"BlankClip(pixel_type=\"YV411\").ConvertToYV16().IsYV16()", "true"},
    {"BlankClip(pixel_type=\"YV411\").ConvertToYV411().IsYV411()", "true"},
    {"BlankClip(pixel_type=\"YV411\").UToY().Width()", "160"},
    {"c = BlankClip(width=64, height=48, pixel_type=\"YV411\")\nYToUV(c.UToY(), c.VToY(), c).IsYV411()", "true"},
    {"BlankClip(width=64, height=48, pixel_type=\"YV411\").TurnLeft().IsYV411()", "true"},
    {"BlankClip(length=7).SetCacheHints(0, 0).Framecount()", "7"},
    {"BlankClip(length=7)\nSetCacheHints(0, 0)\nFramecount()", "7"},
    {"global OPT_AllowFloatAudio = true\nOPT_AllowFloatAudio", "true"},
    {"global OPT_UseWaveExtensible = true\nOPT_UseWaveExtensible", "true"},
    {"global OPT_VDubPlanarHack = true\nOPT_VDubPlanarHack", "true"},
    {"global OPT_dwChannelMask = 63\nOPT_dwChannelMask", "63"},
};

// The sample count is 100 / 25 * 48000 = 192000. AudioLengthLo and AudioLengthHi are its remainder
// and quotient by the argument, 92000 and 1 for 100000; without an argument the count comes back
// whole from the one and 0 from the other. A 4:1:1 chroma plane of the default 640 columns is 160
// wide. SetCacheHints has to pass its clip on, both when called on it and when it takes the
// implicit last. The OPT_ rows check that an assigned global reads back.
INSTANTIATE_TEST_SUITE_P(ClipProperties, ValueTest, ::testing::ValuesIn(kClipPropertyValues),
                         [](const auto& i) { return RowName(i.index, i.param.script); });

// Calls that fail, and what their message names.
struct ErrorCase {
  const char* script;
  // Searched for within what(), with case and punctuation counting, so the rest of a message may
  // be reworded freely. A row should pick the words that set its cause apart: "clipG differs in
  // size" proves that the second clip was blamed, where "size" alone would match other errors as
  // well.
  const char* message;  // a part of the error text
};

// Several limits are tried just past their end: DeleteFrame(5) on frames 0 to 4, SeparateRows(49)
// on 48 rows, taps=21 where 20 is the highest. SeparateColumns(64) on a 64-wide YV12 clip divides
// the luma but not the chroma, which is 32 wide. SkewRows(-63) leaves rows of one pixel, so 64 *
// 480 = 30720 of them. A script may stand twice with different messages, as the Frobnicate rows
// do, to check two parts of one error text.
const ErrorCase kErrors[] = {
    {"BlankClip()\nFrobnicate(3)", "Frobnicate"},
    {"BlankClip()\nFrobnicate(3)", "line 2"},
    {"BlankClip(width=64, height=48).SeparateFields().SeparateFields()", "field-based already"},
    {"BlankClip().Levels(0, 0.0, 255, 0, 255)", "gamma must lie between"},
    {"BlankClip().Subtitle(\"a\", align=10)", "align must lie between 1 and 9"},
    {"BlankClip().Subtitle(\"a\", font=\"A,B\")", "comma"},
    {"BlankClip().Merge(BlankClip(), weight=1.5)", "weight must lie between 0 and 1"},
    {"BlankClip().Merge(BlankClip(width=32))", "differ in size"},
    {"StackHorizontal(BlankClip(height=48), BlankClip(height=50))", "differ in height"},
    {"StackVertical(BlankClip(), BlankClip(pixel_type=\"YV12\"))", "colour format"},
    {"BlankClip(pixel_type=\"YV12\").RGBAdjust(r=2)", "must be RGB"},
    {"BlankClip(pixel_type=\"YV16\", width=64, height=47).TurnLeft()", "odd height cannot be turned"},
    {"BlankClip(length=5).DeleteFrame(5)", "not in the clip"},
    {"BlankClip(width=64, height=48).Letterbox(30, 30)", "larger than the picture"},
    {"BlankClip(width=64, height=48).Overlay(BlankClip(), mode=\"Screen\")", "unknown mode \"Screen\"; the modes are Blend, Add"},
    {"BlankClip().ResampleAudio(48000, 0)", "denominator must be positive"},
    {"BlankClip().AssumeSampleRate(0)", "samplerate must lie between"},
    {"FFAudioSource(\"no such file.mkv\")", "FFAudioSource"},
    {"BlankClip(stereo=false).GetRightChannel()", "stereo"},
    {"BlankClip().ApplyRange(0, 5, \"BilinearResize\", 32, 32)", "keep the clip's size"},
    {"BlankClip().Animate(0, 5, \"Levels\", 0, 1.0, 255, 0, 255)", "as many"},
    {"BlankClip().Animate(0, 5, \"Blur\", 0.5, \"x\")", "differ in type"},
    {"BlankClip(pixel_type=\"RGB32\").TemporalSoften(2, 4, 4)", "must be YUV"},
    {"BlankClip().AudioTrim(2.0, 1.0)", "holds nothing"},
    {"BlankClip(pixel_type=\"YV12\").ColorYUV(levels=\"TV->HDR\")", "levels must be"},
    {"BlankClip(pixel_type=\"YV12\").ColorYUV(opt=\"fast\")", "opt must be"},
    {"c = BlankClip(pixel_type=\"YV12\")\nCompare(c, c, \"YR\")", "channel \"R\" is not one of the clip's (YUV)"},
    {"c = BlankClip(pixel_type=\"RGB24\")\nCompare(c, c, \"A\")", "(BGR)"},
    {"Compare(BlankClip(pixel_type=\"YV12\"), BlankClip(pixel_type=\"YV24\"))", "differ in size or colour format"},
    {"c = BlankClip(pixel_type=\"YV12\")\nConditionalFilter(c, c, c, \"1\", \"=~\", \"1\")", "unknown operator"},
    {"BlankClip(pixel_type=\"YV12\").Layer(BlankClip())", "RGB32"},
    {"BlankClip().Layer(BlankClip(), \"Screen\")", "op must be"},
    {"BlankClip(pixel_type=\"YUY2\").Layer(BlankClip())", "both RGB32 or both YUY2"},
    {"BlankClip().Layer(BlankClip(pixel_type=\"YUY2\"))", "both RGB32 or both YUY2"},
    {"BlankClip().ConditionalReader(\"no such file.txt\", \"v\")", "cannot open"},
    {"ImageSource(\"no such picture.png\")", "cannot be opened"},
    {"BlankClip(pixel_type=\"YV12\").Histogram(\"wave\")", "unknown mode \"wave\""},
    {"BlankClip(pixel_type=\"YV12\").Histogram(\"StereoOverlay\")", "draws the sound"},
    {"BlankClip(pixel_type=\"Y8\").Histogram(\"levels\")", "needs a clip with chroma"},
    {"BlankClip(pixel_type=\"RGB32\").Histogram(\"luma\")", "planar YUV"},
    {"ImageSource(\"a%d%d.png\")", "one number pattern"},
    {"ImageSource(\"a.png\", pixel_type=\"YV12\")", "pixel_type must be"},
    {"ImageSourceAnim(\"no such animation.gif\")", "cannot be opened"},
    {"ImageSourceAnim(\"a.gif\", pixel_type=\"YUY2\")", "pixel_type must be"},
    {"BlankClip(width=64, height=48).SeparateColumns(3)", "multiple of interval"},
    {"BlankClip(width=64, height=48).SeparateColumns(0)", "interval must be at least 1"},
    {"BlankClip(width=64, height=48).SeparateRows(49)", "must not exceed the clip's height"},
    {"BlankClip(width=64, height=48, pixel_type=\"YV12\").SeparateColumns(64)", "multiple of interval"},
    {"BlankClip(width=64, height=48, pixel_type=\"YUY2\").SeparateColumns(64)", "multiple of interval"},
    {"BlankClip(width=64, height=48).WeaveRows(0)", "period must be at least 1"},
    {"BlankClip(pixel_type=\"YV12\").SkewRows(2)", "must be interleaved"},
    {"BlankClip(pixel_type=\"YUY2\").SkewRows(3)", "skew must be even"},
    {"BlankClip(width=64).SkewRows(-64)", "skewed width (0) must lie between 1 and"},
    {"BlankClip(width=64, height=480).SkewRows(-63)", "skewed height (30720) exceeds"},
    {"BlankClip(pixel_type=\"YV12\").ShowRed()", "must be RGB24 or RGB32"},
    {"BlankClip(pixel_type=\"RGB24\").ShowAlpha()", "no alpha channel"},
    {"BlankClip(pixel_type=\"RGB32\").ShowBlue(\"YV13\")", "pixel_type \"YV13\" is not one of"},
    {"BlankClip(pixel_type=\"RGB32\", width=63).ShowRed(\"YV12\")", "subsampling divides"},
    {"c = BlankClip()\nMergeRGB(c, c, c, \"YV12\")", "is not one of RGB24, RGB32"},
    {"c = BlankClip()\nMergeARGB(BlankClip(pixel_type=\"RGB24\"), c, c, c)", "clipA must not be RGB24"},
    {"MergeRGB(BlankClip(), BlankClip(width=32), BlankClip())", "clipG differs in size"},
    {"BlankClip(pixel_type=\"YV12\").ResetMask()", "must be RGB32"},
    {"BlankClip(pixel_type=\"RGB24\").ColorKeyMask($FF0000)", "must be RGB32"},
    {"BlankClip(pixel_type=\"RGB32\").ColorKeyMask($FF0000, 256)", "tolB must lie between 0 and 255"},
    {"BlankClip(pixel_type=\"RGB32\").ColorKeyMask($FF0000, tolR=-1)", "tolR must lie between 0 and 255"},
    {"BlankClip(pixel_type=\"Y8\").MaskHS()", "YUV with chroma"},
    {"BlankClip(pixel_type=\"RGB32\").MaskHS()", "YUV with chroma"},
    {"BlankClip(pixel_type=\"YV24\").MaskHS(startHue=400)", "startHue must lie between 0 and 360"},
    {"BlankClip(pixel_type=\"YV24\").MaskHS(maxSat=151)", "maxSat must lie between 0 and 150"},
    {"BlankClip(pixel_type=\"YV12\").GeneralConvolution()", "must be RGB32"},
    {"BlankClip(pixel_type=\"RGB32\").GeneralConvolution(0, \"1 2 1 2 4 2 1 2\")", "9 or 25 numbers"},
    {"BlankClip(pixel_type=\"RGB32\").GeneralConvolution(0, \"0 0 0 0 257 0 0 0 0\")", "between -256 and 256, not 257"},
    {"BlankClip(pixel_type=\"RGB32\").GeneralConvolution(0, \"0 0 0 0 1.5 0 0 0 0\")", "\"1.5\", which is not a whole"},
    {"BlankClip(pixel_type=\"RGB32\").GeneralConvolution(0, \"1 1 1 1 x 1 1 1 1\")", "\"x\", which is not a whole"},
    {"BlankClip(pixel_type=\"RGB32\").GeneralConvolution(divisor=0)", "divisor must be a number other than 0"},
    {"BlankClip(pixel_type=\"YV12\").SincResize(320, 240, taps=21)", "taps must lie between 1 and 20"},
    {"BlankClip(pixel_type=\"YV12\").SincResize(321, 240)", "multiple of the chroma subsampling"},
    {"BlankClip().Pulldown(0, 5)", "b must lie between 0 and 4"},
    {"BlankClip(pixel_type=\"YV12\").FixLuminance(100, 4)", "must be YUY2"},
    {"BlankClip(pixel_type=\"YUY2\").FixLuminance(100, 0)", "slope must be at least 1"},
    {"BlankClip(pixel_type=\"RGB32\").FixBrokenChromaUpsampling()", "must be YUY2"},
    {"BlankClip(pixel_type=\"YV12\").PeculiarBlend(100)", "must be YUY2"},
    {"BlankClip(pixel_type=\"YUY2\").UToY8()", "planar YUV with chroma"},
    {"BlankClip(pixel_type=\"Y8\").VToY8()", "planar YUV with chroma"},
    {"Subtract(BlankClip(), BlankClip(width=32))", "the clips differ in size"},
    {"Subtract(BlankClip(), BlankClip(pixel_type=\"YV12\"))", "the clips differ in colour format"},
    {"BlankClip().Preroll(video=-1)", "video must be at least 0"},
    {"BlankClip(pixel_type=\"YV12\").Tweak(minSat=50, maxSat=50)", "minSat must lie below maxSat"},
    {"BlankClip(pixel_type=\"YV12\").Tweak(interp=40)", "interp must lie between 0 and 32"},
    {"BlankClip(pixel_type=\"YV12\").Tweak(startHue=400)", "startHue must lie between 0 and 360"},
    {"BlankClip().Preroll(audio=-0.5)", "audio must be at least 0"},
};

// Bit positions, shift counts, spline points and fraction limits out of range.
const ErrorCase kFunctionErrors[] = {
    {"BitLShift(1, -1)", "count must be at least 0"},
    {"BitRShiftA(1, -1)", "count must be at least 0"},
    {"BitTest(1, 32)", "bit must lie between 0 and 31"},
    {"BitSet(1, -1)", "bit must lie between 0 and 31"},
    {"Spline(5, 0,0)", "at least two points"},
    {"Spline(5, 0,0, 10)", "at least two points"},
    {"Spline(5, 10,0, 0,10)", "must ascend"},
    {"Spline(5, 0,0, 0,10)", "must ascend"},
    {"BlankClip().AudioLengthHi(0)", "modulo must be at least 1"},
    {"BlankClip().SetCacheHints()", "SetCacheHints"},
    {"BlankClip(width=66).ConvertToYV411()", "multiple of 4 for YV411"},
    {"BlankClip(width=642, pixel_type=\"YV411\")", "multiple of 4 for YV411"},
    {"BlankClip(pixel_type=\"YV411\").BilinearResize(642, 480)", "multiple of the chroma subsampling"},
    {"BlankClip(pixel_type=\"YV411\").Crop(2, 0, 0, 0)", "YV411 images can only be cropped by multiples of 4 columns"},
    {"c = BlankClip(width=64, height=48, pixel_type=\"YV411\")\nYToUV(c.UToY(), c.VToY(), c.Crop(0, 0, 60, 0))",
     "four times as wide"},
};

class ErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// Passes when evaluation alone throws a ScriptError that holds the row's text; no frame is
// requested. A filter listed in these tables must therefore check its arguments while it is being
// created. If such a check moved into GetFrame, the script would evaluate normally and the row
// would report that it did not fail.
TEST_P(ErrorTest, FailsNamingTheCause) {
  auto env = CreateScriptEnvironment();
  try {
    RunText(*env, GetParam().script);
    // Reached when the script evaluated without an error. ADD_FAILURE records the failure and does
    // not throw, so the catch below cannot mistake this line for the expected error.
    ADD_FAILURE() << GetParam().script << " did not fail";
  } catch (const ScriptError& e) {
    // Only the presence of the row's words is tested, at whatever place in the message. On a
    // mismatch the whole message is printed, which shows at once whether the wording has changed
    // or another check fired first. An exception of another type is not caught here and fails the
    // test through GoogleTest.
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

// The expected message is joined to the script before it goes to RowName, since the script alone
// says nothing about which error a row is after: the two Frobnicate rows have the same script and
// differ in their message.
INSTANTIATE_TEST_SUITE_P(Cases, ErrorTest, ::testing::ValuesIn(kErrors),
                         [](const auto& i) { return RowName(i.index, std::string(i.param.script) + i.param.message); });
// The second table runs through the same test body. Its widths break the rule of four luma columns
// to a chroma sample: 66 and 642 both leave 2 over. Crop(0, 0, 60, 0) leaves 60 columns of luma
// for chroma planes of 64 / 4 = 16 columns, which need 64. Spline(5, 0,0, 10) has one point and
// half of another after its x. Two points at the same x are refused as well as descending ones,
// since a segment without width has no slope.
INSTANTIATE_TEST_SUITE_P(Functions, ErrorTest, ::testing::ValuesIn(kFunctionErrors),
                         [](const auto& i) { return RowName(i.index, std::string(i.param.script) + i.param.message); });

// A frame's byte at picture position (x, y) of a plane; of RGB, `plane`
// is the channel (B, G, R, A).
int At(Environment& env, const std::string& script, int n, int plane, int x, int y) {
  // Each call evaluates the script anew and keeps just the frame. The returned ClipPtr is gone at
  // the end of this statement while f is still read, so a frame has to stay valid without the
  // pointer it was got through. An error from the evaluation has been logged by RunClip; one from
  // GetFrame reaches the caller unlogged.
  FramePtr f = RunClip(env, script)->GetFrame(n);
  // RGB frames hold their channels side by side in one plane, so the plane index has to be 0 and
  // the row's number goes in as the byte within the pixel. For other formats the number is the
  // plane itself. YUY2 is packed too but takes the second branch, which is why rows that check its
  // chroma convert to YV16 first, while its luma is read directly as plane 0.
  const bool rgb = f->pixel_type() == PixelType::RGB32 || f->pixel_type() == PixelType::RGB24;
  return rgb ? PixelAt(*f, 0, x, y, plane) : PixelAt(*f, plane, x, y);
}

// Pixels whose value the rules fix.
struct PixelCase {
  const char* script;
  // x and y count samples of the plane that is read, from the top left, for RGB as well. In YV12 a
  // chroma position is therefore half the picture's: the histogram row for picture column 640 +
  // 0x60 and picture row 160 + 20 reads V at half of each. For RGB, plane 2 is red and plane 3 the
  // alpha. frame counts from 0, so FadeOut's frame 10 on a clip of 10 frames is the one that the
  // filter adds.
  int frame, plane, x, y;
  // The byte must match exactly, so rounding is part of what a row checks: in Merge the mean of 16
  // and 17 is 17, and SpatialSoften's window of five columns around column 31 gives (3 * 16 + 2 *
  // 235) / 5 = 103.6, hence 104. A value written as a sum, such as 126 + 0x20, shows the filter's
  // base and the difference of the two colours in the script.
  int expected;
};

// Some values traced: FadeOut(4) goes from 235 to 16 in five steps of 43.8, so frame 5 is
// untouched, frame 6 is 191 and frame 10 is 16. In the Animate rows the output limit is 191 at
// frame 5, halfway from 255 to 127, and with coring 235 becomes 16 + 219 * 191 / 255 = 180; past
// frame 10 the limit stays 127, which gives 125. In the bands picture, blue is 48 above and 192
// below, so the Sobel matrix gives 128 + 4 * (48 - 192) / 8 = 56 at the edge.
const PixelCase kPixels[] = {
    // Levels on studio-range luma: 16 to 235 in, 16 to 235 out (coring).
    {"BlankClip(pixel_type=\"YV12\", color_yuv=$7E8080).Levels(0, 1.0, 255, 0, 255)", 0, 0, 0, 0, 126},
    {"BlankClip(pixel_type=\"YV12\", color_yuv=$108080).Levels(0, 1.0, 255, 0, 255, coring=false)", 0, 0, 0, 0, 16},
    {"BlankClip(pixel_type=\"YV12\", color_yuv=$7E9070).Levels(0, 1.0, 255, 0, 255)", 0, 1, 0, 0, 0x90},
    {"BlankClip(pixel_type=\"YV12\", color_yuv=$EBF010).Levels(0, 1.0, 255, 0, 127, coring=false)", 0, 2, 0, 0, 72},
    // Invert of one plane leaves the others.
    {"BlankClip(pixel_type=\"YV12\", color_yuv=$503070).Invert(\"Y\")", 0, 0, 0, 0, 0xAF},
    {"BlankClip(pixel_type=\"YV12\", color_yuv=$503070).Invert(\"Y\")", 0, 1, 0, 0, 0x30},
    {"BlankClip(pixel_type=\"YV12\", color_yuv=$503070).Invert(\"V\")", 0, 2, 0, 0, 0x8F},
    // YUY2 keeps its chroma order.
    {"BlankClip(pixel_type=\"YUY2\", color_yuv=$503070).Invert(\"U\").ConvertToYV16()", 0, 1, 0, 0, 0xCF},
    {"BlankClip(pixel_type=\"YUY2\", color_yuv=$503070).Invert(\"U\").ConvertToYV16()", 0, 2, 0, 0, 0x70},
    {"BlankClip(pixel_type=\"YUY2\", color_yuv=$503070).SwapUV().ConvertToYV16()", 0, 1, 0, 0, 0x70},
    // Merge's weight: 0.5 rounds the mean, 0.25 a quarter of the way.
    {"Merge(BlankClip(pixel_type=\"YV12\", color_yuv=$108080), BlankClip(pixel_type=\"YV12\", color_yuv=$118080))", 0, 0,
     0, 0, 17},
    {"Merge(BlankClip(pixel_type=\"YV12\", color_yuv=$108080), BlankClip(pixel_type=\"YV12\", color_yuv=$508080), 0.25)",
     0, 0, 0, 0, 32},
    // UToY: the chroma as luma, without colour.
    {"BlankClip(pixel_type=\"YV12\", color_yuv=$503070).UToY()", 0, 0, 0, 0, 0x30},
    {"BlankClip(pixel_type=\"YV12\", color_yuv=$503070).VToY()", 0, 1, 0, 0, 128},
    // YToUV without a luma clip: grey luma.
    {"c = BlankClip(pixel_type=\"YV12\", color_yuv=$503070)\nYToUV(c, c.Invert())", 0, 0, 0, 0, 0x7E},
    {"c = BlankClip(pixel_type=\"YV12\", color_yuv=$503070)\nYToUV(c, c.Invert())", 0, 2, 0, 0, 0xAF},
    // SeparateColumns/Rows: frame n * k + i holds columns (rows from the
    // top) i, i + k ...; the Weave functions put them back.
    {"StackHorizontal(BlankClip(width=8, height=8, pixel_type=\"YV24\", color_yuv=$108080), BlankClip(width=8, height=8, pixel_type=\"YV24\", color_yuv=$EB8080)).SeparateColumns(2)", 1, 0, 3, 0, 16},
    {"StackHorizontal(BlankClip(width=8, height=8, pixel_type=\"YV24\", color_yuv=$108080), BlankClip(width=8, height=8, pixel_type=\"YV24\", color_yuv=$EB8080)).SeparateColumns(2)", 1, 0, 4, 0, 235},
    {"StackHorizontal(BlankClip(width=8, height=8, pixel_type=\"YV24\", color_yuv=$108080), BlankClip(width=8, height=8, pixel_type=\"YV24\", color_yuv=$EB8080)).SeparateColumns(4)", 3, 0, 2, 5, 235},
    {"StackVertical(BlankClip(width=8, height=8, color=$FF0000), BlankClip(width=8, height=8, color=$0000FF)).SeparateRows(2)", 0, 2, 0, 0, 255},
    {"StackVertical(BlankClip(width=8, height=8, color=$FF0000), BlankClip(width=8, height=8, color=$0000FF)).SeparateRows(2)", 1, 0, 0, 7, 255},
    {"StackVertical(BlankClip(width=8, height=8, color=$FF0000), BlankClip(width=8, height=8, color=$0000FF)).SeparateRows(2)", 1, 2, 0, 3, 255},
    {"Interleave(BlankClip(width=8, height=8, pixel_type=\"YV12\", color_yuv=$108080), BlankClip(width=8, height=8, pixel_type=\"YV12\", color_yuv=$EB8080)).WeaveColumns(2)", 0, 0, 1, 0, 235},
    {"Interleave(BlankClip(width=8, height=8, pixel_type=\"YV12\", color_yuv=$108080), BlankClip(width=8, height=8, pixel_type=\"YV12\", color_yuv=$EB8080)).WeaveColumns(2)", 0, 0, 2, 0, 16},
    {"Interleave(BlankClip(width=8, height=8, color=$FF0000), BlankClip(width=8, height=8, color=$0000FF)).WeaveRows(2)", 0, 0, 0, 1, 255},
    {"Interleave(BlankClip(width=8, height=8, color=$FF0000), BlankClip(width=8, height=8, color=$0000FF)).WeaveRows(2)", 0, 2, 0, 0, 255},
    // Past the end, the last frame again.
    {"(BlankClip(length=1, width=8, height=8, pixel_type=\"Y8\", color_yuv=$108080) + BlankClip(length=2, width=8, height=8, pixel_type=\"Y8\", color_yuv=$EB8080)).WeaveRows(2)", 1, 0, 0, 1, 235},
    // SkewRows: YUV rows joined from the top, RGB ones from the bottom; the
    // end filled with grey.
    {"StackVertical(BlankClip(width=8, height=2, pixel_type=\"Y8\", color_yuv=$108080), BlankClip(width=8, height=2, pixel_type=\"Y8\", color_yuv=$EB8080)).SkewRows(-2)", 0, 0, 3, 2, 16},
    {"StackVertical(BlankClip(width=8, height=2, pixel_type=\"Y8\", color_yuv=$108080), BlankClip(width=8, height=2, pixel_type=\"Y8\", color_yuv=$EB8080)).SkewRows(-2)", 0, 0, 4, 2, 235},
    {"StackVertical(BlankClip(width=8, height=2, pixel_type=\"Y8\", color_yuv=$108080), BlankClip(width=8, height=2, pixel_type=\"Y8\", color_yuv=$EB8080)).SkewRows(-2)", 0, 0, 1, 5, 235},
    {"StackVertical(BlankClip(width=8, height=2, pixel_type=\"Y8\", color_yuv=$108080), BlankClip(width=8, height=2, pixel_type=\"Y8\", color_yuv=$EB8080)).SkewRows(-2)", 0, 0, 2, 5, 128},
    {"StackVertical(BlankClip(width=8, height=2, color=$FF0000), BlankClip(width=8, height=2, color=$0000FF)).SkewRows(-2)", 0, 0, 0, 5, 255},
    {"StackVertical(BlankClip(width=8, height=2, color=$FF0000), BlankClip(width=8, height=2, color=$0000FF)).SkewRows(-2)", 0, 0, 3, 3, 255},
    {"StackVertical(BlankClip(width=8, height=2, color=$FF0000), BlankClip(width=8, height=2, color=$0000FF)).SkewRows(-2)", 0, 2, 4, 3, 255},
    {"StackVertical(BlankClip(width=8, height=2, color=$FF0000), BlankClip(width=8, height=2, color=$0000FF)).SkewRows(-2)", 0, 2, 1, 0, 255},
    {"StackVertical(BlankClip(width=8, height=2, color=$FF0000), BlankClip(width=8, height=2, color=$0000FF)).SkewRows(-2)", 0, 0, 2, 0, 128},
    {"BlankClip(width=4, height=2, pixel_type=\"YUY2\", color_yuv=$108040).SkewRows(2).ConvertToYV16()", 0, 0, 4, 1, 128},
    {"BlankClip(width=4, height=2, pixel_type=\"YUY2\", color_yuv=$108040).SkewRows(2).ConvertToYV16()", 0, 2, 0, 1, 0x40},
    {"BlankClip(width=4, height=2, pixel_type=\"YUY2\", color_yuv=$108040).SkewRows(2).ConvertToYV16()", 0, 2, 1, 1, 128},
    // Show*: the channel as grey RGB (the alpha kept) or as luma without colour.
    {"BlankClip(pixel_type=\"RGB32\", color=$20406080).ShowRed()", 0, 0, 0, 0, 0x40},
    {"BlankClip(pixel_type=\"RGB32\", color=$20406080).ShowRed()", 0, 2, 0, 0, 0x40},
    {"BlankClip(pixel_type=\"RGB32\", color=$20406080).ShowRed()", 0, 3, 0, 0, 0x20},
    {"BlankClip(pixel_type=\"RGB32\", color=$20406080).ShowGreen(\"YV12\")", 0, 0, 0, 0, 0x60},
    {"BlankClip(pixel_type=\"RGB32\", color=$20406080).ShowGreen(\"YV12\")", 0, 1, 0, 0, 128},
    {"BlankClip(pixel_type=\"RGB32\", color=$20406080).ShowBlue(\"YUY2\").ConvertToYV16()", 0, 0, 3, 0, 0x80},
    {"BlankClip(pixel_type=\"RGB32\", color=$20406080).ShowBlue(\"YUY2\").ConvertToYV16()", 0, 2, 1, 0, 128},
    {"BlankClip(pixel_type=\"RGB32\", color=$20406080).ShowAlpha(\"Y8\")", 0, 0, 0, 0, 0x20},
    {"BlankClip(pixel_type=\"RGB32\", color=$20406080).ShowAlpha(\"YV24\")", 0, 0, 0, 0, 0x20},
    {"BlankClip(pixel_type=\"RGB24\", color=$406080).ShowBlue(\"RGB32\")", 0, 3, 0, 0, 255},
    // MergeRGB, MergeARGB: each channel from its clip, of YUV the luma.
    {"MergeRGB(BlankClip(pixel_type=\"RGB24\", color=$102030), BlankClip(pixel_type=\"YV12\", color_yuv=$508080), "
     "BlankClip(pixel_type=\"RGB32\", color=$A0B0C0))", 0, 2, 0, 0, 0x10},
    {"MergeRGB(BlankClip(pixel_type=\"RGB24\", color=$102030), BlankClip(pixel_type=\"YV12\", color_yuv=$508080), "
     "BlankClip(pixel_type=\"RGB32\", color=$A0B0C0))", 0, 1, 0, 0, 0x50},
    {"MergeRGB(BlankClip(pixel_type=\"RGB24\", color=$102030), BlankClip(pixel_type=\"YV12\", color_yuv=$508080), "
     "BlankClip(pixel_type=\"RGB32\", color=$A0B0C0))", 0, 0, 0, 0, 0xC0},
    {"c = BlankClip(pixel_type=\"RGB32\", color=$20406080)\nMergeRGB(c, c, c)", 0, 3, 0, 0, 0},
    {"c = BlankClip(pixel_type=\"RGB32\", color=$20406080)\nMergeARGB(BlankClip(pixel_type=\"YUY2\", color_yuv=$708080), c, c, c)", 0, 3, 5, 0, 0x70},
    {"c = BlankClip(pixel_type=\"RGB32\", color=$20406080)\nMergeARGB(c.ShowRed(), c, c, c)", 0, 3, 0, 0, 0x20},
    {"c = BlankClip(pixel_type=\"RGB32\", color=$20406080)\nMergeARGB(c, c, c.ShowBlue(\"Y8\"), c)", 0, 1, 0, 0, 0x80},
    // ColorKeyMask: alpha 0 where B, G and R each lie within their
    // tolerance (tolG and tolR tolB's unless given); other pixels keep
    // theirs, and every colour its own. ResetMask: alpha 255.
#define TOLVANA_KEYED "BlankClip(pixel_type=\"RGB32\", color=$40102030)"
    {TOLVANA_KEYED ".ColorKeyMask($102030)", 0, 3, 0, 0, 0},
    {TOLVANA_KEYED ".ColorKeyMask($1A2A3A)", 0, 3, 0, 0, 0},
    {TOLVANA_KEYED ".ColorKeyMask($1B2030)", 0, 3, 0, 0, 0x40},
    {TOLVANA_KEYED ".ColorKeyMask($1B2030, 10, 10, 11)", 0, 3, 0, 0, 0},
    {TOLVANA_KEYED ".ColorKeyMask($102030, 0)", 0, 3, 0, 0, 0},
    {TOLVANA_KEYED ".ColorKeyMask($102031, 0)", 0, 3, 0, 0, 0x40},
    {TOLVANA_KEYED ".ColorKeyMask($142430, 3)", 0, 3, 0, 0, 0x40},
    {TOLVANA_KEYED ".ColorKeyMask($142430, 4)", 0, 3, 0, 0, 0},
    {TOLVANA_KEYED ".ColorKeyMask($142430, 4, tolG=3)", 0, 3, 0, 0, 0x40},
    {TOLVANA_KEYED ".ColorKeyMask($102030)", 0, 2, 0, 0, 0x10},
    {TOLVANA_KEYED ".ColorKeyMask($102030).ColorKeyMask($FFFFFF)", 0, 3, 0, 0, 0},
    {"BlankClip(pixel_type=\"RGB32\", color=$40000000).ColorKeyMask()", 0, 3, 0, 0, 0},
    {TOLVANA_KEYED ".ResetMask()", 0, 3, 0, 0, 255},
    {TOLVANA_KEYED ".ColorKeyMask($102030).ResetMask()", 0, 3, 0, 0, 255},
    {TOLVANA_KEYED ".ResetMask()", 0, 0, 0, 0, 0x30},
#undef TOLVANA_KEYED
    // MaskHS: the page's hue ranges of the basic colours each take their
    // colour (235 with coring, 255 without) and leave the others (16, 0);
    // the range of blue runs through 360. Pure red is 99.4 % saturated.
    {"BlankClip(pixel_type=\"YV24\", color_yuv=$515AF0).MaskHS(75, 115)", 0, 0, 0, 0, 235},
    {"BlankClip(pixel_type=\"YV24\", color_yuv=$515AF0).MaskHS(75, 115, coring=false)", 0, 0, 0, 0, 255},
    {"BlankClip(pixel_type=\"YV24\", color_yuv=$515AF0).MaskHS(150, 180)", 0, 0, 0, 0, 16},
    {"BlankClip(pixel_type=\"YV24\", color_yuv=$515AF0).MaskHS(150, 180, coring=false)", 0, 0, 0, 0, 0},
    {"BlankClip(pixel_type=\"YV24\", color_yuv=$515AF0).MaskHS(316, 4)", 0, 0, 0, 0, 16},
    {"BlankClip(pixel_type=\"YV24\", color_yuv=$D21092).MaskHS(150, 180)", 0, 0, 0, 0, 235},
    {"BlankClip(pixel_type=\"YV24\", color_yuv=$913622).MaskHS(191, 258)", 0, 0, 0, 0, 235},
    {"BlankClip(pixel_type=\"YV24\", color_yuv=$AAA610).MaskHS(279, 300)", 0, 0, 0, 0, 235},
    {"BlankClip(pixel_type=\"YV24\", color_yuv=$29F06E).MaskHS(316, 4)", 0, 0, 0, 0, 235},
    {"BlankClip(pixel_type=\"YV24\", color_yuv=$29F06E).MaskHS(4, 316)", 0, 0, 0, 0, 16},
    {"BlankClip(pixel_type=\"YV24\", color_yuv=$6ACADE).MaskHS(28, 52)", 0, 0, 0, 0, 235},
    {"BlankClip(pixel_type=\"YV24\", color_yuv=$6ACADE).MaskHS(75, 115)", 0, 0, 0, 0, 16},
    {"BlankClip(pixel_type=\"YV24\", color_yuv=$808080).MaskHS()", 0, 0, 0, 0, 235},
    {"BlankClip(pixel_type=\"YV24\", color_yuv=$515AF0).MaskHS(minSat=99)", 0, 0, 0, 0, 235},
    {"BlankClip(pixel_type=\"YV24\", color_yuv=$515AF0).MaskHS(minSat=100)", 0, 0, 0, 0, 16},
    {"BlankClip(pixel_type=\"YV24\", color_yuv=$515AF0).MaskHS(maxSat=99)", 0, 0, 0, 0, 16},
    {"BlankClip(pixel_type=\"YUY2\", color_yuv=$515AF0).MaskHS(75, 115)", 0, 0, 31, 0, 235},
    {"BlankClip(pixel_type=\"YV411\", width=64, color_yuv=$515AF0).MaskHS(75, 115)", 0, 0, 15, 0, 235},
    {"BlankClip(pixel_type=\"YV411\", width=64, color_yuv=$515AF0).MaskHS(150, 180)", 0, 0, 15, 0, 16},
    // GeneralConvolution: a flat picture through Sobel gives the bias; the
    // displacement matrix takes the pixel above (the top row repeated);
    // the alpha is kept.
    {"BlankClip(pixel_type=\"RGB32\", color=$80405060).GeneralConvolution(128, \"1 2 1 0 0 0 -1 -2 -1\", 8)", 0,
     1, 5, 5, 128},
    {"BlankClip(pixel_type=\"RGB32\", color=$80405060).GeneralConvolution(128, \"1 2 1 0 0 0 -1 -2 -1\", 8)", 0,
     3, 5, 5, 0x80},
    {"BlankClip(pixel_type=\"RGB32\", color=$80405060).GeneralConvolution(0, \"0 -1 0 -1 5 -1 0 -1 0\")", 0, 2, 0,
     0, 0x40},
    // The matrix as the page writes it, a row a line.
    {"BlankClip(pixel_type=\"RGB32\", color=$80405060).GeneralConvolution(0, \"\n   0 -1  0\n  -1  5 -1\n   0 -1  0 \", "
     "1, True)",
     0, 1, 0, 0, 0x50},
#define TOLVANA_BANDS                                                                                   \
  "StackVertical(BlankClip(pixel_type=\"RGB32\", width=8, height=4, color=$102030), BlankClip(pixel_type=\"RGB32\", " \
  "width=8, height=4, color=$A0B0C0))"
    {TOLVANA_BANDS ".GeneralConvolution(128, \"1 2 1 0 0 0 -1 -2 -1\", 8)", 0, 0, 3, 3, 56},
    {TOLVANA_BANDS ".GeneralConvolution(128, \"1 2 1 0 0 0 -1 -2 -1\", 8)", 0, 0, 3, 4, 56},
    {TOLVANA_BANDS ".GeneralConvolution(128, \"1 2 1 0 0 0 -1 -2 -1\", 8)", 0, 0, 3, 5, 128},
    {TOLVANA_BANDS ".GeneralConvolution(0, \"0 1 0 0 0 0 0 0 0\")", 0, 0, 3, 4, 0x30},
    {TOLVANA_BANDS ".GeneralConvolution(0, \"0 1 0 0 0 0 0 0 0\")", 0, 0, 3, 5, 0xC0},
    {TOLVANA_BANDS ".GeneralConvolution(0, \"0 1 0 0 0 0 0 0 0\")", 0, 0, 3, 0, 0x30},
    {TOLVANA_BANDS ".GeneralConvolution(0, \"0 1 0 0 1 0 0 0 0\")", 0, 0, 3, 4, 0x78},
    {TOLVANA_BANDS ".GeneralConvolution(0, \"0 1 0 0 1 0 0 0 0\", auto=false)", 0, 0, 3, 4, 0xF0},
    {TOLVANA_BANDS ".GeneralConvolution(0, \"0 1 0 0 1 0 0 0 0\", 2, false)", 0, 0, 3, 4, 0x78},
    {TOLVANA_BANDS ".GeneralConvolution(-20, \"0 0 0 0 1 0 0 0 0\")", 0, 0, 3, 4, 0xAC},
    {TOLVANA_BANDS ".GeneralConvolution(0, \"0 0 0 0 0 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0 0 0 1 0 0\")", 0, 0, 3, 2, 0x78},
#undef TOLVANA_BANDS
    // SincResize: one bright column among grey ones, widened by 1.5 with
    // ten taps, rings as the truncated sinc does; a flat picture stays flat
    // to its edges.
#define TOLVANA_IMPULSE                                                                                        \
  "StackHorizontal(BlankClip(pixel_type=\"Y8\", width=30, height=8, color_yuv=$640000), BlankClip(pixel_type=" \
  "\"Y8\", width=1, height=8, color_yuv=$C80000), BlankClip(pixel_type=\"Y8\", width=33, height=8, "          \
  "color_yuv=$640000)).SincResize(96, 8, taps=10)"
    {TOLVANA_IMPULSE, 0, 0, 31, 4, 97},
    {TOLVANA_IMPULSE, 0, 0, 43, 4, 78},
    {TOLVANA_IMPULSE, 0, 0, 44, 4, 119},
    {TOLVANA_IMPULSE, 0, 0, 45, 4, 197},
    {TOLVANA_IMPULSE, 0, 0, 46, 4, 166},
    {TOLVANA_IMPULSE, 0, 0, 47, 4, 86},
#undef TOLVANA_IMPULSE
    {"BlankClip(pixel_type=\"YV12\", width=64, height=48, color_yuv=$508C70).SincResize(100, 60)", 0, 0, 0, 0, 0x50},
    {"BlankClip(pixel_type=\"YV12\", width=64, height=48, color_yuv=$508C70).SincResize(100, 60)", 0, 0, 99, 59, 0x50},
    {"BlankClip(pixel_type=\"YV12\", width=64, height=48, color_yuv=$508C70).SincResize(40, 30, taps=20)", 0, 1, 19, 14, 0x8C},
    {"BlankClip(pixel_type=\"RGB32\", width=64, height=48, color=$508C70).SincResize(30, 90)", 0, 2, 29, 0, 0x50},
    {"BlankClip(pixel_type=\"YUY2\", width=64, height=48, color_yuv=$508C70).SincResize(96, 48).ConvertToYV16()", 0, 2, 47, 47, 0x70},
    // FixLuminance: rows above intercept darker by 1 every slope rows, the
    // chroma kept; past 255 rows the darkening still grows.
#define TOLVANA_GREY(height, colour) \
  "BlankClip(pixel_type=\"YUY2\", width=64, height=" height ", color_yuv=" colour ")"
    {TOLVANA_GREY("256", "$807040") ".FixLuminance(100, 4).ConvertToYV16()", 0, 0, 5, 0, 103},
    {TOLVANA_GREY("256", "$807040") ".FixLuminance(100, 4).ConvertToYV16()", 0, 0, 5, 92, 126},
    {TOLVANA_GREY("256", "$807040") ".FixLuminance(100, 4).ConvertToYV16()", 0, 0, 5, 96, 127},
    {TOLVANA_GREY("256", "$807040") ".FixLuminance(100, 4).ConvertToYV16()", 0, 0, 5, 99, 128},
    {TOLVANA_GREY("256", "$807040") ".FixLuminance(100, 4).ConvertToYV16()", 0, 0, 5, 150, 128},
    {TOLVANA_GREY("256", "$807040") ".FixLuminance(100, 4).ConvertToYV16()", 0, 1, 2, 0, 0x70},
    {TOLVANA_GREY("256", "$FF8080") ".FixLuminance(255, 1).ConvertToYV16()", 0, 0, 5, 0, 0},
    {TOLVANA_GREY("256", "$FF8080") ".FixLuminance(255, 1).ConvertToYV16()", 0, 0, 5, 100, 100},
    {TOLVANA_GREY("256", "$FF8080") ".FixLuminance(255, 1).ConvertToYV16()", 0, 0, 5, 255, 255},
    {TOLVANA_GREY("480", "$FF8080") ".FixLuminance(480, 1).ConvertToYV16()", 0, 0, 5, 100, 0},
    {TOLVANA_GREY("480", "$FF8080") ".FixLuminance(480, 1).ConvertToYV16()", 0, 0, 5, 300, 75},
    {TOLVANA_GREY("480", "$FF8080") ".FixLuminance(480, 1).ConvertToYV16()", 0, 0, 5, 479, 254},
    // PeculiarBlend(40): rows to 9 from the next frame, 10 to 39 blended,
    // 40 on kept; the last frame is its own next.
#define TOLVANA_CUT                                                                                        \
  "(BlankClip(length=2, pixel_type=\"YUY2\", width=64, height=48, color_yuv=$208080) + BlankClip(length=2, " \
  "pixel_type=\"YUY2\", width=64, height=48, color_yuv=$E08080)).PeculiarBlend(40).ConvertToYV16()"
    {TOLVANA_CUT, 1, 0, 4, 0, 224},
    {TOLVANA_CUT, 1, 0, 4, 9, 224},
    {TOLVANA_CUT, 1, 0, 4, 10, 218},
    {TOLVANA_CUT, 1, 0, 4, 39, 38},
    {TOLVANA_CUT, 1, 0, 4, 40, 32},
    {TOLVANA_CUT, 0, 0, 4, 0, 32},
    {TOLVANA_CUT, 3, 0, 4, 0, 224},
#undef TOLVANA_CUT
#undef TOLVANA_GREY
    // FixBrokenChromaUpsampling: the chroma of rows 1 and 2 of each four swapped.
#define TOLVANA_ROWS                                                                                              \
  "StackVertical(BlankClip(pixel_type=\"YUY2\", width=8, height=1, color_yuv=$501080), BlankClip(pixel_type=" \
  "\"YUY2\", width=8, height=1, color_yuv=$602080), BlankClip(pixel_type=\"YUY2\", width=8, height=1, "        \
  "color_yuv=$703080), BlankClip(pixel_type=\"YUY2\", width=8, height=1, color_yuv=$804080))"                   \
  ".FixBrokenChromaUpsampling().ConvertToYV16()"
    {TOLVANA_ROWS, 0, 1, 0, 0, 0x10},
    {TOLVANA_ROWS, 0, 1, 0, 1, 0x30},
    {TOLVANA_ROWS, 0, 1, 0, 2, 0x20},
    {TOLVANA_ROWS, 0, 1, 0, 3, 0x40},
    {TOLVANA_ROWS, 0, 0, 0, 1, 0x60},
#undef TOLVANA_ROWS
    // Letterbox: black bands, the middle kept.
    {"BlankClip(width=64, height=48, pixel_type=\"YV12\", color_yuv=$EB8080).Letterbox(8, 4)", 0, 0, 10, 7, 16},
    {"BlankClip(width=64, height=48, pixel_type=\"YV12\", color_yuv=$EB8080).Letterbox(8, 4)", 0, 0, 10, 8, 235},
    {"BlankClip(width=64, height=48, pixel_type=\"YV12\", color_yuv=$EB8080).Letterbox(8, 4)", 0, 0, 10, 44, 16},
    {"BlankClip(width=64, height=48, pixel_type=\"YV12\", color_yuv=$EB8080).Letterbox(0, 0, 6, 2)", 0, 0, 5, 20, 16},
    {"BlankClip(width=64, height=48, pixel_type=\"RGB32\", color=$FFFFFF).Letterbox(8, 0, color=$0000FF)", 0, 0, 3, 2,
     255},
    // Overlay: opacity and mask weigh the overlay.
    {"Overlay(BlankClip(pixel_type=\"YV24\", color_yuv=$108080), BlankClip(pixel_type=\"YV24\", color_yuv=$EB8080, "
     "width=8, height=8), x=4, y=4, opacity=0.5)",
     0, 0, 5, 5, 126},
    {"Overlay(BlankClip(pixel_type=\"YV24\", color_yuv=$108080), BlankClip(pixel_type=\"YV24\", color_yuv=$EB8080, "
     "width=8, height=8), x=4, y=4, opacity=0.5)",
     0, 0, 3, 3, 16},
    {"Overlay(BlankClip(pixel_type=\"YV12\", color_yuv=$108080), BlankClip(pixel_type=\"YV12\", color_yuv=$EB8080, "
     "width=8, height=8), mask=BlankClip(pixel_type=\"YV12\", color_yuv=$008080, width=8, height=8))",
     0, 0, 1, 1, 16},
    // FadeOut: the last frame is the colour; FadeIn's first.
    {"BlankClip(length=10, pixel_type=\"YV12\", color_yuv=$EB8080).FadeOut(4)", 10, 0, 0, 0, 16},
    {"BlankClip(length=10, pixel_type=\"YV12\", color_yuv=$EB8080).FadeOut(4)", 5, 0, 0, 0, 235},
    {"BlankClip(length=10, pixel_type=\"YV12\", color_yuv=$EB8080).FadeOut(4)", 6, 0, 0, 0, 191},
    {"BlankClip(length=10, pixel_type=\"YV12\", color_yuv=$EB8080).FadeIn(4)", 0, 0, 0, 0, 16},
    {"BlankClip(length=10, pixel_type=\"YV12\", color_yuv=$EB8080).FadeIn(4)", 1, 0, 0, 0, 60},
    {"BlankClip(length=10, pixel_type=\"YV12\", color_yuv=$EB8080).FadeIn(4)", 5, 0, 0, 0, 235},
    // ConvertFPS blends the two frames around each frame's time: 25 to
    // 50 a second puts frame 1 halfway between frames 0 and 1.
    {"(BlankClip(length=1, fps=25, pixel_type=\"YV12\", color_yuv=$108080) + BlankClip(length=1, fps=25, "
     "pixel_type=\"YV12\", color_yuv=$508080)).ConvertFPS(50)",
     1, 0, 0, 0, 48},
    {"(BlankClip(length=1, fps=25, pixel_type=\"YV12\", color_yuv=$108080) + BlankClip(length=1, fps=25, "
     "pixel_type=\"YV12\", color_yuv=$508080)).ConvertFPS(50)",
     2, 0, 0, 0, 0x50},
    // ApplyRange: the filter on its frames only.
    {"BlankClip(length=10, pixel_type=\"YV12\", color_yuv=$408080).ApplyRange(2, 4, \"Invert\", \"Y\")", 1, 0, 0, 0,
     0x40},
    {"BlankClip(length=10, pixel_type=\"YV12\", color_yuv=$408080).ApplyRange(2, 4, \"Invert\", \"Y\")", 4, 0, 0, 0,
     0xBF},
    // Animate: the arguments move from start to end over the range.
    {"BlankClip(length=20, pixel_type=\"YV12\", color_yuv=$EB8080).Animate(0, 10, \"Levels\", 0, 1.0, 255, 0, 255, "
     "0, 1.0, 255, 0, 127)",
     0, 0, 0, 0, 235},
    {"BlankClip(length=20, pixel_type=\"YV12\", color_yuv=$EB8080).Animate(0, 10, \"Levels\", 0, 1.0, 255, 0, 255, "
     "0, 1.0, 255, 0, 127)",
     5, 0, 0, 0, 180},
    {"BlankClip(length=20, pixel_type=\"YV12\", color_yuv=$EB8080).Animate(0, 10, \"Levels\", 0, 1.0, 255, 0, 255, "
     "0, 1.0, 255, 0, 127)",
     15, 0, 0, 0, 125},
    // TemporalSoften averages the neighbours within the threshold only: a
    // frame of 16 between frames of 20 and 100 becomes (16 + 20) / 2.
    {"(BlankClip(length=1, pixel_type=\"YV12\", color_yuv=$148080) + BlankClip(length=1, pixel_type=\"YV12\", "
     "color_yuv=$108080) + BlankClip(length=1, pixel_type=\"YV12\", color_yuv=$648080)).TemporalSoften(1, 8, 8)",
     1, 0, 0, 0, 18},
    {"(BlankClip(length=1, pixel_type=\"YV12\", color_yuv=$148080) + BlankClip(length=1, pixel_type=\"YV12\", "
     "color_yuv=$108080) + BlankClip(length=1, pixel_type=\"YV12\", color_yuv=$648080)).TemporalSoften(1, 8, 8, "
     "scenechange=2)",
     1, 0, 0, 0, 16},
    // TemporalSoften over its widest window, 15 frames: the rounded mean
    // just below a whole number ((16 + 7 * 100 + 7 * 128 + 7) / 15 =
    // 107.93), on one ((16 + 7 * 100 + 7 * 111 + 7) / 15 = 100), and with
    // the frames past the threshold left out ((16 + 7 * 100 + 4) / 8 = 90).
#define TOLVANA_WINDOW(after) \
  "BlankClip(length=7, pixel_type=\"YV12\", color_yuv=$648080) + BlankClip(length=1, pixel_type=\"YV12\", " \
  "color_yuv=$108080) + BlankClip(length=7, pixel_type=\"YV12\", color_yuv=" after ")"
    {"(" TOLVANA_WINDOW("$808080") ").TemporalSoften(7, 255, 255)", 7, 0, 37, 21, 107},
    {"(" TOLVANA_WINDOW("$6F8080") ").TemporalSoften(7, 255, 255)", 7, 0, 37, 21, 100},
    {"(" TOLVANA_WINDOW("$808080") ").TemporalSoften(7, 90, 0)", 7, 0, 37, 21, 90},
    {"(" TOLVANA_WINDOW("$808080") ").TemporalSoften(7, 90, 0)", 7, 1, 17, 11, 128},
#undef TOLVANA_WINDOW
    // SpatialSoften: an edge beyond the threshold stays sharp.
    {"StackHorizontal(BlankClip(width=32, height=16, pixel_type=\"YV12\", color_yuv=$108080), BlankClip(width=32, "
     "height=16, pixel_type=\"YV12\", color_yuv=$EB8080)).SpatialSoften(2, 10, 10)",
     0, 0, 31, 5, 16},
    {"StackHorizontal(BlankClip(width=32, height=16, pixel_type=\"YV12\", color_yuv=$108080), BlankClip(width=32, "
     "height=16, pixel_type=\"YV12\", color_yuv=$EB8080)).SpatialSoften(2, 255, 10)",
     0, 0, 31, 5, 104},
    // ColorYUV's adjustments and range changes.
    {"BlankClip(pixel_type=\"YV12\", color_yuv=$508080).ColorYUV(off_y=16)", 0, 0, 0, 0, 0x60},
    {"BlankClip(pixel_type=\"YV12\", color_yuv=$408080).ColorYUV(gain_y=256)", 0, 0, 0, 0, 0x80},
    {"BlankClip(pixel_type=\"YV12\", color_yuv=$109080).ColorYUV(cont_u=256)", 0, 1, 0, 0, 160},
    {"BlankClip(pixel_type=\"YV12\", color_yuv=$108080).ColorYUV(levels=\"TV->PC\")", 0, 0, 0, 0, 0},
    {"BlankClip(pixel_type=\"YV12\", color_yuv=$EBF080).ColorYUV(levels=\"TV->PC\")", 0, 1, 0, 0, 255},
    {"BlankClip(pixel_type=\"YV12\", color_yuv=$00F080).ColorYUV(levels=\"PC->TV.Y\")", 0, 1, 0, 0, 0xF0},
    {"BlankClip(pixel_type=\"YV12\", color_yuv=$FF8080).ColorYUV(levels=\"PC->TV\")", 0, 0, 0, 0, 235},
    {"BlankClip(pixel_type=\"YV12\", color_yuv=$208080).ColorYUV(off_y=-32, opt=\"coring\")", 0, 0, 0, 0, 16},
    // ConditionalFilter and ConditionalSelect choose each frame's source
    // by the test clip's frame.
    {"a = BlankClip(length=4, pixel_type=\"YV12\", color_yuv=$208080)\nb = BlankClip(length=4, pixel_type=\"YV12\", "
     "color_yuv=$E08080)\nConditionalFilter(a + b, b.Loop(2), a.Loop(2), \"AverageLuma()\", \">\", \"100\")",
     1, 0, 0, 0, 0x20},
    {"a = BlankClip(length=4, pixel_type=\"YV12\", color_yuv=$208080)\nb = BlankClip(length=4, pixel_type=\"YV12\", "
     "color_yuv=$E08080)\nConditionalFilter(a + b, b.Loop(2), a.Loop(2), \"AverageLuma()\", \">\", \"100\")",
     5, 0, 0, 0, 0xE0},
    {"a = BlankClip(length=4, pixel_type=\"YV12\", color_yuv=$208080)\nb = BlankClip(length=4, pixel_type=\"YV12\", "
     "color_yuv=$E08080)\nConditionalFilter(a + b, b.Loop(2), a.Loop(2), \"AverageLuma() < 100\")",
     5, 0, 0, 0, 0x20},
    {"a = BlankClip(length=4, pixel_type=\"YV12\", color_yuv=$208080)\nb = BlankClip(length=4, pixel_type=\"YV12\", "
     "color_yuv=$E08080)\nConditionalSelect(a, \"current_frame % 3\", a, b, a.Invert())",
     2, 0, 0, 0, 0xDF},
    // Mask: the mask's grey becomes the alpha; Layer weighs the overlay by it.
    {"BlankClip(color=$FF0000).Mask(BlankClip(color=$808080))", 0, 3, 5, 5, 128},
    {"BlankClip(color=$FF0000).Mask(BlankClip(color=$808080))", 0, 2, 5, 5, 255},
    {"Layer(BlankClip(color=$FFFFFF), BlankClip().Mask(BlankClip(color=$FFFFFF)))", 0, 0, 5, 5, 0},
    {"Layer(BlankClip(color=$FFFFFF), BlankClip().Mask(BlankClip(color=$FFFFFF)), level=128)", 0, 0, 5, 5, 128},
    {"Layer(BlankClip(color=$FFFFFF), BlankClip().Mask(BlankClip(color=$FFFFFF)), x=10, y=20)", 0, 0, 5, 5, 255},
    {"Layer(BlankClip(color=$FFFFFF), BlankClip(), \"Fast\")", 0, 1, 5, 5, 128},
    {"Layer(BlankClip(color=$FFFFFF), BlankClip(), \"Add\")", 0, 1, 5, 5, 255},
    {"Layer(BlankClip(color=$202020), BlankClip(color=$808080).Mask(BlankClip(color=$FFFFFF)), \"Darken\")", 0, 1, 5,
     5, 0x20},
    {"Layer(BlankClip(color=$202020), BlankClip(color=$808080).Mask(BlankClip(color=$FFFFFF)), \"Lighten\")", 0, 1, 5,
     5, 0x80},
    // Layer on YUY2, with no alpha: the weight is level / 256 (257 counts as
    // 256); Subtract inverts the overlay; Mul multiplies the luma and colours
    // the base as the overlay; use_chroma=false takes U = V = 128; x goes
    // down to an even column; Lighten and Darken decide a pair of pixels by
    // the mean of its lumas, against the threshold.
#define TOLVANA_YUY2(c) "BlankClip(width=64, height=48, pixel_type=\"YUY2\", color_yuv=" c ")"
    {"Layer(" TOLVANA_YUY2("$208080") ", " TOLVANA_YUY2("$E08080") ")", 0, 0, 5, 5, 0xE0},
    {"Layer(" TOLVANA_YUY2("$208080") ", " TOLVANA_YUY2("$E08080") ", level=257)", 0, 0, 5, 5, 0xE0},
    {"Layer(" TOLVANA_YUY2("$208080") ", " TOLVANA_YUY2("$E08080") ", level=256)", 0, 0, 5, 5, 0xE0},
    {"Layer(" TOLVANA_YUY2("$208080") ", " TOLVANA_YUY2("$E08080") ", level=128)", 0, 0, 5, 5, 0x80},
    {"Layer(" TOLVANA_YUY2("$208080") ", " TOLVANA_YUY2("$E08080") ", level=64)", 0, 0, 5, 5, 0x50},
    {"Layer(" TOLVANA_YUY2("$208080") ", " TOLVANA_YUY2("$E08080") ", level=0)", 0, 0, 5, 5, 0x20},
    {"Layer(" TOLVANA_YUY2("$803070") ", " TOLVANA_YUY2("$E0C0A0") ", level=128).ConvertToYV16()", 0, 1, 5, 5, 0x78},
    {"Layer(" TOLVANA_YUY2("$803070") ", " TOLVANA_YUY2("$E0C0A0") ", use_chroma=false).ConvertToYV16()", 0, 0, 5, 5,
     0xE0},
    {"Layer(" TOLVANA_YUY2("$803070") ", " TOLVANA_YUY2("$E0C0A0") ", use_chroma=false).ConvertToYV16()", 0, 1, 5, 5,
     0x80},
    {"Layer(" TOLVANA_YUY2("$803070") ", " TOLVANA_YUY2("$E0C0A0") ", \"Subtract\").ConvertToYV16()", 0, 0, 5, 5, 0x1F},
    {"Layer(" TOLVANA_YUY2("$803070") ", " TOLVANA_YUY2("$E0C0A0") ", \"Subtract\").ConvertToYV16()", 0, 2, 5, 5, 0x5F},
    {"Layer(" TOLVANA_YUY2("$208080") ", " TOLVANA_YUY2("$E08080") ", \"Fast\", level=0)", 0, 0, 5, 5, 0x80},
    {"Layer(" TOLVANA_YUY2("$803070") ", " TOLVANA_YUY2("$80C0A0") ", \"Mul\").ConvertToYV16()", 0, 0, 5, 5, 0x40},
    {"Layer(" TOLVANA_YUY2("$803070") ", " TOLVANA_YUY2("$80C0A0") ", \"Mul\").ConvertToYV16()", 0, 1, 5, 5, 0xC0},
    {"Layer(" TOLVANA_YUY2("$803070") ", " TOLVANA_YUY2("$80C0A0") ", \"Mul\", level=128).ConvertToYV16()", 0, 0, 5,
     5, 0x60},
    {"Layer(" TOLVANA_YUY2("$208080") ", " TOLVANA_YUY2("$808080") ", \"Lighten\")", 0, 0, 5, 5, 0x80},
    {"Layer(" TOLVANA_YUY2("$208080") ", " TOLVANA_YUY2("$808080") ", \"Lighten\", threshold=95)", 0, 0, 5, 5, 0x80},
    {"Layer(" TOLVANA_YUY2("$208080") ", " TOLVANA_YUY2("$808080") ", \"Lighten\", threshold=96)", 0, 0, 5, 5, 0x20},
    {"Layer(" TOLVANA_YUY2("$808080") ", " TOLVANA_YUY2("$208080") ", \"Lighten\")", 0, 0, 5, 5, 0x80},
    {"Layer(" TOLVANA_YUY2("$808080") ", " TOLVANA_YUY2("$208080") ", \"Darken\")", 0, 0, 5, 5, 0x20},
    {"Layer(" TOLVANA_YUY2("$808080") ", " TOLVANA_YUY2("$208080") ", \"Darken\", threshold=96)", 0, 0, 5, 5, 0x80},
    {"Layer(" TOLVANA_YUY2("$208080") ", " TOLVANA_YUY2("$808080") ", \"Darken\")", 0, 0, 5, 5, 0x20},
#define TOLVANA_YUY2_PAIRS                                                                              \
  "Interleave(BlankClip(width=32, height=48, pixel_type=\"Y8\", color_yuv=$108080), BlankClip(width=32, " \
  "height=48, pixel_type=\"Y8\", color_yuv=$508080)).WeaveColumns(2).ConvertToYUY2()"
    {"Layer(" TOLVANA_YUY2_PAIRS ", " TOLVANA_YUY2("$408080") ", \"Lighten\")", 0, 0, 5, 5, 0x40},
    {"Layer(" TOLVANA_YUY2_PAIRS ", " TOLVANA_YUY2("$208080") ", \"Lighten\")", 0, 0, 5, 5, 0x50},
    {"Layer(" TOLVANA_YUY2_PAIRS ", " TOLVANA_YUY2("$208080") ", \"Darken\")", 0, 0, 4, 5, 0x20},
#undef TOLVANA_YUY2_PAIRS
#define TOLVANA_YUY2_SMALL "BlankClip(width=16, height=16, pixel_type=\"YUY2\", color_yuv=$E08080)"
    {"Layer(" TOLVANA_YUY2("$208080") ", " TOLVANA_YUY2_SMALL ", x=3, y=2)", 0, 0, 2, 2, 0xE0},
    {"Layer(" TOLVANA_YUY2("$208080") ", " TOLVANA_YUY2_SMALL ", x=3, y=2)", 0, 0, 17, 17, 0xE0},
    {"Layer(" TOLVANA_YUY2("$208080") ", " TOLVANA_YUY2_SMALL ", x=3, y=2)", 0, 0, 1, 2, 0x20},
    {"Layer(" TOLVANA_YUY2("$208080") ", " TOLVANA_YUY2_SMALL ", x=3, y=2)", 0, 0, 18, 2, 0x20},
    {"Layer(" TOLVANA_YUY2("$208080") ", " TOLVANA_YUY2_SMALL ", x=3, y=2)", 0, 0, 2, 1, 0x20},
    {"Layer(" TOLVANA_YUY2("$208080") ", " TOLVANA_YUY2_SMALL ", x=-5, y=-6)", 0, 0, 9, 9, 0xE0},
    {"Layer(" TOLVANA_YUY2("$208080") ", " TOLVANA_YUY2_SMALL ", x=-5, y=-6)", 0, 0, 10, 9, 0x20},
    {"Layer(" TOLVANA_YUY2("$208080") ", " TOLVANA_YUY2_SMALL ", x=-5, y=-6)", 0, 0, 9, 10, 0x20},
    {"Layer(" TOLVANA_YUY2("$208080") ", " TOLVANA_YUY2_SMALL ", x=56, y=40)", 0, 0, 63, 47, 0xE0},
#undef TOLVANA_YUY2_SMALL
#undef TOLVANA_YUY2
    // ColorYUV frame by frame: autowhite brings the mean chroma to grey,
    // autogain stretches the loose luma range to 16 to 235, conditional
    // takes the settings from the globals, showyuv shows every chroma.
    {"BlankClip(pixel_type=\"YV12\", color_yuv=$509070).ColorYUV(autowhite=true)", 0, 1, 3, 3, 128},
    {"BlankClip(pixel_type=\"YV12\", color_yuv=$509070).ColorYUV(autowhite=true)", 0, 2, 3, 3, 128},
    {"BlankClip(pixel_type=\"YV12\", color_yuv=$509070).ColorYUV(autowhite=true)", 0, 0, 3, 3, 0x50},
    {"BlankClip(pixel_type=\"YUY2\", color_yuv=$509070).ColorYUV(autowhite=true).ConvertToYV16()", 0, 1, 3, 3, 128},
#define TOLVANA_TWO_LUMAS \
  "StackHorizontal(BlankClip(pixel_type=\"YV12\", width=320, color_yuv=$408080), " \
  "BlankClip(pixel_type=\"YV12\", width=320, color_yuv=$808080))"
    {TOLVANA_TWO_LUMAS ".ColorYUV(autogain=true)", 0, 0, 10, 10, 16},
    {TOLVANA_TWO_LUMAS ".ColorYUV(autogain=true)", 0, 0, 400, 10, 235},
    {TOLVANA_TWO_LUMAS ".ColorYUV(autogain=true, gain_y=100, off_y=-50)", 0, 0, 10, 10, 16},
    {TOLVANA_TWO_LUMAS ".ColorYUV(autogain=true)", 0, 1, 10, 10, 128},
#undef TOLVANA_TWO_LUMAS
    {"global coloryuv_off_y = 30\nBlankClip(pixel_type=\"YV12\", color_yuv=$508080).ColorYUV(conditional=true)", 0, 0, 3, 3,
     0x50 + 30},
    {"global coloryuv_gain_u = 256\nBlankClip(pixel_type=\"YV12\", color_yuv=$504080).ColorYUV(conditional=true)", 0, 1, 3,
     3, 0x80},
    {"global coloryuv_off_y = 30\nBlankClip(pixel_type=\"YV12\", color_yuv=$508080).ColorYUV()", 0, 0, 3, 3, 0x50},
    {"BlankClip(pixel_type=\"YV12\").ColorYUV(showyuv=true, off_u=20)", 0, 1, 10, 20, 30},
    {"BlankClip(pixel_type=\"YV12\").ColorYUV(showyuv=true, off_u=20)", 0, 2, 10, 20, 20},
    {"BlankClip(pixel_type=\"YV12\").ColorYUV(showyuv=true)", 0, 0, 500, 500, 128},
    // Histogram: the panel's column of the row's one luma value is bright,
    // the others dark; values outside 16 to 235 are tinted.
    {"BlankClip(pixel_type=\"YV12\", color_yuv=$108080).Histogram()", 0, 0, 656, 3, 235},
    {"BlankClip(pixel_type=\"YV12\", color_yuv=$108080).Histogram()", 0, 0, 657, 3, 16},
    {"BlankClip(pixel_type=\"YV12\", color_yuv=$108080).Histogram()", 0, 0, 100, 3, 16},
    {"BlankClip(pixel_type=\"YV12\", color_yuv=$108080).Histogram()", 0, 1, 322, 3, 96},
    {"BlankClip(pixel_type=\"YV12\", color_yuv=$108080).Histogram()", 0, 1, 400, 3, 128},
    // Histogram("levels"), one value a plane (Y 0x50, U 0x80, V 0x60): its
    // column is a full bar, the others empty; the ground is lighter outside
    // the valid range and the middle dotted. Y's graph from row 0, U's from
    // 80, V's from 160, each 64 rows.
#define TOLVANA_FLAT "BlankClip(pixel_type=\"YV12\", color_yuv=$508060)"
    {TOLVANA_FLAT ".Histogram(\"levels\")", 0, 0, 640 + 0x50, 0, 235},
    {TOLVANA_FLAT ".Histogram(\"levels\")", 0, 0, 640 + 0x50, 63, 235},
    {TOLVANA_FLAT ".Histogram(\"levels\")", 0, 0, 640 + 0x51, 10, 16},
    {TOLVANA_FLAT ".Histogram(\"levels\")", 0, 0, 640 + 5, 10, 48},
    {TOLVANA_FLAT ".Histogram(\"levels\")", 0, 0, 640 + 128, 10, 128},
    {TOLVANA_FLAT ".Histogram(\"levels\")", 0, 0, 640 + 128, 11, 16},
    {TOLVANA_FLAT ".Histogram(\"levels\")", 0, 0, 640 + 128, 80 + 63, 235},
    {TOLVANA_FLAT ".Histogram(\"levels\")", 0, 0, 640 + 0x50, 80 + 63, 16},
    {TOLVANA_FLAT ".Histogram(\"levels\")", 0, 0, 640 + 0x60, 160 + 20, 235},
    {TOLVANA_FLAT ".Histogram(\"levels\")", 0, 2, (640 + 0x60) / 2, (160 + 20) / 2, 0x60},
    {TOLVANA_FLAT ".Histogram(\"levels\")", 0, 0, 100, 100, 0x50},
    // Histogram("color"): the one chroma white at (U, V), the ground darker
    // inside the valid square; Color2 draws it in its colour, and its circle.
    {TOLVANA_FLAT ".Histogram(\"color\")", 0, 0, 640 + 0x80, 0x60, 235},
    {TOLVANA_FLAT ".Histogram(\"color\")", 0, 0, 640 + 100, 100, 16},
    {TOLVANA_FLAT ".Histogram(\"color\")", 0, 0, 640 + 10, 10, 48},
    {TOLVANA_FLAT ".Histogram(\"color\")", 0, 1, (640 + 0x80) / 2, 0x60 / 2, 128},
    {TOLVANA_FLAT ".Histogram(\"color2\")", 0, 0, 640 + 0x80, 0x60, 180},
    {TOLVANA_FLAT ".Histogram(\"color2\")", 0, 2, (640 + 0x80) / 2, 0x60 / 2, 0x60},
    {TOLVANA_FLAT ".Histogram(\"color2\")", 0, 0, 640 + 128 + 112, 128, 180},
    {TOLVANA_FLAT ".Histogram(\"color2\")", 0, 0, 640 + 128, 128 - 108, 180},
    {TOLVANA_FLAT ".Histogram(\"color2\")", 0, 0, 640 + 100, 100, 16},
#undef TOLVANA_FLAT
    // Histogram("luma"): luma times 16, folded at every 256; no colour.
    {"BlankClip(pixel_type=\"YV12\", color_yuv=$118060).Histogram(\"luma\")", 0, 0, 7, 7, 239},
    {"BlankClip(pixel_type=\"YV12\", color_yuv=$208060).Histogram(\"luma\")", 0, 0, 7, 7, 0},
    {"BlankClip(pixel_type=\"YV12\", color_yuv=$088060).Histogram(\"luma\")", 0, 0, 7, 7, 128},
    {"BlankClip(pixel_type=\"YV12\", color_yuv=$118060).Histogram(\"luma\")", 0, 2, 7, 7, 128},
    // Bob of a flat picture stays flat.
    {"BlankClip(length=4, width=64, height=48, pixel_type=\"YV12\", color_yuv=$608080).Bob()", 3, 0, 30, 47, 0x60},
    // UToY8, VToY8: the plane's values as luma.
    {"BlankClip(pixel_type=\"YV12\", color_yuv=$503070).UToY8()", 0, 0, 5, 3, 0x30},
    {"BlankClip(pixel_type=\"YV24\", color_yuv=$503070).VToY8()", 0, 0, 5, 3, 0x70},
    // Subtract: 126 + a - b for luma, 128 + a - b for chroma and RGB, held
    // within 0-255; equal clips give a grey of luma 126.
    {"c = BlankClip(pixel_type=\"YV12\", color_yuv=$508040)\nSubtract(c, c)", 0, 0, 0, 0, 126},
    {"c = BlankClip(pixel_type=\"YV12\", color_yuv=$508040)\nSubtract(c, c)", 0, 2, 0, 0, 128},
    {"Subtract(BlankClip(pixel_type=\"YV12\", color_yuv=$508040), BlankClip(pixel_type=\"YV12\", color_yuv=$306050))",
     0, 0, 0, 0, 126 + 0x20},
    {"Subtract(BlankClip(pixel_type=\"YV12\", color_yuv=$508040), BlankClip(pixel_type=\"YV12\", color_yuv=$306050))",
     0, 1, 0, 0, 128 + 0x20},
    {"Subtract(BlankClip(pixel_type=\"YV12\", color_yuv=$508040), BlankClip(pixel_type=\"YV12\", color_yuv=$306050))",
     0, 2, 0, 0, 128 - 0x10},
    {"Subtract(BlankClip(pixel_type=\"YV24\", color_yuv=$EB8080), BlankClip(pixel_type=\"YV24\", color_yuv=$108080))",
     0, 0, 0, 0, 255},
    {"Subtract(BlankClip(pixel_type=\"Y8\", color_yuv=$108080), BlankClip(pixel_type=\"Y8\", color_yuv=$EB8080))",
     0, 0, 0, 0, 0},
    {"Subtract(BlankClip(pixel_type=\"YUY2\", color_yuv=$508040), BlankClip(pixel_type=\"YUY2\", color_yuv=$405040))"
     ".ConvertToYV16()", 0, 0, 3, 0, 126 + 0x10},
    {"Subtract(BlankClip(pixel_type=\"YUY2\", color_yuv=$508040), BlankClip(pixel_type=\"YUY2\", color_yuv=$405040))"
     ".ConvertToYV16()", 0, 1, 1, 0, 128 + 0x30},
    {"Subtract(BlankClip(pixel_type=\"RGB32\", color=$20406080), BlankClip(pixel_type=\"RGB32\", color=$10102030))",
     0, 0, 0, 0, 128 + 0x50},
    {"Subtract(BlankClip(pixel_type=\"RGB32\", color=$20406080), BlankClip(pixel_type=\"RGB32\", color=$10102030))",
     0, 2, 0, 0, 128 + 0x30},
    {"Subtract(BlankClip(pixel_type=\"RGB24\", color=$406080), BlankClip(pixel_type=\"RGB24\", color=$A06080))",
     0, 2, 0, 0, 128 - 0x60},
    // Tweak's hue and saturation change only the chroma in the hue range and
    // the saturation limits, fading out over interp past the limits; its
    // luma change holds everywhere. U = 240 is hue 0, saturation 94.
    {"BlankClip(pixel_type=\"YV24\", color_yuv=$80F080).Tweak(sat=0.5)", 0, 1, 0, 0, 184},
    {"BlankClip(pixel_type=\"YV24\", color_yuv=$80F080).Tweak(sat=0.5, startHue=350, endHue=10)", 0, 1, 0, 0, 184},
    {"BlankClip(pixel_type=\"YV24\", color_yuv=$80F080).Tweak(sat=0.5, startHue=90, endHue=180)", 0, 1, 0, 0, 240},
    {"BlankClip(pixel_type=\"YV24\", color_yuv=$802080).Tweak(sat=0.5, startHue=350, endHue=10)", 0, 1, 0, 0, 0x20},
    {"BlankClip(pixel_type=\"YV24\", color_yuv=$802080).Tweak(sat=0.5, startHue=170, endHue=190)", 0, 1, 0, 0, 80},
    {"BlankClip(pixel_type=\"YV24\", color_yuv=$80F080).Tweak(hue=90, startHue=0, endHue=20)", 0, 2, 0, 0, 16},
    {"BlankClip(pixel_type=\"YV24\", color_yuv=$80F080).Tweak(hue=90, startHue=0, endHue=20)", 0, 1, 0, 0, 128},
    {"BlankClip(pixel_type=\"YV24\", color_yuv=$80F080).Tweak(hue=90, startHue=30, endHue=340)", 0, 2, 0, 0, 128},
    {"BlankClip(pixel_type=\"YV24\", color_yuv=$50F080).Tweak(bright=10, startHue=90, endHue=100)", 0, 0, 0, 0, 0x5A},
    // U = 160 is saturation 26.9: inside 20-40; below 50 by 23.1, which
    // interp=32 fades to 0.28 of the change and interp=0 leaves out.
    {"BlankClip(pixel_type=\"YV12\", color_yuv=$80A080).Tweak(sat=0, minSat=20, maxSat=40)", 0, 1, 0, 0, 128},
    {"BlankClip(pixel_type=\"YV12\", color_yuv=$80A080).Tweak(sat=0, minSat=50, maxSat=100, interp=0)", 0, 1, 0, 0, 160},
    {"BlankClip(pixel_type=\"YV12\", color_yuv=$80A080).Tweak(sat=0, minSat=50, maxSat=100, interp=32)", 0, 1, 0, 0, 151},
    {"BlankClip(pixel_type=\"YV12\", color_yuv=$80A080).Tweak(sat=0, minSat=50, maxSat=100, interp=16)", 0, 1, 0, 0, 160},
    {"BlankClip(pixel_type=\"YUY2\", color_yuv=$80A080).Tweak(sat=0, minSat=5, maxSat=20, interp=16).ConvertToYV16()",
     0, 1, 0, 0, 142},
    // The shorter clip shows its last frame past its end.
    {"Subtract(BlankClip(length=20, pixel_type=\"Y8\", color_yuv=$508080), BlankClip(length=5, pixel_type=\"Y8\", "
     "color_yuv=$408080).Trim(0, -4) + BlankClip(length=1, pixel_type=\"Y8\", color_yuv=$308080))", 15, 0, 0, 0, 126 + 0x20},
};

// The sources are flat colours, or a few of them joined, so an expected byte can be worked out
// from the script. For Layer on YUY2, level=64 is a quarter: 0x20 + (0xE0 - 0x20) / 4 = 0x50. Mul
// gives 0x80 * 0x80 / 256 = 0x40, and at level=128 half that change, 0x60. Lumas 0x20 and 0x80
// differ by 96, so Lighten replaces at threshold=95 and keeps the base at 96. An x of -5 goes down
// to -6, where an overlay 16 wide ends at column 9.
class PixelTest : public ::testing::TestWithParam<PixelCase> {};

// Compares one byte of one frame, so a filter's rule is spread over several rows: some inside its
// effect, others just outside it, in another plane or at an edge. ColorKeyMask is bracketed in
// this way: $1A2A3A is 10 away from the pixel in each channel and is keyed, $1B2030 is 11 away in
// red and is not, which settles the default tolerance at 10. A changed rule should move such a
// pair together.
TEST_P(PixelTest, HasTheValueOfTheRule) {
  const PixelCase& c = GetParam();
  // Some rows set the globals coloryuv_off_y or coloryuv_gain_u. They belong to the environment of
  // their row, so a later row with conditional=true does not pick them up and shift its result.
  auto env = CreateScriptEnvironment();
  try {
    // Errors can come from two steps here: the evaluation, which RunClip has logged already, and
    // GetFrame, for which the catch below gives the only message of the test's own. Runtime
    // filters such as ConditionalFilter evaluate their expressions frame by frame, so a mistake in
    // such an expression belongs to the second step.
    EXPECT_EQ(At(*env, c.script, c.frame, c.plane, c.x, c.y), c.expected) << c.script;
  } catch (const ScriptError& e) {
    ADD_FAILURE() << e.what();
  }
}

// Groups of rows repeat one script and differ only in the position or plane they read, so the
// script cannot name a row by itself. The index passed along with it can, and the number in a
// failing test's name is then the row's place in kPixels.
INSTANTIATE_TEST_SUITE_P(Cases, PixelTest, ::testing::ValuesIn(kPixels), [](const auto& i) {
  return RowName(i.index, i.param.script);
});

// Round trips that must give the source back byte for byte.
const char* const kRoundTrips[] = {
    "c.SwapFields().SwapFields()",
    "YToUV(c.UToY(), c.VToY(), c)",
    "c.TurnLeft().TurnRight()",
    "c.TurnLeft().TurnLeft().Turn180()",
    "c.FlipHorizontal().FlipVertical().Turn180()",
    "c.SeparateFields().Weave()",
    "c.DoubleWeave().SelectEven()",
    "c.SwapUV().SwapUV()",
    "c.Merge(c.Invert(), 0.0)",
    "c.MergeChroma(c.Invert(), 0.0).MergeLuma(c.Invert(), 0.0)",
    "c.Levels(0, 1.0, 255, 0, 255, coring=false)",
    "c.Dissolve(c.Trim(30, 0), 0).Trim(0, 29)",
    "Interleave(c, c.Invert()).SelectEven()",
    "StackHorizontal(c, c.Invert()).Crop(0, 0, 64, 0)",
    "Overlay(c.Invert(), c)",
    "Overlay(c, c.Invert(), opacity=0.0)",
    "c.SincResize(64, 48, taps=7)",
};

// The parameter is script text that follows an assignment of the source to c. The rows pair an
// operation with its inverse or give it a neutral setting: two turns to the left and one of 180
// degrees make a full circle, a weight or opacity of 0 leaves the other clip out, and
// DoubleWeave's even frames are the source's own. Resizing to the clip's own size puts each output
// pixel on a source pixel, where the sinc is 1 and its value at each neighbour 0.
class RoundTripTest : public ::testing::TestWithParam<const char*> {};

// Builds the clip twice in one environment, once plain and once through the row's filters, and
// compares checksums frame by frame. A difference of one in one sample is enough to fail, so an
// operation that rounds its result can be added to the table only where the rounding cancels out.
TEST_P(RoundTripTest, GivesTheSourceBack) {
  testing::TempFolder media;
  // Forty frames of a moving pattern with noise that changes over time, so that neighbouring
  // frames, rows and fields differ and a swapped field or a misplaced frame alters the checksum.
  // With a flat clip many rows would pass even if the filter did nothing. The size is even both
  // ways, and 48 is a multiple of 4, as separating the fields of a yuv420p picture needs.
  testing::Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25,noise=alls=20:allf=t", "-frames:v", "40",
                   "-pix_fmt", "yuv420p", "-c:v", "ffv1", media / "c.mkv"});
  auto env = CreateScriptEnvironment();
  // The / makes the path of the file and binds before the +, so the whole path lands between the
  // quotes of the script. AssumeTFF is given to both clips, since the field filters among the rows
  // go by the field order and source and result have to start from the same one.
  ClipPtr source = RunClip(*env, "FFVideoSource(\"" + media / "c.mkv" + "\").AssumeTFF()");
  ClipPtr result = RunClip(*env, "c = FFVideoSource(\"" + media / "c.mkv" + "\").AssumeTFF()\n" + GetParam());
  // The size and length are asserted first, so that a wrong shape is reported as such and not as
  // four unequal checksums, and so that no frame past the end is requested.
  ASSERT_EQ(result->GetVideoInfo().width, 64);
  ASSERT_EQ(result->GetVideoInfo().height, 48);
  // Thirty is the least that a row yields: the Dissolve row ends in Trim(0, 29), while the others
  // keep the source's 40 frames. Frame 29 is therefore the last one that each result has in common
  // with the source.
  ASSERT_GE(result->GetVideoInfo().num_frames, 30);
  // Beside the first frame three odd ones are taken, so a filter that confuses even and odd
  // frames, or hands out a neighbour, does not get through on frame 0 alone.
  for (int n : {0, 1, 17, 29}) EXPECT_EQ(Checksum(*result->GetFrame(n)), Checksum(*source->GetFrame(n))) << "frame " << n;
}

INSTANTIATE_TEST_SUITE_P(Cases, RoundTripTest, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& i) { return RowName(i.index, i.param); });

// Film through 2:3 pulldown (AtAb BtBb BtCb CtDb DtDb), then DoubleWeave
// and Pulldown(0, 3): each film frame back, byte for byte.
TEST(Pulldown, AfterDoubleWeaveGivesBackTheFilmFrames) {
  // One cycle traced: DoubleWeave makes ten frames of the five by also joining each frame's second
  // field with the first field of the next, and Pulldown keeps numbers 0, 3, 5 and 8 of them.
  // These are AtAb, BbBt, CbCt and DtDb, two fields of one film frame each, while mixed ones such
  // as number 1 (AbBt) and number 4 (BtCb) are dropped. The 24 film frames make six such cycles,
  // all of which are compared.
  testing::TempFolder media;
  // The noise makes each film frame different from the next, so a field taken from the wrong one
  // shows in the checksum. The files are FFV1, which is lossless; with a lossy codec the telecined
  // copy could not give back the same bytes.
  testing::Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=24,noise=alls=20:allf=t", "-frames:v", "24",
                   "-pix_fmt", "yuv420p", "-c:v", "ffv1", media / "film.mkv"});
  // Pattern 23 spreads the film frames over two and three fields in turn, so 24 frames become 30.
  // first_field=top has to agree with AssumeTFF in the script below: with the opposite order
  // DoubleWeave would join other pairs of fields and the film frames would not come back.
  testing::Ffmpeg({"-i", media / "film.mkv", "-vf", "telecine=first_field=top:pattern=23", "-c:v", "ffv1",
                   media / "video.mkv"});
  auto env = CreateScriptEnvironment();
  ClipPtr film = RunClip(*env, "FFVideoSource(\"" + media / "film.mkv" + "\")");
  ClipPtr back = RunClip(*env, "FFVideoSource(\"" + media / "video.mkv" + "\").AssumeTFF().DoubleWeave().Pulldown(0, 3)");
  // The 30 video frames become 60 after DoubleWeave, and two of every five of those are 24. This
  // is asserted before the loop, which would otherwise request frames that do not exist.
  ASSERT_EQ(back->GetVideoInfo().num_frames, 24);
  for (int n = 0; n < 24; ++n) EXPECT_EQ(Checksum(*back->GetFrame(n)), Checksum(*film->GetFrame(n))) << "frame " << n;
}

// Compares each frame of a black clip with the same frame after Subtitle, so a change in whichever
// plane counts as text. The checks of place and brightness further down read frame 3, the middle
// of the range, where the text must be present.
TEST(Subtitle, DrawsItsTextOnItsFramesOnly) {
  auto env = CreateScriptEnvironment();
  ClipPtr blank = RunClip(*env, "BlankClip(length=8, width=160, height=64, pixel_type=\"YV12\")");
  ClipPtr text = RunClip(*env,
                         "BlankClip(length=8, width=160, height=64, pixel_type=\"YV12\")\n"
                         "Subtitle(\"Tolvana\", first_frame=2, last_frame=4, size=24, text_color=$FFFFFF)");
  for (int n = 0; n < 8; ++n) {
    // Both limits are inclusive, so frames 2, 3 and 4 carry the text. The check below serves both
    // cases at once: the checksums must differ where this is true and be equal where it is false.
    const bool shown = n >= 2 && n <= 4;
    EXPECT_EQ(Checksum(*text->GetFrame(n)) != Checksum(*blank->GetFrame(n)), shown) << "frame " << n;
  }
  // Left-aligned on the baseline at x 8, y 24 by default: the text lies
  // between the top and that line, and white.
  FramePtr f = text->GetFrame(3);
  int brightest_above = 0, brightest_below = 0;
  // The conditional on the left picks the variable that is assigned, so a single pass gathers both
  // maxima. The border is at 28, four rows under the baseline at 24, which leaves room for soft
  // edges of the letters just below the line to count as part of the text.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 160; ++x) (y < 28 ? brightest_above : brightest_below) =
        std::max(y < 28 ? brightest_above : brightest_below, PixelAt(*f, 0, x, y));
  // Soft edges are darker than the letters, but somewhere white text must come well past 200. The
  // rows below the border should hold the clip's black, luma 16, for which 40 leaves some margin.
  // Text that was drawn dark, or far lower than expected, fails one check or the other.
  EXPECT_GT(brightest_above, 200);
  EXPECT_LT(brightest_below, 40);
}

// The picture is flat and the same in each frame, so the checksum of a frame depends on the number
// drawn on it and can stand for that number in the comparisons.
TEST(ShowFrameNumber, DrawsEachFramesOwnNumber) {
  auto env = CreateScriptEnvironment();
  ClipPtr shown = RunClip(*env,
                          "BlankClip(length=30, width=160, height=64, pixel_type=\"YV12\").ShowFrameNumber()");
  // A second clip of the same script, asked for frame 3 first and then 17, the reverse of the
  // order used on shown. Equal checksums thus mean that the number comes from the frame requested
  // and not from a count of the requests made.
  ClipPtr again = RunClip(*env,
                          "BlankClip(length=30, width=160, height=64, pixel_type=\"YV12\").ShowFrameNumber()");
  // Trim(10, 0) makes frame 7 of this clip the source's frame 17, and offset=10 adds the
  // difference back. Its frame 7 must therefore look the same as frame 17 of the untrimmed clip.
  ClipPtr offset = RunClip(*env,
                           "BlankClip(length=30, width=160, height=64, pixel_type=\"YV12\").Trim(10, 0)"
                           ".ShowFrameNumber(offset=10)");
  // Asked for out of order, each frame still shows its own number.
  const std::uint64_t late = Checksum(*shown->GetFrame(17));
  EXPECT_EQ(Checksum(*again->GetFrame(3)), Checksum(*shown->GetFrame(3)));
  EXPECT_EQ(Checksum(*again->GetFrame(17)), late);
  // Guards the equalities around it: if nothing were drawn, the frames of a flat clip would all be
  // alike and those checks would hold for the wrong reason.
  EXPECT_NE(Checksum(*shown->GetFrame(3)), late);
  EXPECT_EQ(Checksum(*offset->GetFrame(7)), late);
}

// Filters that draw their figures or choices as text: the frame is the
// same as without the text but at the top left, where the text stands.
struct TextCase {
  // An expression on c, the flat clip that the test defines in front of it. It has to give the
  // same picture size as the drawn version, since the two are compared pixel by pixel at the same
  // positions.
  const char* plain;  // the script without the text
  // As a rule this is the same call with its show or analyze argument switched on. The Compare row
  // is built differently: Compare shows its first clip, so c.Invert() by itself is the version
  // without text, and show_graph=false keeps the graph from being drawn over the area that must
  // stay unchanged.
  const char* drawn;  // the same with it
};

// The clip's luma is 0x50, 80, so "AverageLuma() > 40" chooses the first source and the row with
// "<" the inverted one; showing the text must not alter that choice. The Levels row is read at
// frame 0, where current_frame % 3 is 0 and the gamma therefore 1.0.
const TextCase kTexts[] = {
    {"c.ColorYUV()", "c.ColorYUV(analyze=true)"},
    {"ConditionalFilter(c, c, c.Invert(), \"AverageLuma() > 40\")",
     "ConditionalFilter(c, c, c.Invert(), \"AverageLuma() > 40\", show=true)"},
    {"ConditionalFilter(c, c, c.Invert(), \"AverageLuma()\", \"<\", \"40\")",
     "ConditionalFilter(c, c, c.Invert(), \"AverageLuma()\", \"<\", \"40\", show=true)"},
    {"ConditionalSelect(c, \"1\", c, c.Invert())", "ConditionalSelect(c, \"1\", c, c.Invert(), show=true)"},
    {"ScriptClip(c, \"Invert()\")", "ScriptClip(c, \"Invert()\", show=true)"},
    {"FrameEvaluate(c, \"x = 1\")", "FrameEvaluate(c, \"x = 1\", show=true)"},
    {"c.Invert()", "Compare(c.Invert(), c, show_graph=false)"},
    // The text as it stands: no % of it is one of drawtext's expansions.
    {"ScriptClip(c, \"Levels(0, 1.0 + (current_frame % 3) / 50.0, 255, 0, 255)\")",
     "ScriptClip(c, \"Levels(0, 1.0 + (current_frame % 3) / 50.0, 255, 0, 255)\", show=true)"},
};

class DrawnTextTest : public ::testing::TestWithParam<TextCase> {};

// Takes frame 0 of both versions and looks at two regions: at the top left enough pixels must have
// changed for a text to be there, and towards the bottom right the picture must be the same. What
// lies between is not looked at, so a longer text may run into it without failing the test.
TEST_P(DrawnTextTest, ChangesTheTopLeftOnly) {
  auto env = CreateScriptEnvironment();
  // No size is given, so the clip has BlankClip's default of 640 x 480, which the coordinates of
  // both regions below are made for. With a smaller clip the second region would lie outside the
  // picture.
  const std::string clip = "c = BlankClip(pixel_type=\"YV12\", color_yuv=$508080)\n";
  FramePtr plain, drawn;
  try {
    plain = RunClip(*env, clip + GetParam().plain)->GetFrame(0);
    drawn = RunClip(*env, clip + GetParam().drawn)->GetFrame(0);
  } catch (const ScriptError& e) {
    // FAIL leaves the function, which ADD_FAILURE would not do. That matters here, since at least
    // one of the two frames is still empty after an error and would be read in the loops below.
    FAIL() << e.what();
  }
  int changed_top = 0;
  // Each comparison adds 0 or 1, so the sum is the number of changed luma samples among 320 * 120
  // = 38400. The check asks for more than 100 of them: a line of text changes far more, while a
  // few stray pixels do not pass for one.
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 320; ++x) changed_top += PixelAt(*drawn, 0, x, y) != PixelAt(*plain, 0, x, y);
  EXPECT_GT(changed_top, 100) << "no text drawn";
  // Samples every seventh pixel both ways, 26 rows of 35, in place of a full comparison. ASSERT
  // stops at the first difference; a filter that altered the whole picture would otherwise print
  // up to 910 messages.
  for (int y = 300; y < 480; y += 7)
    for (int x = 400; x < 640; x += 7) ASSERT_EQ(PixelAt(*drawn, 0, x, y), PixelAt(*plain, 0, x, y)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawnTextTest, ::testing::ValuesIn(kTexts),
                         [](const auto& i) { return RowName(i.index, i.param.drawn); });

TEST(ShowFrameNumber, ScrollsALineAFrameAndStartsAgainAtTheTop) {
  auto env = CreateScriptEnvironment();
  // 72 rows of 24: three lines; frame 3 is on the first line again.
  ClipPtr shown = RunClip(*env,
                          "BlankClip(length=30, width=160, height=72, pixel_type=\"YV12\").ShowFrameNumber(scroll=true)");
  auto drawn_line = [&](int n) {
    FramePtr f = shown->GetFrame(n);
    int best = -1, most = 0;
    for (int line = 0; line < 3; ++line) {
      int lit = 0;
      for (int y = line * 24; y < line * 24 + 24; ++y)
        for (int x = 0; x < 160; ++x) lit += PixelAt(*f, 0, x, y) > 100;
      if (lit > most) most = lit, best = line;
    }
    return best;
  };
  EXPECT_EQ(drawn_line(0), 0);
  EXPECT_EQ(drawn_line(1), 1);
  EXPECT_EQ(drawn_line(2), 2);
  // The line is the frame number modulo 3, so frame 3 starts again at the top, and frame 7, being
  // 2 * 3 + 1, is on the second line. Frames 4 to 6 are skipped between these two requests, so the
  // position has to come from the number and not from the requests before.
  EXPECT_EQ(drawn_line(3), 0);
  EXPECT_EQ(drawn_line(7), 1);
}

TEST(ConditionalReader, SetsTheVariableOfEachFrameFromItsFile) {
  testing::TempFolder dir;
  // The unnamed stream closes at the end of the statement, so the file is complete before the
  // script opens it. Its lines end in CR LF, which the reader has to accept. They give 10 to frame
  // 3, 20 to frames 5 and 6, a ramp from 0 to 20 over frames 7 to 9, which puts 10 at frame 8, and
  // 5 to each frame without an entry.
  std::ofstream(dir / "values.txt") << "# values\r\nType int\r\nDefault 5\r\n3 10\r\nR 5 6 20\r\nI 7 9 0 20\r\n";
  {
    auto env = CreateScriptEnvironment();
    // ConditionalReader stands after WriteFile although it supplies the variable. Frames are
    // requested from the last filter back to the first, so the reader sets v before it asks
    // WriteFile for the frame, and the log gets the value of that same frame. In the opposite
    // order WriteFile would evaluate v before it was set.
    ClipPtr c = RunClip(*env, "c = BlankClip(length=10)\n"
                              "WriteFile(c, \"" + dir / "log.txt" + "\", \"v\").ConditionalReader(\"" + dir / "values.txt" +
                              "\", \"v\")\n");
    for (int n = 0; n < 10; ++n) c->GetFrame(n);
  }
  // Read after the block above has ended the clip and its environment, so nothing is left to be
  // written. The lines stand in the order of the loop, one a frame; the 5 in fifth place shows
  // that the default returns after frame 3's own value.
  EXPECT_EQ(testing::ReadFile(dir / "log.txt"), "5\n5\n5\n10\n5\n20\n20\n0\n10\n20\n");
}

// Checksums show that something is drawn on the first and last frame and that it changes between
// them, but not what it says. The length is asserted as well, since Info has to leave the clip's
// properties as they are.
TEST(Info, DrawsTheClipsPropertiesOnEveryFrame) {
  auto env = CreateScriptEnvironment();
  ClipPtr plain = RunClip(*env, "BlankClip(length=5, width=320, height=240, pixel_type=\"YV12\")");
  ClipPtr info = RunClip(*env, "BlankClip(length=5, width=320, height=240, pixel_type=\"YV12\").Info()");
  ASSERT_EQ(info->GetVideoInfo().num_frames, 5);
  for (int n : {0, 4}) EXPECT_NE(Checksum(*info->GetFrame(n)), Checksum(*plain->GetFrame(n))) << n;
  EXPECT_NE(Checksum(*info->GetFrame(0)), Checksum(*info->GetFrame(4)));  // the frame number differs
}

// ImageSource gives FFmpeg's decode of each picture, numbered from start.
TEST(ImageSource, ReadsANumberedSequenceAndASinglePicture) {
  testing::TempFolder dir;
  // The pictures are written as pic007.png to pic009.png. Starting at 7 makes sure that start is
  // obeyed: a reader that began at picture 0 or 1 would find no file.
  testing::Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=48x32:rate=25", "-frames:v", "3", "-start_number", "7",
                   dir / "pic%03d.png"});
  // FFmpeg's own decode of the same files serves as the reference: one file of BGRA pixels,
  // picture after picture, rows from the top down. -start_number stands before -i here because it
  // now applies to the input.
  testing::Ffmpeg({"-start_number", "7", "-i", dir / "pic%03d.png", "-pix_fmt", "bgra", "-f", "rawvideo", dir / "all.raw"});
  const std::string raw = testing::ReadFile(dir / "all.raw");
  // A picture has 48 * 32 pixels of four bytes, 6144 in all, so three make 18432. The size is
  // asserted because the loops below index raw by it, and a file cut short would be read past its
  // end.
  const std::size_t frame_bytes = 48 * 32 * 4;
  ASSERT_EQ(raw.size(), 3 * frame_bytes);
  auto env = CreateScriptEnvironment();
  // start and end are picture numbers and both are included, so 7 to 9 gives three frames and
  // frame n shows picture 7 + n.
  ClipPtr seq = RunClip(*env, "ImageSource(\"" + dir / "pic%03d.png" + "\", start=7, end=9, pixel_type=\"RGB32\")");
  ASSERT_EQ(seq->GetVideoInfo().num_frames, 3);
  ASSERT_EQ(seq->GetVideoInfo().width, 48);
  for (int n = 0; n < 3; ++n) {
    FramePtr f = seq->GetFrame(n);
    // RGB32 frames are stored from the bottom row up and raw from the top down, so row y of the
    // picture is row 31 - y of the frame. The rows are compared one at a time because the pitch
    // may be wider than the 48 * 4 = 192 bytes of picture in a row.
    for (int y = 0; y < 32; ++y)
      ASSERT_EQ(std::memcmp(f->read_ptr() + (31 - y) * f->pitch(), raw.data() + n * frame_bytes + y * 48 * 4, 48 * 4), 0)
          << "frame " << n << " row " << y;
  }
  // A name without a number pattern stands for one picture that is repeated: end=4 with the
  // default start gives frames 0 to 4. pic008.png is picture 7 + 1, frame 1 of the sequence, so
  // the last repeat is compared with that frame.
  ClipPtr still = RunClip(*env, "ImageSource(\"" + dir / "pic008.png" + "\", end=4, fps=25, pixel_type=\"RGB32\")");
  ASSERT_EQ(still->GetVideoInfo().num_frames, 5);
  EXPECT_EQ(Checksum(*still->GetFrame(4)), Checksum(*seq->GetFrame(1)));
  EXPECT_EQ(still->GetVideoInfo().fps_numerator, 25u);
  // ImageReader is the same reader by its older name, 24 frames a second.
  ClipPtr reader = RunClip(*env, "ImageReader(\"" + dir / "pic%03d.png" + "\", 7, 9, pixel_type=\"RGB32\")");
  ASSERT_EQ(reader->GetVideoInfo().num_frames, 3);
  EXPECT_EQ(reader->GetVideoInfo().fps_numerator, 24u);
  EXPECT_EQ(Checksum(*reader->GetFrame(2)), Checksum(*seq->GetFrame(2)));
  // A missing picture of the sequence fails its frame, naming the file.
  ClipPtr longer = RunClip(*env, "ImageSource(\"" + dir / "pic%03d.png" + "\", start=7, end=12)");
  // Building the six-frame clip has to succeed even though pictures 10 to 12 do not exist, for it
  // stands outside this try. Frame 4 is picture 7 + 4 = 11, and the message must name the file
  // with its number filled in, not the pattern.
  try {
    longer->GetFrame(4);
    ADD_FAILURE() << "a missing picture gave a frame";
  } catch (const ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("pic011.png"), std::string::npos) << e.what();
  }
}

// Echo shows its first clip and asks the others for the same frame, where
// they have it: their WriteFile logs the frames.
TEST(Echo, AsksEachClipForTheFrameAndShowsTheFirst) {
  testing::TempFolder dir;
  {
    auto env = CreateScriptEnvironment();
    // The three clips differ in length, format and size, which Echo has to allow. The second and
    // third are wrapped in WriteFile, so each leaves a log of the frames that were requested from
    // it; without these logs nothing in Echo's output would show that they were read.
    ClipPtr c = RunClip(*env, "a = BlankClip(length=4, pixel_type=\"Y8\", color_yuv=$508080)\n"
                              "b = WriteFile(BlankClip(length=2, pixel_type=\"YV12\", width=32), \"" + dir / "b.txt" +
                                  "\", \"current_frame\")\n"
                              "Echo(a, b, WriteFile(BlankClip(length=9), \"" + dir / "c.txt" + "\", \"current_frame\"))");
    EXPECT_EQ(c->GetVideoInfo().num_frames, 4);
    EXPECT_EQ(c->GetVideoInfo().pixel_type, PixelType::Y8);
    // The first byte is the luma 0x50 of the first clip. The other two are black, so a picture
    // taken from one of them would not give this value.
    for (int n = 0; n < 4; ++n) EXPECT_EQ(c->GetFrame(n)->read_ptr()[0], 0x50);
  }
  // The second clip has two frames, so the requests for 2 and 3 must not reach it, not even as
  // repeats of its last frame. The third is longer than the first and is asked for the four frames
  // that were shown, not for its nine.
  EXPECT_EQ(testing::ReadFile(dir / "b.txt"), "0\n1\n");
  EXPECT_EQ(testing::ReadFile(dir / "c.txt"), "0\n1\n2\n3\n");
}

// Preroll reads the frames before a jump, or those skipped by a short jump,
// before the frame asked for; frames in order pass straight through.
TEST(Preroll, RunsUpToEachJumpInOrder) {
  struct Case {
    // Frames requested from one clip in this order. The order is what is tested, as the frame
    // before decides whether a request counts as a jump.
    std::vector<int> asked;
    // What the source beneath Preroll was asked for, a line for each frame, run-up frames
    // included.
    const char* logged;
  };
  // With video=3, a first request for 50 counts as a jump and reads 47 to 49 ahead of it. From 50
  // to 52 one frame is skipped, and it is read without repeating 50. From 50 to 60 nine are
  // skipped, more than three, so the run-up is 57 to 59; going back to 20 takes 17 to 19. Frame 1
  // has a single frame before it, so the run-up begins at 0 and asks for no negative frame.
  const Case cases[] = {
      {{0, 1, 2}, "0\n1\n2\n"},
      {{50}, "47\n48\n49\n50\n"},
      {{50, 52}, "47\n48\n49\n50\n51\n52\n"},
      {{50, 60}, "47\n48\n49\n50\n57\n58\n59\n60\n"},
      {{50, 20}, "47\n48\n49\n50\n17\n18\n19\n20\n"},
      {{1}, "0\n1\n"},
  };
  for (const Case& k : cases) {
    // Each case gets its own folder and its own environment, so that its log starts empty and
    // Preroll carries no position over from the case before.
    testing::TempFolder dir;
    {
      auto env = CreateScriptEnvironment();
      // WriteFile sits beneath Preroll, which takes it as the implicit last. The log therefore
      // holds what Preroll requests and not what the test requests.
      ClipPtr c = RunClip(*env, "WriteFile(BlankClip(length=100), \"" + dir / "log.txt" + "\", \"current_frame\")\n"
                                "Preroll(video=3, audio=0.5)");
      for (int n : k.asked) c->GetFrame(n);
    }
    EXPECT_EQ(testing::ReadFile(dir / "log.txt"), k.logged) << k.asked.back();
  }
}

// ImageSourceAnim gives each frame of an animation as FFmpeg decodes it.
TEST(ImageSourceAnim, ReadsEveryFrameOfAnAnimation) {
  testing::TempFolder dir;
  // Both formats go through the same checks. The reference file has one name for the two, so it is
  // written and read back within each pass, before the next pass replaces it.
  for (const char* name : {"anim.gif", "anim.apng"}) {
    testing::Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=48x32:rate=10", "-frames:v", "6", dir / name});
    // passthrough hands on each decoded frame once, with no repeats or drops to even out the
    // timing, so raw holds the six frames of the animation and nothing else. A GIF has at most 256
    // colours to a frame, so the reference has to be a decode of the finished file; the original
    // pattern would not match it.
    testing::Ffmpeg({"-i", dir / name, "-fps_mode", "passthrough", "-pix_fmt", "bgra", "-f", "rawvideo", dir / "all.raw"});
    const std::string raw = testing::ReadFile(dir / "all.raw");
    const std::size_t frame_bytes = 48 * 32 * 4;
    ASSERT_EQ(raw.size(), 6 * frame_bytes) << name;
    auto env = CreateScriptEnvironment();
    ClipPtr anim = RunClip(*env, "ImageSourceAnim(\"" + dir / name + "\", fps=10, pixel_type=\"RGB32\")");
    ASSERT_EQ(anim->GetVideoInfo().num_frames, 6) << name;
    EXPECT_EQ(anim->GetVideoInfo().fps_numerator, 10u);
    for (int n = 0; n < 6; ++n) {
      FramePtr f = anim->GetFrame(n);
      for (int y = 0; y < 32; ++y)
        ASSERT_EQ(std::memcmp(f->read_ptr() + (31 - y) * f->pitch(), raw.data() + n * frame_bytes + y * 48 * 4, 48 * 4), 0)
            << name << " frame " << n << " row " << y;
    }
    // Without fps the clip runs at 24 frames a second, although the animation was made at 10: the
    // default does not follow the timing in the file.
    EXPECT_EQ(RunClip(*env, "ImageSourceAnim(\"" + dir / name + "\")")->GetVideoInfo().fps_numerator, 24u);
  }
  // A single picture is an animation of one frame.
  testing::Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=48x32", "-frames:v", "1", dir / "one.png"});
  auto env = CreateScriptEnvironment();
  EXPECT_EQ(RunClip(*env, "ImageSourceAnim(\"" + dir / "one.png" + "\", pixel_type=\"Y8\")")->GetVideoInfo().num_frames, 1);
}

// Preroll's sound is the clip's, at jumps back and forward and in order.
TEST(Preroll, GivesTheClipsSoundAcrossJumps) {
  auto env = CreateScriptEnvironment();
  // The sound is one channel of floats, so a number of samples is also the number of floats that a
  // buffer needs. The 300 frames last about ten seconds, which covers the furthest request below,
  // ending at sample 204000.
  ClipPtr tone = RunClip(*env, "ColorBars().ConvertAudioToFloat().GetLeftChannel().Trim(0, 299)");
  ClipPtr rolled = RunClip(*env, "ColorBars().ConvertAudioToFloat().GetLeftChannel().Trim(0, 299).Preroll(audio=0.5)");
  // In turn: a start in the middle, the piece that follows it directly (96000 + 1000 = 97000), a
  // jump back, a short jump forward from 10700 to 15000, a long one from 15300 to 200000, and the
  // very beginning, where no sound lies before. At ColorBars' 48000 samples a second the 0.5 given
  // to Preroll is 24000 samples, so the short jump stays within that length and the long one goes
  // beyond it.
  for (const auto& [start, count] : std::vector<std::pair<std::int64_t, std::int64_t>>{
           {96000, 1000}, {97000, 500}, {10000, 700}, {15000, 300}, {200000, 4000}, {0, 100}}) {
    // The two buffers start out different, want with 0 and got with 1, so a GetAudio that left its
    // buffer untouched could not pass as equal.
    std::vector<float> want(static_cast<std::size_t>(count)), got(static_cast<std::size_t>(count), 1.0f);
    tone->GetAudio(want.data(), start, count);
    rolled->GetAudio(got.data(), start, count);
    // The floats are compared for exact equality: Preroll changes when the sound is read, not the
    // samples, so no tolerance is needed. The vectors have the same length by construction, and
    // the start position names the failing request.
    EXPECT_EQ(want, got) << start;
  }
}

TEST(WriteFile, StartAndEndLinesStandAroundTheFramesWithTheirFrameNumbers) {
  testing::TempFolder dir;
  {
    auto env = CreateScriptEnvironment();
    // append=true makes WriteFileStart add to the file that the WriteFile before it also uses, so
    // neither empties what the other has written. The expressions are themselves script text: the
    // triple quotes hold "start " with its own quotes around it, so that it is evaluated as a
    // string and not looked up as a variable.
    ClipPtr c = RunClip(*env, "c = BlankClip(length=3)\n"
                              "c = WriteFile(c, \"" + dir / "log.txt" + "\", \"current_frame\")\n"
                              "c = WriteFileStart(c, \"" + dir / "log.txt" + "\", \"\"\" \"start \" \"\"\", \"current_frame\", append=true)\n"
                              "WriteFileEnd(c, \"" + dir / "log.txt" + "\", \"\"\" \"end \" \"\"\", \"current_frame\")\n");
    for (int n = 0; n < 3; ++n) c->GetFrame(n);
  }
  // current_frame is -1 while the start line is evaluated and -2 for the end line, numbers that no
  // real frame has. The end line is written when the clips are given up, so the file has to be
  // read after the block that holds them; inside the block that line could still be missing.
  EXPECT_EQ(testing::ReadFile(dir / "log.txt"), "start -1\n0\n1\n2\nend -2\n");
}

TEST(WriteFile, AnExpressionThatDoesNotParseIsWrittenAsItsError) {
  testing::TempFolder dir;
  {
    auto env = CreateScriptEnvironment();
    ClipPtr c = RunClip(*env, "WriteFile(BlankClip(length=2), \"" + dir / "log.txt" +
                                  "\", \"current_frame\", \"\"\" \" \" \"\"\", \"1 +* 2\")\n");
    // This request must not throw. The bad expression is the third of three, and the error goes
    // into the file in its place, while the two before it, the frame number and a space, are
    // written as usual.
    c->GetFrame(0);
  }
  const std::string log = testing::ReadFile(dir / "log.txt");
  // rfind limited to position 0 looks at the start of the string alone, so this asks whether the
  // log begins with "0 ". Of the error text only the word "error" is checked below, which leaves
  // its wording free.
  EXPECT_EQ(log.rfind("0 ", 0), 0u) << log;
  EXPECT_NE(log.find("error"), std::string::npos) << log;
}

TEST(PlaneStatistics, LeaveOutTheThresholdsShareOfTheFarEnd) {
  testing::TempFolder dir;
  {
    auto env = CreateScriptEnvironment();
    // Half the picture at luma 16, half at 235.
    ClipPtr c = RunClip(*env,
                        "a = BlankClip(length=1, width=32, height=16, pixel_type=\"YV12\", color_yuv=$108080)\n"
                        "b = BlankClip(length=1, width=32, height=16, pixel_type=\"YV12\", color_yuv=$EB8080)\n"
                        "s = \" \"\n"
                        "WriteFile(StackHorizontal(a, b), \"" + dir / "log.txt" +
                            "\", \"YPlaneMin\", \"s\", \"YPlaneMax\", \"s\", \"YPlaneMinMaxDifference\", \"s\", "
                            "\"YPlaneMax(threshold=60)\", \"s\", \"YPlaneMin(threshold=49)\", \"s\", \"UPlaneMedian\", "
                            "\"s\", \"LumaDifference(a.StackHorizontal(a), b.StackHorizontal(b))\")\n");
    // The expressions are evaluated at this request, not while the clip is being built. They refer
    // to a, b and s from the script, and s holds a space because WriteFile puts nothing between
    // its values by itself.
    c->GetFrame(0);
  }
  // The threshold is a percentage of the pixels to leave out. Sixty from the bright end takes the
  // half at 235 and a little of the rest, so the maximum falls to 16; 49 from the dark end still
  // leaves one in a hundred at 16, so the minimum stays. The plain difference is 235 - 16 = 219,
  // and LumaDifference between a picture of 16 and one of 235 is the same number as a float.
  EXPECT_EQ(testing::ReadFile(dir / "log.txt"), "16 235 219 16 16 128 219.000000\n");
}

TEST(Audio, FadesAndDissolvesCrossFadeTheSound) {
  auto env = CreateScriptEnvironment();
  // ColorBars' tone fading out over the last 4 frames of 10.
  ClipPtr c = RunClip(*env,
                      "tone = ColorBars().ConvertAudioToFloat().GetLeftChannel()\n"
                      "AudioDub(BlankClip(length=10, fps=25, width=64, height=48), tone).Trim(0, 9).FadeOut0(4)");
  const VideoInfo& vi = c->GetVideoInfo();
  ASSERT_TRUE(vi.has_audio());
  // Ten frames at 25 a second last 0.4 seconds. The tone of ColorBars is far longer, so Trim(0, 9)
  // has to cut the sound to the picture, and FadeOut0 adds no frame, which leaves exactly the
  // samples of ten frames.
  EXPECT_EQ(vi.num_audio_samples, vi.audio_samples_from_frames(10));
  // One float a sample is enough because GetLeftChannel made the sound mono and
  // ConvertAudioToFloat set its type. A stereo clip would write twice as much and run past the end
  // of the buffer.
  std::vector<float> samples(static_cast<std::size_t>(vi.num_audio_samples));
  c->GetAudio(samples.data(), 0, vi.num_audio_samples);
  // Gives the largest absolute value of the samples from `from` up to but not including `to`. A
  // single sample of a tone may be near 0 at full loudness, so levels are compared by the peak
  // over a range; the shortest range used, 200 samples, is still longer than one wave of the tone.
  auto peak = [&](std::int64_t from, std::int64_t to) {
    float most = 0;
    for (std::int64_t i = from; i < to; ++i) most = std::max(most, std::fabs(samples[static_cast<std::size_t>(i)]));
    return most;
  };
  // The fade covers the last 4 of the 10 frames, so the sound is at its full level up to the first
  // sample of frame 6.
  const std::int64_t fade = vi.audio_samples_from_frames(6);
  EXPECT_GT(peak(0, fade), 0.2f);
  EXPECT_LT(peak(vi.num_audio_samples - 200, vi.num_audio_samples), 0.01f);
  // Compares two parts of the fade itself: its first 1000 samples must be louder than its last
  // 1000. A sound that was silenced outright from frame 6 on would pass the two checks above but
  // not this one.
  EXPECT_GT(peak(fade, fade + 1000), peak(vi.num_audio_samples - 1000, vi.num_audio_samples));
}

// A source script as users write it: the picture dressed with the new
// filters and the sound of the file, played by the renderer to Y4M and WAV.
TEST(SourceScript, PlaysWithItsSoundThroughTheRenderer) {
  testing::TempFolder dir;
  // Fifteen seconds at 25 a second are 375 frames. The sine has one channel, and -ac 2 makes
  // stereo of it, which the channel count checked further down relies on. H.264 and AAC in MP4
  // stand for an ordinary source file; the results are therefore checked by size, length and level
  // and not byte by byte.
  testing::Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25,noise=alls=12:allf=t", "-f", "lavfi", "-i",
                   "sine=frequency=440:sample_rate=48000", "-t", "15", "-pix_fmt", "yuv420p", "-c:v", "libx264",
                   "-preset", "ultrafast", "-c:a", "aac", "-ac", "2", "-shortest", dir / "movie.mp4"});
  const std::string script = dir / "movie.avs";
  // The last line gives the script's value, the clip that is rendered. Cutting the picture at
  // column 160 and stacking the halves again keeps it 320 wide, and Overlay keeps the size of its
  // base, so the output has the source's size. FadeIn(25) lengthens the picture by a frame before
  // the sound is put to it.
  testing::WriteScript(script, {"f = \"" + dir / "movie.mp4" + "\"",
                                "v = FFVideoSource(f)",
                                "logo = v.Crop(0, 0, 96, 64).Levels(0, 1.2, 255, 16, 235).FlipHorizontal()",
                                "v = Overlay(v, logo, x=8, y=8, opacity=0.8)",
                                "v = StackHorizontal(v.Crop(0, 0, 160, 0), v.Crop(160, 0, 0, 0).Invert())",
                                "v = v.Subtitle(\"Tolvana\", align=2).FadeIn(25)",
                                "AudioDub(v, FFAudioSource(f))"});
  // ext is a std::string because "out." + ext needs a string object on one side; two literals
  // cannot be added. The same script is rendered once for each file, and the output name is all
  // that differs between the two calls.
  for (const std::string ext : {"y4m", "wav"}) {
    const testing::RunOutput r =
        testing::RunProgram({testing::DistPath("bin/avsrender"), "-o", dir / ("out." + ext), script}, 300);
    // Asserted, since each check below reads one of these files. Without it a failed render would
    // be followed by a row of errors about missing files, and the renderer's own message would be
    // hard to find among them.
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }
  EXPECT_EQ(testing::Probe(dir / "out.y4m", "width"), "320");
  // Decodes both files and throws the result away. With -v error FFmpeg prints nothing but errors,
  // so an empty stderr, together with exit code 0, means that both were read to the end without
  // complaint.
  const testing::RunOutput decode =
      testing::RunProgram({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-i", dir / "out.y4m", "-i", dir / "out.wav", "-f", "null",
                           "-"}, 300);
  EXPECT_EQ(decode.exit_code, 0);
  EXPECT_EQ(decode.err, "") << "the decode reported errors";
  // Asks for the first audio stream of the WAV file; Probe returns text, so the duration is turned
  // into a number before it is compared.
  const double seconds = std::stod(testing::Probe(dir / "out.wav", "duration", "a:0"));
  // 376 frames at 25 a second last 15.04 seconds. A tenth of a second is allowed either way, as
  // sound decoded from AAC need not end exactly on a frame.
  EXPECT_NEAR(seconds, 15.04, 0.1);  // FadeIn's one added frame
  EXPECT_EQ(testing::Probe(dir / "out.wav", "channels", "a:0"), "2");
  // The sound is the tone, not silence: its level from FFmpeg's volumedetect.
  const testing::RunOutput level = testing::RunProgram(
      {"/usr/bin/ffmpeg", "-nostdin", "-i", dir / "out.wav", "-ss", "5", "-af", "volumedetect", "-f", "null", "-"}, 120);
  // volumedetect reports on stderr at FFmpeg's normal level of messages, so the run above does
  // without -v error. Its -ss stands after the input and drops the first five seconds of the
  // sound, so the level is that of the steady tone. The label is asserted before use, as substr
  // with npos would throw.
  const std::size_t at = level.err.find("mean_volume: ");
  ASSERT_NE(at, std::string::npos) << level.err;
  // The label is 13 characters long with its blank, so at + 13 is the first character of the
  // number, and stod stops by itself at the unit behind it. The figure is in decibels, 0 being
  // full scale; a silent track would lie far below -30.
  EXPECT_GT(std::stod(level.err.substr(at + 13)), -30.0) << level.err.substr(at, 40);
  // Frames: 15 s at 25 a second and FadeIn's frame.
  const std::vector<std::string> frames = testing::FrameMd5s(dir / "out.y4m");
  EXPECT_EQ(frames.size(), 376u);
}

}  // namespace
}  // namespace tolvana::fs::test
