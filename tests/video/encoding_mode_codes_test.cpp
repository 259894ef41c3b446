// The meaning each builder gives a mode code: the target bitrate, a
// constant quality, or nothing; the same code means other things to other
// builders (XviD's bitrate pass 103 is x264's rate factor).
#include "video/encoding_mode_codes.h"

#include <gtest/gtest.h>

namespace tolvana {
namespace {

using enum ModeCodeBuilder;
// Short names for the three aims, so that a row of the table below reads as one line.
constexpr RateAim none = RateAim::None, bitrate = RateAim::TargetBitrate, quality = RateAim::ConstantQuality;

// One code with the aim each of the four builders must give it.
struct AimCase {
  const char* code;
  RateAim x264, xvid, divx, divx264;
};

// Code 997 shows why the builder has to be known: a bitrate for x264, a quality for XviD and
// nothing for the two DivX builders. The codes with an appended 0, such as 9990, mean something to
// DivX alone. Case counts, so XCRFUNLIMITED has no aim, and neither has an unknown or an empty
// code.
const AimCase aimCases[] = {
    {"999", bitrate, bitrate, bitrate, none},
    {"997", bitrate, quality, none, none},
    {"998", none, quality, quality, none},
    {"995", none, quality, quality, none},
    {"100", quality, quality, none, none},
    {"101", quality, quality, none, none},
    {"102", quality, none, none, none},
    {"103", quality, bitrate, none, none},
    {"104", quality, bitrate, none, none},
    {"105", quality, none, none, none},
    {"xcrfunlimited", quality, quality, none, none},
    {"1000", bitrate, bitrate, bitrate, none},
    {"1002", bitrate, none, none, none},
    {"1001", bitrate, bitrate, bitrate, none},
    {"1", none, none, none, bitrate},
    {"9990", none, none, bitrate, none},
    {"10000", none, none, bitrate, none},
    {"10010", none, none, bitrate, none},
    {"9980", none, none, quality, none},
    {"9950", none, none, quality, none},
    {"2", none, none, none, bitrate},
    {"3", none, none, none, bitrate},
    {"4", none, none, none, bitrate},
    {"9", none, none, none, none},
    {"XCRFUNLIMITED", none, none, none, none},
    {"", none, none, none, none},
};

TEST(EncodingModeCodes, EachBuilderGivesACodeItsOwnAim) {
  for (const AimCase& c : aimCases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(RateAimOf(X264, c.code), c.x264);
    EXPECT_EQ(RateAimOf(Xvid, c.code), c.xvid);
    EXPECT_EQ(RateAimOf(Divx, c.code), c.divx);
    EXPECT_EQ(RateAimOf(Divx264, c.code), c.divx264);
  }
}

// The codec's name must match exactly: "XviD" is taken, "xvid" is not.
TEST(EncodingModeCodes, TheCodecsOfTheWindowThatReadCodes) {
  const struct {
    const char* codec;
    bool reads;
    // A mere filler in the rows where reads is false.
    ModeCodeBuilder builder;
  } cases[] = {{"X264", true, X264},   {"XviD", true, Xvid},   {"DivX", true, Divx}, {"DivXH264", true, Divx264},
               {"WMV", false, X264},   {"HCenc", false, X264}, {"VFW 1Pass", false, X264}, {"xvid", false, X264}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codec);
    ModeCodeBuilder builder = X264;
    EXPECT_EQ(ModeCodeBuilderOf(c.codec, builder), c.reads);
    // The builder is compared just where the function returned true; after false its value has no
    // meaning here.
    if (c.reads) EXPECT_EQ(builder, c.builder);
  }
}

}  // namespace
}  // namespace tolvana
