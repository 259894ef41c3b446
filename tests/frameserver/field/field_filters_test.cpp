// TDeint, EEDI2, tfm and tdecimate by their definitions, on generated clips:
// what is woven and what is rebuilt, where the rows go, which frames are
// dropped or blended, and the options that are not there failing with the
// line that asks for them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frameserver/core/test_support.h"

namespace tolvana::fs::test {
namespace {

ClipPtr Play(Environment& env, const std::string& script) {
  try {
    return env.EvaluateText(script, "field.avs").as_clip();
  } catch (const ScriptError& e) {
    ADD_FAILURE() << e.what();
    throw;
  }
}

// Frames whose top rows are black and bottom rows white: combed everywhere.
const char* const kCombed =
    "a = BlankClip(width=64, height=48, pixel_type=\"YV12\", color=$000000, length=8).AssumeTFF().SeparateFields().SelectEven()\n"
    "b = BlankClip(width=64, height=48, pixel_type=\"YV12\", color=$FFFFFF, length=8).AssumeTFF().SeparateFields().SelectOdd()\n"
    "combed = (a + b).SelectEvery(16, 0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15).Weave()\n";

TEST(TDeintTest, AStillPictureIsWovenWhole) {
  auto env = NewEnvironment();
  ClipPtr still = Play(*env, "TestPattern(64,48,\"YV12\",1).Loop(6)");
  ClipPtr out = Play(*env, "TestPattern(64,48,\"YV12\",1).Loop(6).TDeint(order=1)");
  for (int n = 0; n < 6; ++n) EXPECT_EQ(Checksum(*out->GetFrame(n)), Checksum(*still->GetFrame(0))) << n;
}

TEST(TDeintTest, MovingPixelsAreRebuiltFromTheKeptField) {
  auto env = NewEnvironment();
  ClipPtr src = Play(*env, "TestPattern(64,48,\"YV12\",4)");
  ClipPtr out = Play(*env, "TestPattern(64,48,\"YV12\",4).TDeint(order=1, mthreshL=0, mthreshC=0, type=0)");
  FramePtr s = src->GetFrame(2), o = out->GetFrame(2);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      int expected = PixelAt(*s, 0, x, y);
      if (y & 1) {
        auto kept = [&](int r) { return PixelAt(*s, 0, x, std::clamp(r < 0 ? r + 2 * ((1 - r) / 2) : r, 0, 46)); };
        if (y >= 3 && y + 3 < 48)
          expected = std::clamp((9 * (kept(y - 1) + kept(y + 1)) - kept(y - 3) - kept(y + 3) + 8) >> 4, 0, 255);
        else
          continue;  // the edges take their rows from the same field
      }
      ASSERT_EQ(PixelAt(*o, 0, x, y), expected) << x << "," << y;
    }
}

TEST(TDeintTest, MasksFramesAndMaps) {
  auto env = NewEnvironment();
  // An emask of black (values up to 128) says nothing moves: every pixel is woven.
  ClipPtr src = Play(*env, "TestPattern(64,48,\"YV12\",4)");
  ClipPtr masked = Play(*env,
                        "TestPattern(64,48,\"YV12\",4).TDeint(order=1, mthreshL=0, mthreshC=0, "
                        "emask=BlankClip(width=64, height=48, pixel_type=\"YV12\", color=$000000, length=4))");
  EXPECT_EQ(Checksum(*masked->GetFrame(1)), Checksum(*src->GetFrame(1)));
  // full=false leaves a frame that is not combed as it is, and rebuilds one that is.
  ClipPtr flat = Play(*env, "BlankClip(width=64, height=48, pixel_type=\"YV12\", color=$406080, length=4)");
  EXPECT_EQ(Checksum(*Play(*env, "BlankClip(width=64, height=48, pixel_type=\"YV12\", color=$406080, length=4)"
                                 ".TDeint(full=false, mthreshL=0)")
                          ->GetFrame(1)),
            Checksum(*flat->GetFrame(1)));
  ClipPtr combed = Play(*env, std::string(kCombed) + "combed");
  // (All its frames are alike, so nothing moves: with the thresholds at 0
  // every pixel counts as moving.)
  ClipPtr fixed =
      Play(*env, std::string(kCombed) + "combed.TDeint(order=1, full=false, tryWeave=true, mthreshL=0, mthreshC=0)");
  FramePtr f = fixed->GetFrame(3);
  EXPECT_EQ(PixelAt(*f, 0, 10, 20), PixelAt(*combed->GetFrame(3), 0, 10, 20));  // a kept top row: black
  EXPECT_LT(PixelAt(*f, 0, 10, 21), 64) << "the white bottom row is rebuilt from the black top field";
  // map=2: the motion map alone.
  FramePtr map = Play(*env, "TestPattern(64,48,\"YV12\",4).TDeint(order=1, mthreshL=0, mthreshC=0, map=2)")->GetFrame(1);
  EXPECT_EQ(PixelAt(*map, 0, 5, 4), 0);
  EXPECT_EQ(PixelAt(*map, 0, 5, 5), 255);
  // mode 1: two frames a frame at twice the rate.
  const VideoInfo& bob = Play(*env, "TestPattern(64,48,\"YV12\",4).TDeint(mode=1)")->GetVideoInfo();
  EXPECT_EQ(bob.num_frames, 8);
  EXPECT_EQ(bob.fps_numerator, 50u);
}

TEST(Eedi2Test, TheRowsGoToTheFieldAsked) {
  auto env = NewEnvironment();
  ClipPtr field = Play(*env, "TestPattern(64,24,\"YV12\",4)");
  for (int which : {0, 1}) {
    ClipPtr out = Play(*env, "TestPattern(64,24,\"YV12\",4).EEDI2(field=" + std::to_string(which) + ")");
    ASSERT_EQ(out->GetVideoInfo().height, 48);
    FramePtr o = out->GetFrame(1), s = field->GetFrame(1);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 64; x += 7) ASSERT_EQ(PixelAt(*o, 0, x, 2 * y + (1 - which)), PixelAt(*s, 0, x, y));
  }
  ClipPtr twice = Play(*env, "TestPattern(64,24,\"YV12\",4).EEDI2(field=3)");
  EXPECT_EQ(twice->GetVideoInfo().num_frames, 8);
  EXPECT_EQ(PixelAt(*twice->GetFrame(2), 0, 3, 0), PixelAt(*field->GetFrame(1), 0, 3, 0));  // top first
  EXPECT_EQ(PixelAt(*twice->GetFrame(3), 0, 3, 1), PixelAt(*field->GetFrame(1), 0, 3, 0));  // then bottom
  // -1: by parity; the first field of a top-field-first clip is a top field.
  ClipPtr parity = Play(*env, "TestPattern(64,48,\"YV12\",4).AssumeTFF().SeparateFields().SelectEven().EEDI2()");
  ClipPtr top = Play(*env, "TestPattern(64,48,\"YV12\",4).AssumeTFF().SeparateFields().SelectEven().EEDI2(field=1)");
  EXPECT_EQ(Checksum(*parity->GetFrame(2)), Checksum(*top->GetFrame(2)));
}

