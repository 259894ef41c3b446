// The crop, aspect and resize arithmetic on its own: roundings, ITU factor,
// source aspect by size, display aspect, width rows per script variant,
// height, aspect error and the resize lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "avisynth/crop_aspect_resize.h"
#include "avisynth/size_rounding.h"

namespace tolvana {
namespace {

// Feeds fixed numbers and texts to the functions that turn a crop and a width choice into aspect,
// width, height and resize lines, without a script folder or gadgets. The steps build on each
// other: a display aspect such as 2.3176955 divides the width, the quotient is rounded to a step
// of 8 or 16, and the rounded height gives the aspect error. The tests share no state, so their
// order does not matter.
struct NearestCase {
  float value;
  int step;
  float expected;
};

// The value is divided by the step, 0.5 is added, the fraction is cut off and the rest multiplied
// by the step again. 395.9 / 8 is 49.4875, which ends as 49 steps or 392; 4.0 is exactly half a
// step and goes up to 8.
TEST(RoundToNearestMultipleTest, HalfStepsRoundUpAndTheRestTruncates) {
  const NearestCase cases[] = {
      {276.136f, 8, 280.0f},   // 34.517 + 0.5 truncates to 35
      {276.136f, 16, 272.0f},  // 17.26 + 0.5 truncates to 17
      {396.0f, 8, 400.0f},     // 49.5 + 0.5 = 50
      {395.9f, 8, 392.0f},    {272.34f, 8, 272.0f}, {0.0f, 8, 0.0f}, {3.9f, 8, 0.0f}, {4.0f, 8, 8.0f},
  };
  for (const NearestCase& c : cases)
    EXPECT_EQ(RoundToNearestMultiple(c.value, c.step), c.expected) << c.value << " step " << c.step;
}

struct UpDownCase {
  float value;
  int step;
  int mode;
  int expected;
};

// 684 / 16 is 42.75, so mode 1 takes 43 steps (688) and mode 0 takes 42 (672). An exact multiple
// such as 640 stays as it is in both modes, and 0 stays 0 even when rounding up.
TEST(RoundUpOrDownToMultipleTest, ModeOneRoundsUpModeZeroDownOtherModesGiveZero) {
  const UpDownCase cases[] = {
      {684.0f, 16, 1, 688}, {684.0f, 16, 0, 672}, {654.72f, 16, 1, 656}, {654.72f, 16, 0, 640}, {640.0f, 16, 1, 640},
      {640.0f, 16, 0, 640}, {684.0f, 16, 2, 0},   {684.0f, 16, -1, 0},   {1.0f, 16, 1, 16},     {0.0f, 16, 1, 0},
  };
  for (const UpDownCase& c : cases)
    EXPECT_EQ(RoundUpOrDownToMultiple(c.value, c.step, c.mode), c.expected)
        << c.value << " step " << c.step << " mode " << c.mode;
}

// Casting infinity, NaN or a value beyond the range of int is undefined in C++, so these have to
// be sorted out before the conversion. Ordinary values lose their fraction toward zero, which is
// why -3.7 gives -3 and not -4.
TEST(TruncateToIntTest, WhatCannotBeHeldGivesZero) {
  EXPECT_EQ(TruncateToInt(41.9), 41);
  EXPECT_EQ(TruncateToInt(-3.7), -3);
  EXPECT_EQ(TruncateToInt(1.0 / 0.0), 0);
  EXPECT_EQ(TruncateToInt(0.0 / 0.0), 0);
  EXPECT_EQ(TruncateToInt(1e12), 0);
}

TEST(ItuResizeFactorTest, ForcedFactorDependsOnTheIndexProjectSize) {
  EXPECT_EQ(ItuResizeFactorFor(false, "720", "480"), 1.0f);
  EXPECT_EQ(ItuResizeFactorFor(true, "720", "480"), 1.0253608f);
  EXPECT_EQ(ItuResizeFactorFor(true, "720", "576"), 1.0256404f);
  EXPECT_EQ(ItuResizeFactorFor(true, "704", "480"), 1.0256404f);
  EXPECT_EQ(ItuResizeFactorFor(true, "", ""), 1.0256404f);
}

TEST(SourceAspectFromSizeTest, RatioBandsWithTheirBordersUnchanged) {
  EXPECT_EQ(SourceAspectFromSize("x", 720, 720), "1:1");
  EXPECT_EQ(SourceAspectFromSize("x", 640, 480), "4:3");
  EXPECT_EQ(SourceAspectFromSize("x", 1920, 1080), "16:9");
  EXPECT_EQ(SourceAspectFromSize("x", 600, 500), "x");  // exactly 1.2
  EXPECT_EQ(SourceAspectFromSize("x", 700, 500), "x");  // exactly 1.4
}

// A 720 x 576 source, the usual inputs of the aspect table.
AspectInputs Pal(const std::string& aspect, int wc, int hc) {
  AspectInputs in;
  in.sourceAspect = aspect;
  in.sourceWidth = 720;
  in.sourceHeight = 576;
  in.croppedWidth = wc;
  in.croppedHeight = hc;
  in.widthTextsEqual = wc == 720;
  in.heightTextsEqual = hc == 576;
  return in;
}

std::vector<std::string> LinesOf(const AspectResult& r) {
  std::vector<std::string> lines;
  for (float v : r.lineValues) lines.push_back(FixedAspectLine(v));
  return lines;
}

TEST(DisplayAspectTest, SixteenByNineCroppedTo704x432) {
  const AspectResult r = ComputeDisplayAspect(Pal("16:9", 704, 432));
  EXPECT_EQ(LinesOf(r), std::vector<std::string>{"fixed_aspect = 2.317695"});
  ASSERT_TRUE(r.displayAspect);
  EXPECT_NEAR(*r.displayAspect, 2.317695f, 1e-6);
}

// Uncropped, the source aspect comes through as 4 / 3. The ITU factor multiplies it: 1.333333 x
// 1.0256404 is about 1.36752.
TEST(DisplayAspectTest, FourByThreeAndTheItuFactor) {
  AspectInputs in = Pal("4:3", 720, 576);
  EXPECT_EQ(LinesOf(ComputeDisplayAspect(in)), std::vector<std::string>{"fixed_aspect = 1.333333"});
  in.ituFactor = 1.0256404f;
  EXPECT_EQ(LinesOf(ComputeDisplayAspect(in)), std::vector<std::string>{"fixed_aspect = 1.367520"});
}

// Uncropped, the first line is 1.0 and the second 720 / 576 = 1.25; the second is the one kept as
// the display aspect.
TEST(DisplayAspectTest, SquarePixelsWriteTwoLinesUncroppedOrCroppedBothWays) {
  const AspectResult uncropped = ComputeDisplayAspect(Pal("1:1", 720, 576));
  EXPECT_EQ(LinesOf(uncropped), (std::vector<std::string>{"fixed_aspect = 1.000000", "fixed_aspect = 1.250000"}));
  EXPECT_FLOAT_EQ(*uncropped.displayAspect, 1.25f);
  const AspectResult both = ComputeDisplayAspect(Pal("1:1", 704, 432));
  ASSERT_EQ(both.lineValues.size(), 2u);
  EXPECT_FLOAT_EQ(both.lineValues[0], both.lineValues[1]);
}

TEST(DisplayAspectTest, OtherAspectCroppedOneWayKeepsTheOldValue) {
  const AspectResult r = ComputeDisplayAspect(Pal("2.35", 704, 576));
  EXPECT_TRUE(r.lineValues.empty());
  EXPECT_FALSE(r.displayAspect);
  // Square pixels cropped one way: only the first, unguarded line.
  const AspectResult square = ComputeDisplayAspect(Pal("1:1", 704, 576));
  EXPECT_EQ(square.lineValues.size(), 1u);
}

TEST(DisplayAspectTest, GuardTurnsNonPositiveResultsIntoOne) {
  AspectInputs in = Pal("16:9", 0, 432);
  AspectResult r = ComputeDisplayAspect(in);
  EXPECT_EQ(LinesOf(r), std::vector<std::string>{"fixed_aspect = 1.000000"});
  EXPECT_EQ(*r.displayAspect, 1.0f);
  // The first square-pixel line is not guarded; the second one is.
  in = Pal("1:1", 0, 576);
  // Pal set the height flag to true because 576 is also the source height. With both flags false
  // the crop counts as both ways and the second line is written; cropped one way there would be
  // one line, as in the test above.
  in.widthTextsEqual = false;
  in.heightTextsEqual = false;
  r = ComputeDisplayAspect(in);
  EXPECT_EQ(LinesOf(r), (std::vector<std::string>{"fixed_aspect = 0.000000", "fixed_aspect = 1.000000"}));
  EXPECT_EQ(*r.displayAspect, 1.0f);
  // The anamorphic line shows the quotient itself, the stored value is guarded.
  in = Pal("16:9", 0, 432);
  in.anamorphic = true;
  r = ComputeDisplayAspect(in);
  EXPECT_EQ(LinesOf(r), std::vector<std::string>{"fixed_aspect = 0.000000"});
  EXPECT_EQ(*r.displayAspect, 1.0f);
}

// The flag leaves the source aspect out: the same 704 x 432 crop gives 2.317695 without it.
TEST(DisplayAspectTest, AnamorphicIsTheCroppedWidthOverHeight) {
  AspectInputs in = Pal("16:9", 704, 432);
  in.anamorphic = true;
  const AspectResult r = ComputeDisplayAspect(in);
  EXPECT_EQ(LinesOf(r), std::vector<std::string>{"fixed_aspect = 1.629630"});
  EXPECT_FLOAT_EQ(*r.displayAspect, 704.0f / 432.0f);
}

// The width rows of each variant.
struct WidthCase {
  const char* script;
  const char* width;
  const char* resizer;
  bool manual;
  std::vector<std::string> lines;
  // Width that goes with the last line, which is the one in force when a script assigns twice. The
  // -1 in rows without lines is not compared.
  float lastWidth;
};

// Text and number can differ, so both are checked: resmovie.avs with "Original" writes the source
// width 720 but carries the cropped 700, and "wide" is written as typed with width 0. Two lines
// mean that two conditions held in turn. The manual flag drops the line in movie.avs and
// hgmovieres.avs, but not in resmovie.avs.
TEST(OutputWidthLinesTest, RowsOfEachVariant) {
  const WidthCase cases[] = {
      {"resmovie.avs", "Automatic", "SimpleResize (neutral soft)", false, {"688"}, 688},
      {"resmovie.avs", "AutoCrop Only", "NONE", false, {"700"}, 700},
      {"resmovie.avs", "Original", "NONE", false, {"720"}, 700},
      {"resmovie.avs", "512", "LanczosResize", true, {"512"}, 512},
      {"movie.avs", "Automatic", "SimpleResize (neutral soft)", false, {"640"}, 640},
      {"movie.avs", "Automatic", "SimpleResize (neutral soft)", true, {}, -1},
      {"movie.avs", "608", "LanczosResize", false, {"608"}, 608},
      {"movie.avs", "AutoCrop Only", "NONE", false, {"700", "720"}, 720},
      {"movie.avs", "Original", "NONE", false, {"720"}, 720},
      {"movie.avs", "", "LanczosResize", false, {""}, 0},
      {"movie.avs", "wide", "LanczosResize", false, {"wide"}, 0},
      {"hgmovie.avs", "Automatic", "SimpleResize (neutral soft)", false, {"640"}, 640},
      {"hgmovie.avs", "Automatic", "NONE", false, {"640", "720"}, 720},
      {"hgmovie.avs", "AutoCrop Only", "NONE", false, {"720"}, 720},
      {"QMtrim.avs", "Automatic", "SimpleResize (neutral soft)", false, {"656"}, 656},
      {"hgmovieres.avs", "AutoCrop Only", "NONE", false, {"656"}, 656},
      {"hgmovieres.avs", "576", "LanczosResize", false, {"576"}, 576},
      {"hgmovieres.avs", "576", "LanczosResize", true, {}, -1},
      {"QMtrim.avs", "Original", "NONE", false, {}, -1},
      {"other.avs", "Automatic", "LanczosResize", false, {}, -1},
  };
  for (const WidthCase& c : cases) {
    WidthInputs in;
    in.scriptFileName = c.script;
    in.widthChoice = c.width;
    in.resizer = c.resizer;
    in.manualCropResize = c.manual;
    // QMtrim and the zone optimiser's size test work on 93 % of a 704 crop.
    const bool ninetyThree = std::string(c.script) == "QMtrim.avs" || std::string(c.script) == "hgmovieres.avs";
    // 704 x 0.93 = 654.72, which ends as 656. The other scripts get 700, no multiple of 16, so
    // that the 688 of resmovie.avs shows the rounding down.
    in.croppedWidth = ninetyThree ? 704 : 700;
    in.croppedWidthText = ninetyThree ? "704" : "700";
    in.sourceWidth = 720;
    in.sourceWidthText = "720";
    in.bestWidthText = "640";
    const std::vector<WidthLine> lines = OutputWidthLines(in);
    std::vector<std::string> texts;
    for (const WidthLine& l : lines) texts.push_back(l.text);
    EXPECT_EQ(texts, c.lines) << c.script << " / " << c.width << " / " << c.resizer << " / " << c.manual;
    if (!lines.empty()) EXPECT_EQ(lines.back().width, c.lastWidth) << c.script << " / " << c.width;
  }
}

struct HeightCase {
  float width;
  float aspect;
  bool mod16;
  int height;
  const char* errorLine;
};

// The height is width / aspect rounded to the nearest 8, or 16 with mod16: 640 / 2.3176955 =
// 276.136 gives 280 or 272. The error is aspect x height / width - 1 in percent; for 280 that is
// 1.01399 - 1, so 1.399%. An exact fit, 640 / 1.25 = 512, gives an empty line.
TEST(OutputHeightTest, WorkedValuesWithTheirAspectError) {
  const HeightCase cases[] = {
      {640.0f, 2.3176955f, false, 280, "#Aspect_Error = 1.399%"},
      {640.0f, 2.3176955f, true, 272, "#Aspect_Error = -1.498%"},
      {704.0f, 16.0f / 9.0f, false, 400, "#Aspect_Error = 1.010%"},
      {640.0f, 2.35f, false, 272, "#Aspect_Error = -0.125%"},
      {640.0f, 1.25f, false, 512, ""},
      {2.0f, 2.35f, false, 0, "#Aspect_Error = -100.000%"},
  };
  for (const HeightCase& c : cases) {
    const int height = ComputeOutputHeight(c.width, c.aspect, c.mod16);
    EXPECT_EQ(height, c.height) << c.width << " / " << c.aspect;
    EXPECT_EQ(AspectErrorLine(AspectErrorPercent(c.aspect, c.width, height)), c.errorLine) << c.width;
  }
}

// The manual flag suppresses the line. "AutoCrop Only" with "NONE" meets two conditions, and in
// the script the later assignment, 576, holds.
TEST(OutputHeightLinesTest, EachConditionTestedInTurn) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(OutputHeightLines("Automatic", "SimpleResize (neutral soft)", false, 280, "576"),
            Lines{"out_height = 280"});
  EXPECT_EQ(OutputHeightLines("Automatic", "SimpleResize (neutral soft)", true, 280, "576"), Lines{});
  EXPECT_EQ(OutputHeightLines("AutoCrop Only", "NONE", false, 432, "576"),
            (Lines{"out_height = 432", "out_height = 576"}));
  EXPECT_EQ(OutputHeightLines("Original", "NONE", false, 576, "576"), Lines{"out_height = 576"});
  EXPECT_EQ(OutputHeightLines("Original", "LanczosResize", false, 576, "576"), Lines{});
}

TEST(ResizeLineTest, EveryResizerWithAutomaticAndManualSizes) {
  struct Case {
    const char* resizer;
    const char* automatic;
    const char* manual;
  };
  const Case cases[] = {
      {"BilinearResize (soft)", "BilinearResize(out_width,out_height)", "BilinearResize(640,352)"},
      {"BicubicResize (soft=0,0.333)", "BicubicResize(out_width,out_height,0,0.333)", "BicubicResize(640,352,0,0.333)"},
      {"SimpleResize (neutral soft)", "SimpleResize(out_width,out_height)", "SimpleResize(640,352)"},
      {"BicubicResize (neutral=0,0.50)", "BicubicResize(out_width,out_height,0,0.50)", "BicubicResize(640,352,0,0.50)"},
      {"BicubicResize (sharp=0,0.75)", "BicubicResize(out_width,out_height,0,0.75)", "BicubicResize(640,352,0,0.75)"},
      {"Spline36Resize (neutral sharp)", "Spline36Resize(out_width,out_height)", "Spline36Resize(640,352)"},
      {"LanczosResize", "LanczosResize(out_width,out_height)", "LanczosResize(640,352)"},
      {"LimitedSharpenFaster",
       "LimitedSharpenFaster(smode=4,ss_x=1.25, ss_y=1.25, strength=150, "
       "overshoot=1,dest_x=out_width,dest_y=out_height)",
       "LimitedSharpenFaster(smode=4,ss_x=1.25, ss_y=1.25, strength=150, overshoot=1,dest_x=640,dest_y=352)"},
      {"Lanczosmtplus", "Spline36Resize(out_width,out_height)", "Spline36Resize(640,352)"},
      {"NONE", "", ""},
  };
  // A resizer added to ResizerRows() needs a row here too; otherwise the test stops before the
  // loop.
  ASSERT_EQ(ResizerRows().size(), std::size(cases));
  for (const Case& c : cases) {
    // The sizes 640 and 352 are passed in both calls but reach the line only with the manual flag.
    // The last two arguments are the AutoResize width and the source width: 640 does not exceed
    // 720, so Lanczosmtplus falls back to Spline36Resize.
    EXPECT_EQ(ResizeLine(c.resizer, false, "640", "352", "640", "720"), c.automatic) << c.resizer;
    EXPECT_EQ(ResizeLine(c.resizer, true, "640", "352", "640", "720"), c.manual) << c.resizer;
  }
  // Lanczosmtplus only when the AutoResize width enlarges the source.
  EXPECT_EQ(ResizeLine("Lanczosmtplus", false, "", "", "800", "720"), "Lanczosmtplus(out_width,out_height)");
  EXPECT_EQ(ResizeLine("Lanczosmtplus", false, "", "", "720", "720"), "Spline36Resize(out_width,out_height)");
}

// A dot in a folder name does not count, so a.b/film has no extension. Letter case is kept, which
// a comparing caller has to allow for.
TEST(PathExtensionTest, TextAfterTheLastDotOfTheFileName) {
  EXPECT_EQ(PathExtension("/media/film.m2ts"), "m2ts");
  EXPECT_EQ(PathExtension("/media/movie.dga"), "dga");
  EXPECT_EQ(PathExtension("/media/a.b/film"), "");
  EXPECT_EQ(PathExtension("/media/film.M2TS"), "M2TS");
}

}  // namespace
}  // namespace tolvana
