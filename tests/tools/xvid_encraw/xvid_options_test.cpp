// The xvid_encraw command line as the program's builder writes it: every
// option lands in its setting, and what cannot be encoded is refused with
// its reason.
#include <gtest/gtest.h>

#include "xvid_encode.h"
#include "xvid_settings.h"

namespace tolvana::xvid {
namespace {

// Turns a command line into words as a simple shell would: a space ends a word unless an odd
// number of quotes stands before it, so a quoted path may hold spaces. A quote left open runs to
// the end of the text.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  for (char c : text) {
    // The quote flips the state and is itself dropped, so "/m/HVS.xcm" reaches the parser bare.
    if (c == '"') quoted = !quoted;
    else if (c == ' ' && !quoted) {
      // Without the check for an empty word, the leading space and the double spaces in the long
      // line below would each hand the parser an empty argument.
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else
      word += c;
  }
  // The last word has no space after it to push it.
  if (!word.empty()) words.push_back(word);
  return words;
}

TEST(XvidOptionsTest, ALineOfTheBuilderSetsEverything) {
  Settings s;
  std::string error;
  // A failed parse ends the test here, because every later check reads the settings it fills.
  ASSERT_TRUE(ParseArguments(
      Split(" -pass2 -bitrate 1442 -progress -max_key_interval 250 -max_bframes 1 -imin 1 -imax 2.10 -qpel "
            "-notrellis -quality 4 -vhqmode 2 -qtype 1 -pmax 3.46 -bmin 3 -bmax 5.00 -bquant_ratio 100 "
            "-bquant_offset 90 -kboost 20 -kthresh 2 -kreduction 30 -ostrength 6 -oimprove 7 -odegrade 8 -chigh 9 "
            "-clow 10 -reaction 8 -averaging 50 -drop 1 -vbvpeak 10 -vbvmax 20 -vbvsize 30 -nopacked -gmc "
            "-nochromame -noclosed_gop -bvhq -threads 0 -interlaced 1 -lumimasking  -par 16:11 "
            "-qmatrix \"/m/HVS.xcm\"  -zones 0,w,1.0,C  -zones 0,w,1.0,G  -i \"/w/movie.avs\" -type 2 "
            "-mkv \"/w/movie.mkv\""),
      s, error))
      << error;
  EXPECT_EQ(s.rate, RateControl::SecondPass);
  EXPECT_EQ(s.bitrateKbps, 1442);
  EXPECT_EQ(s.maxKeyInterval, 250);
  EXPECT_EQ(s.maxBframes, 1);
  // The quantizer limits are indexed by frame type: -imin and -imax land in element 0, -pmax in 1
  // and -bmin in 2.
  EXPECT_DOUBLE_EQ(s.minQuant[0], 1);
  EXPECT_DOUBLE_EQ(s.maxQuant[0], 2.10);
  EXPECT_DOUBLE_EQ(s.maxQuant[1], 3.46);
  EXPECT_DOUBLE_EQ(s.minQuant[2], 3);
  EXPECT_TRUE(s.quarterPel);
  EXPECT_FALSE(s.trellis);
  EXPECT_EQ(s.quality, 4);
  EXPECT_EQ(s.vhqMode, 2);
  EXPECT_EQ(s.quantType, 1);
  EXPECT_EQ(s.bquantRatio, 100);
  EXPECT_EQ(s.bquantOffset, 90);
  EXPECT_EQ(s.keyframeBoost, 20);
  EXPECT_EQ(s.curveLow, 10);
  EXPECT_EQ(s.vbvSize, 30);
  EXPECT_FALSE(s.packed);
  EXPECT_TRUE(s.gmc);
  EXPECT_FALSE(s.chromaMotion);
  EXPECT_FALSE(s.closedGop);
  EXPECT_TRUE(s.vhqForBframes);
  EXPECT_EQ(s.interlaced, 1);
  EXPECT_TRUE(s.lumiMasking);
  EXPECT_EQ(s.parWidth, 16);
  EXPECT_EQ(s.parHeight, 11);
  EXPECT_EQ(s.matrixFile, "/m/HVS.xcm");
  // Both -zones options name frame 0, one with the letter C and one with G, so a single entry must
  // carry both flags. The assertion also keeps the next lines from reading an element that is not
  // there.
  ASSERT_EQ(s.zones.size(), 1u) << "the zones of one frame are one";
  EXPECT_TRUE(s.zones[0].cartoon);
  EXPECT_TRUE(s.zones[0].greyscale);
  EXPECT_EQ(s.input, "/w/movie.avs");
  EXPECT_EQ(s.inputType, 2);
  EXPECT_EQ(s.output, "/w/movie.mkv");
  EXPECT_EQ(s.outputKind, OutputKind::Mkv);
}

// A plain -bitrate means a single pass, with or without -single, and -altpass2 counts as a second
// pass. The quantizer stays 0 unless -cq sets it.
TEST(XvidOptionsTest, RateControlOfTheLine) {
  const struct {
    const char* line;
    RateControl rate;
    double quantizer;
  } cases[] = {
      {"-bitrate 700 -i a -o b", RateControl::SinglePass, 0},
      {"-single -bitrate 700 -i a -o b", RateControl::SinglePass, 0},
      {"-cq 2.5 -i a -o b", RateControl::ConstantQuantizer, 2.5},
      {"-pass1 -bitrate 700 -turbo -i a -o b", RateControl::FirstPass, 0},
      {"-altpass2 -bitrate 700 -i a -o b", RateControl::SecondPass, 0},
  };
  for (const auto& c : cases) {
    // Fresh settings for each line, so that no rate control or quantizer carries over from the
    // case before.
    Settings s;
    std::string error;
    ASSERT_TRUE(ParseArguments(Split(c.line), s, error)) << c.line << ": " << error;
    EXPECT_EQ(s.rate, c.rate) << c.line;
    EXPECT_DOUBLE_EQ(s.quantizer, c.quantizer) << c.line;
  }
}

// Each line breaks one rule and is otherwise complete, so the reason found belongs to that rule.
// In "-par -qmatrix" the second option is taken as the value of the first, and the refusal
// therefore names -par.
TEST(XvidOptionsTest, WhatCannotBeEncodedIsRefused) {
  const std::pair<const char*, const char*> cases[] = {
      {"-bitrate 700 -o b", "no input (-i)"},
      {"-bitrate 700 -i a", "no output (-o, -avi or -mkv)"},
      {"-i a -o b", "a bitrate above 0 is needed"},
      {"-cq 40 -i a -o b", "-cq takes a quantizer from 1 to 31"},
      {"-cq nan -i a -o b", "-cq takes a quantizer, not \"nan\""},
      {"-bitrate 700 -quality 9 -i a -o b", "-quality takes 0 to 6"},
      {"-bitrate 700 -par -qmatrix -i a -o b", "-par takes a pixel aspect"},
      {"-bitrate 700 -par 0:1 -i a -o b", "-par takes a pixel aspect"},
      {"-bitrate 700 -zones 0,x,1 -i a -o b", "a zone is frame,w|q,value"},
      {"-bitrate 700 -zones 0,w,1,Z -i a -o b", "unknown zone letter Z"},
      {"-bitrate 700 -frobnicate 1 -i a -o b", "unknown option -frobnicate"},
      {"-bitrate 700 -i a -o", "-o needs a value"},
      {"-bitrate 7x0 -i a -o b", "-bitrate takes a bitrate in kbit/s"},
  };
  for (const auto& [line, reason] : cases) {
    Settings s;
    std::string error;
    EXPECT_FALSE(ParseArguments(Split(line), s, error)) << line;
    // The reason is searched for as a part of the message, so the message may say more around it.
    EXPECT_NE(error.find(reason), std::string::npos) << line << ": " << error;
  }
}

TEST(XvidOptionsTest, FrameStatisticsLineHoldsTheQuantizerWhereTheSearchReadsIt) {
  const std::string line = FrameStatsLine(12, 'B', 4321, 7);
  // The fourth comma-separated field, characters 8 to 17 (counted from 1 or from 0).
  std::size_t at = 0;
  // Each step moves just past the next comma; after three of them the position is the start of the
  // fourth field.
  for (int i = 0; i < 3; ++i) at = line.find(',', at) + 1;
  const std::string field = line.substr(at);
  // Ten characters from index 7 are characters 8 to 17 counted from 1; the next check starts at
  // index 8, which is the same range counted from 0. std::stoi skips leading blanks and stops at
  // the first character that is no digit, so both readings give 7 only if the digit stands at
  // index 8 or later.
  EXPECT_EQ(std::stoi(field.substr(7, 10)), 7) << line;
  EXPECT_EQ(std::stoi(field.substr(8, 10)), 7) << line;
  EXPECT_NE(line.find("B,"), std::string::npos);
  // The letter with its comma marks the frame type, so a B-frame's line must not contain the mark
  // of another type anywhere.
  EXPECT_EQ(line.find("I,"), std::string::npos);
  EXPECT_EQ(line.find("P,"), std::string::npos);
}

}  // namespace
}  // namespace tolvana::xvid