TEST(FieldMatchTest, Clip2GivesTheFramesThatStayCombed) {
  auto env = NewEnvironment();
  const std::string grey = "BlankClip(width=64, height=48, pixel_type=\"YV12\", color=$808080, length=8)";
  ClipPtr out = Play(*env, std::string(kCombed) + "tfm(combed, order=1, PP=2, clip2=" + grey + ")");
  ClipPtr expected = Play(*env, grey);
  for (int n = 0; n < 8; ++n) EXPECT_EQ(Checksum(*out->GetFrame(n)), Checksum(*expected->GetFrame(n))) << n;
  // Without clip2 the frame is post-processed from its kept field.
  FramePtr own = Play(*env, std::string(kCombed) + "tfm(combed, order=1, PP=3)")->GetFrame(3);
  EXPECT_LT(PixelAt(*own, 0, 10, 21), 64);
}

TEST(DecimateTest, HybridFormsTellVideoFromFilm) {
  auto env = NewEnvironment();
  // Video: every frame differs. hybrid=1 gives four frames of five, blended
  // at the film rate's moments (the first of a cycle is a source frame).
  ClipPtr video = Play(*env, "TestPattern(64,48,\"YV12\",20)");
  ClipPtr blended = Play(*env, "TestPattern(64,48,\"YV12\",20).tdecimate(hybrid=1)");
  EXPECT_EQ(blended->GetVideoInfo().num_frames, 16);
  EXPECT_EQ(Checksum(*blended->GetFrame(4)), Checksum(*video->GetFrame(5)));
  EXPECT_NE(Checksum(*blended->GetFrame(5)), Checksum(*video->GetFrame(6)));
  EXPECT_NE(Checksum(*blended->GetFrame(5)), Checksum(*video->GetFrame(7)));
  // hybrid=2 keeps the rate and passes video cycles as they are.
  ClipPtr kept = Play(*env, "TestPattern(64,48,\"YV12\",20).tdecimate(hybrid=2)");
  EXPECT_EQ(kept->GetVideoInfo().num_frames, 20);
  for (int n = 0; n < 20; ++n) EXPECT_EQ(Checksum(*kept->GetFrame(n)), Checksum(*video->GetFrame(n))) << n;
  // Film (a repeat in each cycle) through hybrid=1 loses the repeat.
  ClipPtr film = Play(*env, "TestPattern(64,48,\"YV12\",16).SelectEvery(4, 0, 1, 2, 3, 3).tdecimate(hybrid=1)");
  ASSERT_EQ(film->GetVideoInfo().num_frames, 16);
  for (int n = 0; n < 16; ++n) EXPECT_EQ(Checksum(*film->GetFrame(n)), Checksum(*video->GetFrame(n))) << n;
  // mode 1 drops from the longest run of repeats: of 0 1 1 1 2 the third 1.
  ClipPtr runs = Play(*env, "TestPattern(64,48,\"YV12\",12).SelectEvery(3, 0, 1, 1, 1, 2).tdecimate(mode=1)");
  ASSERT_EQ(runs->GetVideoInfo().num_frames, 16);
  const int expected[] = {0, 1, 1, 2};
  for (int n = 0; n < 4; ++n) EXPECT_EQ(Checksum(*runs->GetFrame(n)), Checksum(*video->GetFrame(expected[n]))) << n;
}

