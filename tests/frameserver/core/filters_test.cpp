// The core filters: hand-computed pixels for Crop, AddBorders, Trim and
// SelectRangeEvery, frame maps of the selection and field filters, golden
// checksums on the generated pattern, RemoveGrain, LeakKernelDeint and
// tdecimate by their definitions, and properties of the zimg filters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "frameserver/filters/common/pixels.h"
#include "test_support.h"

namespace tolvana::fs::test {
namespace {

ClipPtr ScriptClip(Environment& env, const std::string& script) {
  try {
    return env.EvaluateText(script, "filters.avs").as_clip();
  } catch (const ScriptError& e) {
    ADD_FAILURE() << e.what();
    throw;
  }
}

std::uint64_t PatternChecksum(int w, int h, PixelType t, int n) {
  return Checksum(*MakePattern(w, h, t, 100)->GetFrame(n));
}

TEST(Crop, TakesTheRectangleOfEveryPlane) {
  auto env = NewEnvironment();
  ClipPtr c = ScriptClip(*env, "TestPattern(64,48,\"YV12\").Crop(4,2,16,8)");
  ASSERT_EQ(c->GetVideoInfo().width, 16);
  ASSERT_EQ(c->GetVideoInfo().height, 8);
  FramePtr f = c->GetFrame(3);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(PixelAt(*f, 0, x, y), PatternValue(x + 4, y + 2, 0, 3)) << x << "," << y;
  for (int p = 1; p < 3; ++p)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_EQ(PixelAt(*f, p, x, y), PatternValue(x + 2, y + 1, p, 3));
}

TEST(Crop, CountsZeroAndNegativeSizesFromTheEdges) {
  struct Row {
    const char* call;
    int w, h;
  };
  const Row rows[] = {{"Crop(4,2,-8,-6)", 52, 40},
                      {"Crop(0,0,0,0)", 64, 48},
                      {"Crop(8,72,-8,-72)", 0, 0},
                      {"Crop(2,2,0,-2)", 62, 44},
                      {"CropBottom(8)", 64, 40}};
  auto env = NewEnvironment();
  for (const Row& r : rows) {
    if (r.w == 0) {
      EXPECT_THROW(env->EvaluateText(std::string("TestPattern(64,48,\"YV12\").") + r.call), ScriptError) << r.call;
      continue;
    }
    ClipPtr c = ScriptClip(*env, std::string("TestPattern(64,48,\"YV12\").") + r.call);
    EXPECT_EQ(c->GetVideoInfo().width, r.w) << r.call;
    EXPECT_EQ(c->GetVideoInfo().height, r.h) << r.call;
  }
}

TEST(Crop, PacksAndRgbKeepTheirLayout) {
  auto env = NewEnvironment();
  // RGB is stored bottom-up: the crop is of the picture, not of memory.
  FramePtr rgb = ScriptClip(*env, "TestPattern(32,24,\"RGB32\").Crop(3,5,10,7)")->GetFrame(2);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 10; ++x)
      for (int ch = 0; ch < 4; ++ch) ASSERT_EQ(PixelAt(*rgb, 0, x, y, ch), PatternValue(x + 3, y + 5, ch, 2));
  FramePtr yuy2 = ScriptClip(*env, "TestPattern(32,24,\"YUY2\").Crop(2,1,8,4,align=true)")->GetFrame(1);
  for (int y = 0; y < 4; ++y)
    for (int b = 0; b < 16; ++b) ASSERT_EQ(yuy2->read_ptr()[y * yuy2->pitch() + b], PatternValue(b + 4, y + 1, 0, 1));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(yuy2->read_ptr()) % 16, 0u);
}

TEST(AddBorders, SurroundsThePictureWithTheColour) {
  auto env = NewEnvironment();
  ClipPtr c = ScriptClip(*env, "TestPattern(16,8,\"YV12\").AddBorders(2,4,6,2,$FF0000)");
  ASSERT_EQ(c->GetVideoInfo().width, 24);
  ASSERT_EQ(c->GetVideoInfo().height, 14);
  FramePtr f = c->GetFrame(1);
  const Yuv red = RgbToYuv(0xFF0000);
  EXPECT_EQ(red.y, 81);
  EXPECT_EQ(red.u, 90);
  EXPECT_EQ(red.v, 240);
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 24; ++x) {
      const bool inside = x >= 2 && x < 18 && y >= 4 && y < 12;
      ASSERT_EQ(PixelAt(*f, 0, x, y), inside ? PatternValue(x - 2, y - 4, 0, 1) : red.y) << x << "," << y;
    }
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool inside = x >= 1 && x < 9 && y >= 2 && y < 6;
      ASSERT_EQ(PixelAt(*f, 2, x, y), inside ? PatternValue(x - 1, y - 2, 2, 1) : red.v);
    }
  FramePtr rgb = ScriptClip(*env, "TestPattern(4,4,\"RGB32\").AddBorders(1,2,0,0,$00FF00)")->GetFrame(0);
  EXPECT_EQ(PixelAt(*rgb, 0, 0, 0, 1), 255);  // green border at the top left
  EXPECT_EQ(PixelAt(*rgb, 0, 0, 0, 2), 0);
  EXPECT_EQ(PixelAt(*rgb, 0, 1, 2, 0), PatternValue(0, 0, 0, 0));
}

// Frame maps: which pattern frame each output frame shows.
struct FrameMapCase {
  const char* call;
  std::vector<int> frames;  // output frame k shows pattern frame frames[k]
};

