// divx.conf as the program writes it, read by the avs2avi stand-in.
#include <gtest/gtest.h>

#include "divx_conf.h"

namespace tolvana::divx {
namespace {

// Builds codec states as one fixed binary header followed by an option text, and checks what
// ReadConf makes of them: the encoder settings, the rate control each switch selects, and the
// reason given for a refusal. The length of 28 is passed because the header holds zero bytes, at
// the first of which a string made from the bare literal would end.
const std::string header("\x01\0\0\0\x01\0\0\0divx\x0f\0\0\0\0\0\0\0\x2c\x01\0\0\x9f\0\0\0", 28);

TEST(DivxConfTest, TheProgramsOptionsGiveTheEncode) {
  xvid::Settings s;
  std::string error;
  ASSERT_TRUE(ReadConf(header + " -bvnn 1431000 -vbv 4854000,8000000,3145728 -pre 2 -dir \"/w/my work/\" -w "
                                "-pq 8100 -parout 16:11 -q -g -b 2 -quantization=3 -load_quant_matrices=1 "
                                "-quant_matrices_file=\"/m/x.xcm\" -profile=3 -key 250 -interlace=1 "
                                "-windowed_fullsearch=2 -enhance_texture=1 -thread_delay=1",
                       s, error))
      << error;
  EXPECT_EQ(s.rate, xvid::RateControl::SecondPass);
  // The switch gives bits per second, the setting holds kilobits: 1431000 / 1000 = 1431.
  EXPECT_EQ(s.bitrateKbps, 1431);
  EXPECT_EQ(s.vbvPeak, 4854000);
  EXPECT_EQ(s.vbvMax, 8000000);
  EXPECT_EQ(s.vbvSize, 3145728);
  // The quoted folder keeps its blank, and the name of the statistics file is added to it.
  EXPECT_EQ(s.passFile, "/w/my work/divx2pass.stats");
  EXPECT_EQ(s.quality, 6);
  EXPECT_EQ(s.vhqMode, 1);
  EXPECT_EQ(s.parWidth, 16);
  EXPECT_EQ(s.parHeight, 11);
  EXPECT_TRUE(s.quarterPel);
  EXPECT_TRUE(s.gmc);
  EXPECT_EQ(s.maxBframes, 2);
  EXPECT_EQ(s.quantType, 1);
  EXPECT_EQ(s.matrixFile, "/m/x.xcm");
  EXPECT_EQ(s.maxKeyInterval, 250);
  EXPECT_EQ(s.interlaced, 2);
  EXPECT_TRUE(s.trellis);
  // Options taken without effect are listed as written, value included and in their order.
  EXPECT_EQ(s.ignored, (std::vector<std::string>{"-pre 2", "-load_quant_matrices=1", "-profile=3", "-thread_delay=1"}));
}

// The trailing f of -bvn1f is what separates the turbo first pass from the plain one.
TEST(DivxConfTest, RateSwitches) {
  const struct {
    const char* options;
    xvid::RateControl rate;
    bool turbo;
  } cases[] = {{" -bv1 700000 -b 1", xvid::RateControl::SinglePass, false},
               {" -bvn1f 700000 -w", xvid::RateControl::FirstPass, true},
               {" -bvn1 700000 -w", xvid::RateControl::FirstPass, false},
               {" -bv1q 2.5 -b 1", xvid::RateControl::ConstantQuantizer, false}};
  for (const auto& c : cases) {
    xvid::Settings s;
    std::string error;
    ASSERT_TRUE(ReadConf(header + c.options, s, error)) << c.options << ": " << error;
    EXPECT_EQ(s.rate, c.rate) << c.options;
    EXPECT_EQ(s.turbo, c.turbo) << c.options;
    // Two of the cases have no -b at all, so one B-frame is also the default.
    EXPECT_EQ(s.maxBframes, 1);
    EXPECT_EQ(s.vhqMode, 0) << "the codec's default preset";
  }
}

// A header of the right length but other bytes is refused like a short one; 7x fails for its
// trailing letter.
TEST(DivxConfTest, WhatCannotBeReadIsRefused) {
  const std::pair<std::string, std::string> cases[] = {
      {"short", "no DivX codec state"},
      {std::string(28, 'x') + " -bv1 700000", "no DivX codec state"},
      {header + " -vbv 1,2,3 -b 1", "hold no rate control"},
      {header + " -bv1 7x", "-bv1 has no valid value"},
      {header + " -bv1q 40", "-bv1q has no valid value"},
      {header + " -bv1 700000 -parout", "-parout has no valid value"},
      {header + " -bv1 700000 -frobnicate", "unknown DivX option -frobnicate"},
  };
  for (const auto& [bytes, reason] : cases) {
    xvid::Settings s;
    std::string error;
    EXPECT_FALSE(ReadConf(bytes, s, error)) << reason;
    EXPECT_NE(error.find(reason), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace tolvana::divx