// What is not there fails the call, with the line it stands on.
TEST(FieldOptionsTest, WhatIsNotThereIsAScriptErrorWithItsLine) {
  const char* const calls[] = {
      "TDeint(mode=-1)",         "TDeint(ovr=\"o.txt\")",  "TDeint(mtnmode=2)",   "TDeint(AP=100)",
      "TDeint(map=3)",           "TDeint(hints=true)",     "TDeint(clip2=src)",   "TDeint(type=5)",
      "TDeint(edeint=src.Crop(0,0,32,24))",                "EEDI2(map=1)",        "EEDI2(pp=2)",
      "tfm(mode=7)",             "tfm(y0=10, y1=20)",      "tfm(trimIn=\"t.txt\")", "TDeint(blim=50)",
      "tfm(micmatching=0)",             "tfm(ovr=\"o.txt\")",     "tfm(display=true)",   "tdecimate(mode=2)",
      "tdecimate(mkvOut=\"t.txt\")",                       "tdecimate(rate=23.976)", "tdecimate(noblend=false)",
      "LimitedSharpenFaster(Lmode=3)",                     "LimitedSharpenFaster(soft=10)",
  };
  for (const char* call : calls) {
    SCOPED_TRACE(call);
    auto env = NewEnvironment();
    try {
      env->EvaluateText(std::string("src = TestPattern(64,48,\"YV12\",4)\nsrc.") + call + "\n", "options.avs");
      ADD_FAILURE() << "accepted";
    } catch (const ScriptError& e) {
      EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace tolvana::fs::test