const FrameMapCase kMaps[] = {
    {"Trim(10,19)", {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
    {"Trim(5,-3)", {5, 6, 7}},
    {"Trim(25,0)", {25, 26, 27, 28, 29}},
    {"Trim(27,100)", {27, 28, 29}},
    {"Trim(3, length=2)", {3, 4}},
    {"Trim(3, end=5)", {3, 4, 5}},
    {"SelectRangeEvery(10,3,2)", {2, 3, 4, 12, 13, 14, 22, 23, 24}},
    {"SelectRangeEvery(12,4)", {0, 1, 2, 3, 12, 13, 14, 15, 24, 25, 26, 27}},
    {"SelectRangeEvery(40,5)", {0, 1, 2, 3, 4}},
    {"SelectEven().Trim(0,4)", {0, 2, 4, 6, 8}},
    {"SelectOdd().Trim(0,4)", {1, 3, 5, 7, 9}},
    {"SelectEvery(10,0,3).Trim(0,3)", {0, 3, 10, 13}},
    {"Trim(0,2).Loop(3)", {0, 1, 2, 0, 1, 2, 0, 1, 2}},
    {"Trim(0,5).Loop(2,1,2)", {0, 1, 2, 1, 2, 3, 4, 5}},
    {"Trim(0,3).Reverse()", {3, 2, 1, 0}},
    {"Trim(0,1) + Trim(7,8)", {0, 1, 7, 8}},
    {"Trim(0,1) ++ Trim(20,20)", {0, 1, 20}},
    {"Trim(0,4).ChangeFPS(50)", {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}},
    {"Trim(0,9).ChangeFPS(10)", {0, 2, 5, 7}},
    {"Trim(0,3).AssumeFPS(50)", {0, 1, 2, 3}},
    {"Trim(0,5).FreezeFrame(1, 3, 5)", {0, 5, 5, 5, 4, 5}},
    {"Trim(0,5).FreezeFrame(4, 9, 0)", {0, 1, 2, 3, 0, 0}},
    {"Trim(0,5).DeleteFrame(0)", {1, 2, 3, 4, 5}},
    {"Trim(0,5).DeleteFrame(4, 1, 4)", {0, 2, 3, 5}},
    {"Trim(0,3).DuplicateFrame(3)", {0, 1, 2, 3, 3}},
    {"Trim(0,3).DuplicateFrame(0, 2, 0)", {0, 0, 0, 1, 2, 2, 3}},
    {"Interleave(Trim(0,2), Trim(10,12))", {0, 10, 1, 11, 2, 12}},
    {"Interleave(Trim(0,1), Trim(10,10), Trim(20,21))", {0, 10, 20, 1, 10, 21}},
};

class FrameMapTest : public ::testing::TestWithParam<FrameMapCase> {};

TEST_P(FrameMapTest, ShowsTheExpectedSourceFrames) {
  const FrameMapCase& m = GetParam();
  auto env = NewEnvironment();
  ClipPtr c = ScriptClip(*env, std::string("TestPattern(32,16,\"YV12\",30)\n") + m.call);
  ASSERT_EQ(c->GetVideoInfo().num_frames, static_cast<int>(m.frames.size())) << m.call;
  for (std::size_t k = 0; k < m.frames.size(); ++k)
    EXPECT_EQ(Checksum(*c->GetFrame(static_cast<int>(k))), PatternChecksum(32, 16, PixelType::YV12, m.frames[k]))
        << m.call << " frame " << k;
}

INSTANTIATE_TEST_SUITE_P(Calls, FrameMapTest, ::testing::ValuesIn(kMaps),
                         [](const ::testing::TestParamInfo<FrameMapCase>& i) {
                           return RowName(i.index, i.param.call);
                         });

TEST(Fields, SeparateFieldsTakesAlternateLinesAndWeaveRestoresThem) {
  auto env = NewEnvironment();
  for (const char* type : {"YV12", "YUY2", "RGB24", "RGB32"}) {
    const std::string src = std::string("TestPattern(32,16,\"") + type + "\",6)";
    ClipPtr tff = ScriptClip(*env, src + ".AssumeTFF().SeparateFields()");
    const VideoInfo& vi = tff->GetVideoInfo();
    EXPECT_EQ(vi.height, 8);
    EXPECT_EQ(vi.num_frames, 12);
    EXPECT_EQ(vi.fps_numerator, 50u);
    EXPECT_TRUE(vi.field_based);
    EXPECT_TRUE(tff->GetParity(0));
    EXPECT_FALSE(tff->GetParity(1));
    FramePtr top = tff->GetFrame(2), bottom = tff->GetFrame(3);  // frame 1
    const int x = std::string(type) == "YUY2" ? 2 : 1;           // the pattern of YUY2 counts bytes
    for (int y = 0; y < 8; ++y) {
      EXPECT_EQ(PixelAt(*top, 0, 1, y), PatternValue(x, 2 * y, 0, 1)) << type;
      EXPECT_EQ(PixelAt(*bottom, 0, 1, y), PatternValue(x, 2 * y + 1, 0, 1)) << type;
    }
    ClipPtr bff_first = ScriptClip(*env, src + ".AssumeBFF().SeparateFields()");
    EXPECT_EQ(PixelAt(*bff_first->GetFrame(0), 0, 1, 0), PatternValue(x, 1, 0, 0)) << type;
    ClipPtr woven = ScriptClip(*env, src + ".AssumeBFF().SeparateFields().Weave()");
    EXPECT_EQ(woven->GetVideoInfo().height, 16);
    EXPECT_EQ(woven->GetVideoInfo().num_frames, 6);
    EXPECT_EQ(Checksum(*woven->GetFrame(4)), Checksum(*MakePattern(32, 16, PixelTypeFromName(type), 6)->GetFrame(4)))
        << type;
  }
}

TEST(Rates, FloatRatesBecomeTheSimplestFractionOfTheFloat) {
  auto env = NewEnvironment();
  struct Row {
    const char* call;
    unsigned num, den;
  };
  const Row rows[] = {
      {"AssumeFPS(25.0)", 25, 1},
      {"AssumeFPS(23.976)", 2997, 125},
      {"AssumeFPS(29.97)", 2997, 100},
      {"AssumeFPS(24000, 1001)", 24000, 1001},
      {"AssumeFPS(\"ntsc_video\")", 30000, 1001},
      {"AssumeFPS(30)", 30, 1},
      {"AssumeScaledFPS(2, 3)", 50, 3},
      {"BlankClip(fps=100)", 100, 1},
  };
  for (const Row& r : rows) {
    const std::string call = r.call;
    const VideoInfo vi =
        ScriptClip(*env, call.rfind("BlankClip", 0) == 0 ? call : "TestPattern()." + call)->GetVideoInfo();
    EXPECT_EQ(vi.fps_numerator, r.num) << r.call;
    EXPECT_EQ(vi.fps_denominator, r.den) << r.call;
  }
}

TEST(Fields, ParityFollowsTheAssumption) {
  auto env = NewEnvironment();
  EXPECT_FALSE(env->EvaluateText("TestPattern().GetParity()").as_bool());
  EXPECT_TRUE(env->EvaluateText("TestPattern().AssumeTFF().GetParity()").as_bool());
  EXPECT_FALSE(env->EvaluateText("TestPattern().AssumeTFF().AssumeBFF().GetParity()").as_bool());
  EXPECT_FALSE(env->EvaluateText("TestPattern().AssumeTFF().ComplementParity().GetParity(3)").as_bool());
  EXPECT_TRUE(env->EvaluateText("TestPattern().AssumeTFF().SeparateFields().IsFieldBased()").as_bool());
  EXPECT_TRUE(env->EvaluateText("TestPattern().AssumeFieldBased().AssumeFrameBased().IsFrameBased()").as_bool());
}

TEST(PixelFilters, GreyscaleLimiterTweakAndInvertChangeValuesAsDocumented) {
  auto env = NewEnvironment();
  FramePtr src = MakePattern(32, 16, PixelType::YV12, 5)->GetFrame(2);
  FramePtr grey = ScriptClip(*env, "TestPattern(32,16,\"YV12\",5).Greyscale()")->GetFrame(2);
  FramePtr lim = ScriptClip(*env, "TestPattern(32,16,\"YV12\",5).Limiter()")->GetFrame(2);
  FramePtr bright = ScriptClip(*env, "TestPattern(32,16,\"YV12\",5).Tweak(bright=10, coring=false)")->GetFrame(2);
  FramePtr cored = ScriptClip(*env, "TestPattern(32,16,\"YV12\",5).Tweak(bright=10)")->GetFrame(2);
  FramePtr sat0 = ScriptClip(*env, "TestPattern(32,16,\"YV12\",5).Tweak(sat=0, coring=false)")->GetFrame(2);
  FramePtr inv = ScriptClip(*env, "TestPattern(32,16,\"YV12\",5).Invert()")->GetFrame(2);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) {
      const int v = PixelAt(*src, 0, x, y);
      ASSERT_EQ(PixelAt(*grey, 0, x, y), v);
      ASSERT_EQ(PixelAt(*lim, 0, x, y), std::clamp(v, 16, 235));
      ASSERT_EQ(PixelAt(*bright, 0, x, y), std::min(v + 10, 255));
      ASSERT_EQ(PixelAt(*cored, 0, x, y), std::min(std::clamp(v, 16, 235) + 10, 235));
      ASSERT_EQ(PixelAt(*inv, 0, x, y), 255 - v);
    }
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      ASSERT_EQ(PixelAt(*grey, 1, x, y), 128);
      ASSERT_EQ(PixelAt(*sat0, 2, x, y), 128);
      ASSERT_EQ(PixelAt(*lim, 2, x, y), std::clamp(PixelAt(*src, 2, x, y), 16, 240));
    }
}

TEST(PixelFilters, BlurAndSharpenUseTheDocumentedKernel) {
  auto env = NewEnvironment();
  // Blur(1.0) is (1/4, 1/2, 1/4) across and down; a flat picture stays flat.
  FramePtr src = MakePattern(16, 8, PixelType::YV24, 2)->GetFrame(1);
  FramePtr h = ScriptClip(*env, "TestPattern(16,8,\"YV24\",2).Blur(1.0, 0)")->GetFrame(1);
  for (int y = 0; y < 8; ++y)
    for (int x = 1; x < 15; ++x) {
      const double want =
          0.25 * PixelAt(*src, 0, x - 1, y) + 0.5 * PixelAt(*src, 0, x, y) + 0.25 * PixelAt(*src, 0, x + 1, y);
      ASSERT_NEAR(PixelAt(*h, 0, x, y), want, 0.51) << x << "," << y;
    }
  FramePtr flat =
      ScriptClip(*env, "BlankClip(width=16,height=8,pixel_type=\"YUY2\",color_yuv=$508090).Sharpen(0.7)")->GetFrame(0);
  for (int b = 0; b < 32; ++b)
    ASSERT_EQ(flat->read_ptr()[flat->pitch() * 4 + b], b % 4 == 1 ? 0x80 : (b % 4 == 3 ? 0x90 : 0x50));
  FramePtr same = ScriptClip(*env, "TestPattern(16,8,\"RGB24\",2).Blur(0)")->GetFrame(1);
  EXPECT_EQ(Checksum(*same), Checksum(*MakePattern(16, 8, PixelType::RGB24, 2)->GetFrame(1)));
  EXPECT_THROW(env->EvaluateText("BlankClip().Sharpen(1.5)"), ScriptError);
}

// RemoveGrain by its definition: modes 1 to 4 clip a pixel to the n-th
// lowest and highest of its eight neighbours, mode 5 by the opposing pair
// that changes it least; the outermost rows and columns stay.
TEST(PixelFilters, RemoveGrainClipsEachPixelByItsNeighbours) {
  auto env = NewEnvironment();
  FramePtr src = MakePattern(24, 16, PixelType::YV12, 3)->GetFrame(1);
  auto expected = [](const FramePtr& src, int mode, int plane, int x, int y) {
    const int c = PixelAt(*src, plane, x, y);
    std::vector<int> n;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (dx || dy) n.push_back(PixelAt(*src, plane, x + dx, y + dy));
    if (mode < 5) {
      std::sort(n.begin(), n.end());
      return std::clamp(c, n[mode - 1], n[8 - mode]);
    }
    int best = c, change = 256;
    for (int i = 0; i < 4; ++i) {
      const int clipped = std::clamp(c, std::min(n[i], n[7 - i]), std::max(n[i], n[7 - i]));
      if (std::abs(clipped - c) < change) change = std::abs(clipped - c), best = clipped;
    }
    return best;
  };
  // 24 and 72 pixels: rows shorter than the row loop's vectors, and whole vectors with a rest.
  for (const auto& [width, height] : {std::pair{24, 16}, std::pair{72, 20}}) {
    const std::string pattern = "TestPattern(" + std::to_string(width) + "," + std::to_string(height) + ",\"YV12\",3)";
    FramePtr in = MakePattern(width, height, PixelType::YV12, 3)->GetFrame(1);
    for (int mode = 1; mode <= 5; ++mode) {
      FramePtr out = ScriptClip(*env, pattern + ".RemoveGrain(mode=" + std::to_string(mode) + ")")->GetFrame(1);
      for (int plane = 0; plane < 3; ++plane) {
        const int w = plane ? width / 2 : width, h = plane ? height / 2 : height;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            ASSERT_EQ(PixelAt(*out, plane, x, y), edge ? PixelAt(*in, plane, x, y) : expected(in, mode, plane, x, y))
                << width << " wide, mode " << mode << " plane " << plane << " at " << x << "," << y;
          }
      }
    }
  }
  // The chroma modes follow the luma mode unless given; 0 leaves a plane alone.
  FramePtr lumaOnly = ScriptClip(*env, "TestPattern(24,16,\"YV12\",3).RemoveGrain(2, 0)")->GetFrame(1);
  FramePtr defaults = ScriptClip(*env, "TestPattern(24,16,\"YV12\",3).RemoveGrain()")->GetFrame(1);
  FramePtr mode2 = ScriptClip(*env, "TestPattern(24,16,\"YV12\",3).RemoveGrain(mode=2)")->GetFrame(1);
  EXPECT_EQ(Checksum(*defaults), Checksum(*mode2));
  EXPECT_NE(Checksum(*mode2), Checksum(*src)) << "the pattern has grain to remove";
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x) ASSERT_EQ(PixelAt(*lumaOnly, 1, x, y), PixelAt(*src, 1, x, y));
  EXPECT_EQ(PixelAt(*lumaOnly, 0, 5, 5), expected(src, 2, 0, 5, 5));
  EXPECT_THROW(env->EvaluateText("TestPattern(24,16,\"YUY2\",3).RemoveGrain(mode=2)"), ScriptError);
  EXPECT_THROW(env->EvaluateText("TestPattern(24,16,\"YV12\",3).RemoveGrain(mode=17)"), ScriptError);
}

// LeakKernelDeint keeps the field of `order`, and the other field where the
// picture stands still; a moving pixel is rebuilt from the rows around it.
TEST(FieldFilters, LeakKernelDeintKeepsOneFieldAndRebuildsTheMovingOther) {
  auto env = NewEnvironment();
  const std::string pattern = "TestPattern(16,12,\"YV12\",4)";
  ClipPtr src = MakePattern(16, 12, PixelType::YV12, 4);
  FramePtr cur = src->GetFrame(2), prev = src->GetFrame(1);
  auto row = [](int r, int rows) {
    while (r < 0) r += 2;
    while (r >= rows) r -= 2;
    return r;
  };
  for (int order : {0, 1}) {
    // Threshold 0 counts every pixel as moving: the soft kernel over this
    // frame's kept rows and the previous frame's rebuilt rows.
    FramePtr out =
        ScriptClip(*env, pattern + ".LeakKernelDeint(order=" + std::to_string(order) + ",threshold=0)")->GetFrame(2);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) {
        if (y % 2 == 1 - order) {
          ASSERT_EQ(PixelAt(*out, 0, x, y), PixelAt(*cur, 0, x, y)) << "kept row " << y;
          continue;
        }
        const double want = 0.5 * (PixelAt(*cur, 0, x, row(y - 1, 12)) + PixelAt(*cur, 0, x, row(y + 1, 12))) +
                            0.125 * PixelAt(*prev, 0, x, y) -
                            0.0625 * (PixelAt(*prev, 0, x, row(y - 2, 12)) + PixelAt(*prev, 0, x, row(y + 2, 12)));
        ASSERT_NEAR(PixelAt(*out, 0, x, y), std::clamp(want, 0.0, 255.0), 0.51)
            << "order " << order << " rebuilt " << x << "," << y;
      }
  }
  // A still picture keeps both fields after the first frame, which has no previous one.
  ClipPtr still = ScriptClip(*env, pattern + ".Trim(1,-1).Loop(4).LeakKernelDeint(order=1,sharp=true)");
  EXPECT_EQ(Checksum(*still->GetFrame(3)), Checksum(*src->GetFrame(1)));
  EXPECT_NE(Checksum(*still->GetFrame(0)), Checksum(*src->GetFrame(1)));
  EXPECT_THROW(env->EvaluateText(pattern + ".LeakKernelDeint(order=-1)"), ScriptError);
  EXPECT_THROW(env->EvaluateText(pattern + ".LeakKernelDeint()"), ScriptError);
  EXPECT_EQ(Checksum(*ScriptClip(*env, pattern + ".LeakKernelDeint(1)")->GetFrame(2)),
            Checksum(*ScriptClip(*env, pattern + ".LeakKernelDeint(order=1,threshold=10)")->GetFrame(2)));
  EXPECT_THROW(env->EvaluateText("TestPattern(16,12,\"RGB32\",4).LeakKernelDeint(order=1)"), ScriptError);
}

// LeakKernelDeint against its definition on every plane, for each kernel
// and motion test: the pattern moves by 11 a frame and wraps around at 255,
// so threshold 11 keeps most pixels and rebuilds those next to a wrap.
struct KernelCase {
  int order, threshold;
  bool sharp, twoway;
};
constexpr KernelCase kKernelCases[] = {
    {1, 11, false, false}, {0, 11, true, false}, {1, 0, true, true},
    {0, 11, false, true},  {1, 255, true, false}, {0, 10, true, true},
};

TEST(FieldFilters, LeakKernelDeintFollowsItsDefinitionForEachKernel) {
  auto env = NewEnvironment();
  // 72 pixels: whole vectors of the row loop and a rest.
  ClipPtr src = MakePattern(72, 20, PixelType::YV12, 4);
  for (const KernelCase& k : kKernelCases) {
    const std::string args = "order=" + std::to_string(k.order) + ",threshold=" + std::to_string(k.threshold) +
                             ",sharp=" + (k.sharp ? "true" : "false") + ",twoway=" + (k.twoway ? "true" : "false");
    ClipPtr deint = ScriptClip(*env, "TestPattern(72,20,\"YV12\",4).LeakKernelDeint(" + args + ")");
    for (int n : {0, 2}) {
      FramePtr out = deint->GetFrame(n), cur = src->GetFrame(n), prev = src->GetFrame(n > 0 ? n - 1 : 0);
      for (int plane = 0; plane < 3; ++plane) {
        const int w = plane ? 36 : 72, h = plane ? 10 : 20;
        auto row = [h](int r) {
          while (r < 0) r += 2;
          while (r >= h) r -= 2;
          return r;
        };
        auto c = [&](int x, int y) { return PixelAt(*cur, plane, x, row(y)); };
        auto pv = [&](int x, int y) { return PixelAt(*prev, plane, x, row(y)); };
        // One way, the previous frame's field alone at the same weights.
        auto other = [&](int x, int y) { return k.twoway ? c(x, y) + pv(x, y) : pv(x, y); };
        int rebuilt_pixels = 0, kept_pixels = 0;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            const bool kept_row = y % 2 == 1 - k.order;
            bool moving = n == 0 || k.threshold == 0;
            for (int dy = -1; dy <= 1; ++dy) moving = moving || std::abs(c(x, y + dy) - pv(x, y + dy)) > k.threshold;
            if (kept_row || !moving) {
              ASSERT_EQ(PixelAt(*out, plane, x, y), c(x, y)) << args << " frame " << n << " plane " << plane << " kept "
                                                              << x << "," << y;
              kept_pixels += !kept_row;
              continue;
            }
            const double v =
                k.sharp ? 0.526 * (c(x, y - 1) + c(x, y + 1)) - 0.026 * (c(x, y - 3) + c(x, y + 3)) +
                              0.170 * other(x, y) - 0.116 * (other(x, y - 2) + other(x, y + 2)) +
                              0.031 * (other(x, y - 4) + other(x, y + 4))
                        : 0.5 * (c(x, y - 1) + c(x, y + 1)) + 0.125 * other(x, y) -
                              0.0625 * (other(x, y - 2) + other(x, y + 2));
            // Rounded to the nearest; a value within float precision of a half may go either way.
            ASSERT_NEAR(PixelAt(*out, plane, x, y), std::clamp(v, 0.0, 255.0), 0.501)
                << args << " frame " << n << " plane " << plane << " rebuilt " << x << "," << y;
            ++rebuilt_pixels;
          }
        if (n == 2 && k.threshold == 11 && plane == 0) {  // the fixture moves some pixels and keeps others
          EXPECT_GT(rebuilt_pixels, 0) << args << " plane " << plane;
          EXPECT_GT(kept_pixels, 0) << args << " plane " << plane;
        }
      }
    }
  }
}

// tdecimate takes out the duplicate of each cycle of five, wherever it stands.
TEST(RateFilters, TdecimateDropsTheDuplicateOfEveryCycle) {
  auto env = NewEnvironment();
  ClipPtr src = MakePattern(16, 8, PixelType::YV12, 20);
  ASSERT_NE(Checksum(*src->GetFrame(0)), Checksum(*src->GetFrame(1))) << "the frames differ";
  for (const char* offsets : {"0,0,1,2,3", "0,1,2,3,3", "0,1,1,2,3"}) {
    ClipPtr out =
        ScriptClip(*env, std::string("TestPattern(16,8,\"YV12\",20).SelectEvery(4,") + offsets + ").tdecimate()");
    const VideoInfo& vi = out->GetVideoInfo();
    EXPECT_EQ(vi.num_frames, 20) << offsets;
    EXPECT_EQ(vi.fps_numerator, 25u);
    EXPECT_EQ(vi.fps_denominator, 1u);
    for (int n = 0; n < 20; ++n)
      ASSERT_EQ(Checksum(*out->GetFrame(n)), Checksum(*src->GetFrame(n))) << offsets << " frame " << n;
  }
  EXPECT_EQ(ScriptClip(*env, "TestPattern(16,8,\"YV12\",12).tdecimate()")->GetVideoInfo().num_frames, 9);
  EXPECT_EQ(ScriptClip(*env, "TestPattern(16,8,\"YV12\",20).tdecimate(hybrid=3)")->GetVideoInfo().num_frames, 16);
  // The variable-rate modes are not there: an error, not a silent mode 0.
  EXPECT_THROW(env->EvaluateText("TestPattern(16,8,\"YV12\",20).tdecimate(mode=2)"), ScriptError);
  EXPECT_THROW(env->EvaluateText("TestPattern(16,8,\"YV12\",20).tdecimate(hybrid=4)"), ScriptError);
}

// Golden checksums of the filters that do not go through zimg, on the
// 40 x 24 pattern in three formats ("" where the filter needs YUV).
struct Golden {
  const char* call;
  int frame;
  const char* yv12;
  const char* yuy2;
  const char* rgb32;
};

const Golden kGolden[] = {
    {"Crop(4,2,-8,-6)", 3, "15684ebf14b3bf3", "a4e68d35a253094", "1418cb441df4f1bb"},
    {"AddBorders(8,2,4,6,$204060)", 3, "5e068fa79197b157", "2e7bc5c9a680c45a", "74b70dfaa7f3d07b"},
    {"Trim(5,14)", 3, "1ce10dbf56d13ea3", "cfacffb8ece5d8f0", "254d5057b49804cb"},
    {"SelectRangeEvery(10,3,2)", 4, "d7323671ffdf37ef", "8dcf45b19e38f3da", "7b997452409dca8b"},
    {"AssumeTFF().SeparateFields()", 5, "a272d2512780f937", "7280f54ad07c3a87", "9236b7e0333bf0d3"},
    {"SeparateFields().SelectEven().Weave()", 1, "999a6c6236174a4f", "97225087e33ff30b", "628415b80ccfb563"},
    {"Greyscale()", 2, "e6abb2595e23fc2b", "b69b1197dfaad4e3", "da25bdde44390e89"},
    {"Limiter(20,200,30,220)", 2, "74a5464f34946fab", "c94a0f7fe1ad4ce0", ""},
    {"Tweak(hue=20,sat=1.3,bright=-5,cont=1.1)", 2, "b4a92337d3e29258", "97c41df9d4048790", ""},
    {"ChangeFPS(60).Trim(7,0)", 0, "d387215cdc96a137", "8ac40978cf8da74", "fe21cde68524045b"},
    {"Sharpen(0.3)", 2, "82b0be8023dae14", "4bbf4fa875cf5f28", "cf34a34213bc3304"},
    {"Loop(2,3,5).Reverse()", 6, "db6bd3b28a312d33", "5f31151cf1f4ec52", "41fda88b62b0f37b"},
};

class GoldenTest : public ::testing::TestWithParam<Golden> {};

TEST_P(GoldenTest, MatchesItsChecksum) {
  const Golden& g = GetParam();
  auto env = NewEnvironment();
  const std::pair<const char*, const char*> formats[] = {{"YV12", g.yv12}, {"YUY2", g.yuy2}, {"RGB32", g.rgb32}};
  for (const auto& [type, expected] : formats) {
    if (!*expected) continue;
    ClipPtr c = ScriptClip(*env, std::string("TestPattern(40,24,\"") + type + "\",30)." + g.call);
    EXPECT_EQ(Hex(Checksum(*c->GetFrame(g.frame))), expected) << g.call << " " << type;
  }
}

INSTANTIATE_TEST_SUITE_P(Calls, GoldenTest, ::testing::ValuesIn(kGolden),
                         [](const ::testing::TestParamInfo<Golden>& i) { return RowName(i.index, i.param.call); });

TEST(ZimgFilters, FlatPicturesStayFlatInEveryConversionAndSize) {
  auto env = NewEnvironment();
  struct Row {
    const char* chain;
    int w, h;
    const char* type;
  };
  const Row rows[] = {
      {"ConvertToYUY2()", 64, 48, "YUY2"},
      {"ConvertToYV12(interlaced=true)", 64, 48, "YV12"},
      {"ConvertToYV24()", 64, 48, "YV24"},
      {"ConvertToYV16()", 64, 48, "YV16"},
      {"ConvertToY8()", 64, 48, "Y8"},
      {"BilinearResize(32,24)", 32, 24, "YV12"},
      {"BicubicResize(96,72,0,0.75)", 96, 72, "YV12"},
      {"Spline16Resize(40,30)", 40, 30, "YV12"},
      {"Spline64Resize(40,30)", 40, 30, "YV12"},
      {"LanczosResize(40,30,taps=4)", 40, 30, "YV12"},
      {"Lanczos4Resize(40,30)", 40, 30, "YV12"},
      {"GaussResize(40,30)", 40, 30, "YV12"},
      {"BlackmanResize(40,30)", 40, 30, "YV12"},
      {"PointResize(128,96)", 128, 96, "YV12"},
      {"SimpleResize(16,16)", 16, 16, "YV12"},
      {"ReduceBy2()", 32, 24, "YV12"},
      {"HorizontalReduceBy2()", 32, 48, "YV12"},
      {"VerticalReduceBy2()", 64, 24, "YV12"},
      {"ConvertToYUY2().ConvertToYV12()", 64, 48, "YV12"},
  };
  for (const Row& r : rows) {
    ClipPtr c =
        ScriptClip(*env, std::string("BlankClip(width=64,height=48,pixel_type=\"YV12\",color_yuv=$6A4FB0).") + r.chain);
    ASSERT_EQ(c->GetVideoInfo().width, r.w) << r.chain;
    ASSERT_EQ(c->GetVideoInfo().height, r.h) << r.chain;
    ASSERT_STREQ(PixelTypeName(c->GetVideoInfo().pixel_type), r.type) << r.chain;
    FramePtr f = c->GetFrame(0);
    const int values[3] = {0x6A, 0x4F, 0xB0};
    if (f->pixel_type() == PixelType::YUY2) {
      for (int b = 0; b < r.w * 2; ++b)
        ASSERT_EQ(f->read_ptr()[b + f->pitch() * 3], values[b % 4 == 1 ? 1 : (b % 4 == 3 ? 2 : 0)]) << r.chain;
      continue;
    }
    for (int p = 0; p < f->plane_count(); ++p)
      for (int y = 0; y < f->plane_height(p); ++y)
        for (int x = 0; x < f->row_size(p); ++x)
          ASSERT_NEAR(PixelAt(*f, p, x, y), values[p], 1) << r.chain << " plane " << p;
  }
}

TEST(ZimgFilters, YuvToRgbAndBackKeepsTheColour) {
  auto env = NewEnvironment();
  for (const char* matrix : {"Rec601", "Rec709", "PC.601", "PC.709"}) {
    const std::string m = std::string("matrix=\"") + matrix + "\"";
    FramePtr rgb = ScriptClip(*env, "BlankClip(width=16,height=16,color=$C08040).ConvertToYV12(" + m +
                                        ").ConvertToRGB24(" + m + ")")
                       ->GetFrame(0);
    EXPECT_NEAR(PixelAt(*rgb, 0, 5, 5, 2), 0xC0, 2) << matrix;
    EXPECT_NEAR(PixelAt(*rgb, 0, 5, 5, 1), 0x80, 2) << matrix;
    EXPECT_NEAR(PixelAt(*rgb, 0, 5, 5, 0), 0x40, 2) << matrix;
  }
  // BT.601 studio range: white is 235, black 16.
  FramePtr white = ScriptClip(*env, "BlankClip(width=16,height=16,color=$FFFFFF).ConvertToYV12()")->GetFrame(0);
  EXPECT_EQ(PixelAt(*white, 0, 3, 3), 235);
  EXPECT_EQ(PixelAt(*white, 1, 3, 3), 128);
  FramePtr rgb32 = ScriptClip(*env, "BlankClip(width=16,height=16,pixel_type=\"YV12\").ConvertToRGB()")->GetFrame(0);
  EXPECT_EQ(rgb32->pixel_type(), PixelType::RGB32);
  EXPECT_EQ(PixelAt(*rgb32, 0, 2, 2, 3), 255);
}

TEST(ZimgFilters, ColorMatrixMovesYuvBetweenMatrices) {
  auto env = NewEnvironment();
  // A colour made in BT.709 YUV and converted to BT.601 YUV gives what BT.601 makes of the same RGB.
  FramePtr via709 = ScriptClip(*env,
                               "BlankClip(width=32,height=16,color=$C04020).ConvertToYV12(matrix=\"Rec709\")"
                               ".ColorMatrix(mode=\"Rec.709->Rec.601\")")
                        ->GetFrame(0);
  FramePtr direct = ScriptClip(*env, "BlankClip(width=32,height=16,color=$C04020).ConvertToYV12()")->GetFrame(0);
  for (int p = 0; p < 3; ++p) EXPECT_NEAR(PixelAt(*via709, p, 3, 3), PixelAt(*direct, p, 3, 3), 1) << p;
  EXPECT_NE(PixelAt(*via709, 0, 3, 3),
            PixelAt(*ScriptClip(*env, "BlankClip(width=32,height=16,color=$C04020).ConvertToYV12(matrix=\"Rec709\")")
                         ->GetFrame(0),
                    0, 3, 3));
  ClipPtr yuy2 = ScriptClip(*env,
                            "BlankClip(width=32,height=16,pixel_type=\"YUY2\")"
                            ".ColorMatrix(mode=\"SMPTE 240M->Rec.601\",interlaced=true)");
  EXPECT_TRUE(yuy2->GetVideoInfo().is_yuy2());
  EXPECT_THROW(env->EvaluateText("BlankClip(pixel_type=\"YV12\").ColorMatrix(mode=\"Rec.999->Rec.601\")"), ScriptError);
}

TEST(ZimgFilters, TheSourceWindowShiftsThePicture) {
  auto env = NewEnvironment();
  // A point resize to the same size with a whole-pixel window is an exact shift.
  FramePtr f = ScriptClip(*env, "TestPattern(64,48,\"YV24\").PointResize(32,16,8,4,32,16)")->GetFrame(0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(PixelAt(*f, 0, x, y), PatternValue(x + 8, y + 4, 0, 0));
  // Negative window sizes count from the edges, as in Crop.
  ClipPtr same = ScriptClip(*env, "TestPattern(64,48,\"YV24\").PointResize(48,40,8,4,-8,-4)");
  FramePtr g = same->GetFrame(0);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 48; ++x) ASSERT_EQ(PixelAt(*g, 0, x, y), PatternValue(x + 8, y + 4, 0, 0));
}

// ConvertBackToYUY2 takes each pair's chroma from its left pixel, where
// ConvertToYUY2 averages the pair: against the full chroma of YV24.
TEST(ColourFilters, ConvertBackToYuy2TakesTheLeftPixelsChroma) {
  auto env = NewEnvironment();
  ClipPtr back = ScriptClip(*env, "ColorBars(96,32,\"RGB32\").ConvertBackToYUY2()");
  ClipPtr full = ScriptClip(*env, "ColorBars(96,32,\"RGB32\").ConvertToYV24()");
  ClipPtr mean = ScriptClip(*env, "ColorBars(96,32,\"RGB32\").ConvertToYUY2()");
  FramePtr b = back->GetFrame(0), f = full->GetFrame(0), m = mean->GetFrame(0);
  ASSERT_EQ(back->GetVideoInfo().pixel_type, PixelType::YUY2);
  int differs = 0;
  for (int k = 0; k < 48; ++k) {
    const std::uint8_t* pair = b->read_ptr(0) + 4 * k;
    EXPECT_NEAR(pair[1], PixelAt(*f, 1, 2 * k, 0), 1) << "pair " << k;
    EXPECT_NEAR(pair[3], PixelAt(*f, 2, 2 * k, 0), 1) << "pair " << k;
    differs += m->read_ptr(0)[4 * k + 1] != pair[1];
  }
  EXPECT_GT(differs, 0) << "the bars' edges split some pairs";
  // A YUV clip converts as with ConvertToYUY2.
  EXPECT_EQ(Checksum(*ScriptClip(*env, "TestPattern(32,16,\"YV12\").ConvertBackToYUY2(interlaced=true)")->GetFrame(0)),
            Checksum(*ScriptClip(*env, "TestPattern(32,16,\"YV12\").ConvertToYUY2(interlaced=true)")->GetFrame(0)));
}

// LimitedSharpenFaster sharpens the luma within its neighbourhood's range
// widened by the overshoot, leaves flat pictures as they are and gives
// the size asked for.
TEST(ResizeFilters, LimitedSharpenFasterStaysWithinTheNeighbourhood) {
  auto env = NewEnvironment();
  ClipPtr soft = ScriptClip(*env, "TestPattern(64,48,\"YV12\").Blur(1.0).Blur(1.0)");
  ClipPtr sharp = ScriptClip(*env, "TestPattern(64,48,\"YV12\").Blur(1.0).Blur(1.0)"
                                   ".LimitedSharpenFaster(ss_x=1.0, ss_y=1.0, smode=4, strength=150, overshoot=1)");
  FramePtr a = soft->GetFrame(2), b = sharp->GetFrame(2);
  int changed = 0;
  for (int y = 1; y < 47; ++y)
    for (int x = 1; x < 63; ++x) {
      int lo = 255, hi = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          lo = std::min(lo, PixelAt(*a, 0, x + dx, y + dy));
          hi = std::max(hi, PixelAt(*a, 0, x + dx, y + dy));
        }
      const int v = PixelAt(*b, 0, x, y);
      ASSERT_GE(v, lo - 1) << x << "," << y;
      ASSERT_LE(v, hi + 1) << x << "," << y;
      changed += v != PixelAt(*a, 0, x, y);
    }
  EXPECT_GT(changed, 100);
  ClipPtr flat = ScriptClip(*env, "BlankClip(width=64,height=48,pixel_type=\"YV12\",color=$608040)"
                                  ".LimitedSharpenFaster(smode=4,ss_x=1.25, ss_y=1.25, strength=150, "
                                  "overshoot=1,dest_x=48,dest_y=32)");
  EXPECT_EQ(flat->GetVideoInfo().width, 48);
  EXPECT_EQ(flat->GetVideoInfo().height, 32);
  FramePtr f = flat->GetFrame(0);
  FramePtr blank = ScriptClip(*env, "BlankClip(width=48,height=32,pixel_type=\"YV12\",color=$608040)")->GetFrame(0);
  EXPECT_EQ(Checksum(*f), Checksum(*blank));
  EXPECT_THROW(env->EvaluateText("TestPattern(64,48,\"YV12\").LimitedSharpenFaster(edgemode=1)"), ScriptError);
}

}  // namespace
}  // namespace tolvana::fs::test
