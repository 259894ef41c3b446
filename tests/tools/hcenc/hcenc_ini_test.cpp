// hcenc.ini as the program writes it, read by the HCenc stand-in: each
// keyword's switch of ffmpeg's MPEG-2 encode, and what is refused.
#include <gtest/gtest.h>

#include <algorithm>

#include "hcenc_ini.h"

namespace tolvana::hcenc {
namespace {

// Feeds lines of hcenc.ini to ParseIni, which fills a Settings, and checks the ffmpeg switches
// that FfmpegArguments makes of it for a given pass and pass log. This list is complete enough to
// encode by itself, so the tests copy it and add the lines under test: a changed switch or a
// refusal then comes from the addition. A keyword added after the one here replaces its value, as
// *ASPECT 2.21:1 does with 16:9.
const std::vector<std::string> base = {"*ASPECT 16:9", "*AUTOGOP 15",       "*MATRIX mpeg",          "*BIAS 30",
                                       "*DC_PREC 9",   "*BITRATE 1500",     "*MAXBITRATE 3000",      "*INFILE /w/movie.avs",
                                       "*LOGFILE /o/film.vob.log", "*OUTFILE /w/movie.m2v", "*PROFILE NORMAL", "*WAIT 3"};

// Puts a blank before the first word and after the last, so that a search for " -top 1 " finds
// whole arguments only, at either end of the line too.
std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += " " + w;
  return text + " ";
}

// Uses EXPECT_TRUE because gtest's ASSERT macros return without a value and so cannot stand in a
// function that returns a string. After a failed parse it therefore still returns arguments, made
// from whatever Settings holds.
std::string ArgumentsOf(std::vector<std::string> lines, int pass = 2) {
  Settings s;
  std::string error;
  EXPECT_TRUE(ParseIni(lines, s, error)) << error;
  return Joined(FfmpegArguments(s, pass, "/w/movie.m2v.2pass"));
}

TEST(HcencIniTest, TheProgramsLinesGiveADvdEncode) {
  Settings s;
  std::string error;
  ASSERT_TRUE(ParseIni(base, s, error)) << error;
  EXPECT_EQ(s.input, "/w/movie.avs");
  EXPECT_EQ(s.output, "/w/movie.m2v");
  EXPECT_EQ(s.logFile, "/o/film.vob.log");
  // Keywords without a counterpart are accepted and noted by name, without their values, in the
  // order of the ini.
  EXPECT_EQ((std::vector<std::string>{"*BIAS", "*WAIT"}), s.ignored);
  EXPECT_EQ(Joined(FfmpegArguments(s, 2, "/w/p")),
            " -c:v mpeg2video -pix_fmt yuv420p -aspect 16:9 -g 15 -bf 2 -dc 9 -mbd 2 -b:v 1500k -maxrate 3000k "
            "-bufsize 1835008 -rc_init_occupancy 1651507 -pass 2 -passlogfile /w/p -f mpeg2video ");
}

TEST(HcencIniTest, KeywordsAndTheirSwitches) {
  // Each text is a run of neighbouring arguments, so it also shows what is absent: with *NOVBV,
  // -pass follows -b:v directly, although the base list sets *MAXBITRATE 3000. Several flags share
  // one -flags switch, and *CHAPTER 100 250 becomes a sum that is nonzero at frames 100 and 250
  // only.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"*GOP 12 3"}, " -g 12 -bf 2 "},
      {{"*CLOSEDGOPS", "*INTERLACED", "*TFF"}, " -flags +cgop+ildct+ilme -top 1 "},
      {{"*BFF"}, " -top 0 "},
      {{"*SCANMETHOD ALT", "*NOSCD"}, " -alternate_scan 1 -sc_threshold 1000000000 "},
      {{"*PROFILE BEST"}, " -mbd 2 -trellis 2 -cmp 2 -subcmp 2 "},
      {{"*CHAPTER 100 250"}, " -force_key_frames expr:eq(n,100)+eq(n,250) "},
      {{"*ASPECT 2.21:1"}, " -aspect 221:100 "},
      {{"*NOVBV"}, " -b:v 1500k -pass 2 "},
      {{"*CQ 4", "*CQ_MAXBITRATE 8000", "*CQ_BFACTOR 1.5"}, " -q:v 4 -b_qfactor 1.500000 -maxrate 8000k "},
  };
  for (const auto& [lines, part] : cases) {
    std::vector<std::string> all = base;
    // Goes in before the closing *WAIT but after every setting of the base list, so the added
    // value is the later one.
    all.insert(all.end() - 1, lines.begin(), lines.end());
    const std::string arguments = ArgumentsOf(all);
    EXPECT_NE(arguments.find(part), std::string::npos) << lines.front() << ":" << arguments;
  }
  std::vector<std::string> all = base;
  all.push_back("*MATRIX hvsbest");
  EXPECT_NE(ArgumentsOf(all).find(" -intra_matrix 8,"), std::string::npos);
  EXPECT_EQ(MatrixKeywords().size(), 16u);
  for (const std::string& keyword : MatrixKeywords()) {
    std::vector<int> intra, inter;
    ASSERT_TRUE(MatrixOf(keyword, intra, inter)) << keyword;
    // MPEG-2 fixes the first intra value at 8, and a matrix entry is a byte that may not be 0,
    // hence the range tested below.
    EXPECT_EQ(intra[0], 8) << keyword;
    EXPECT_TRUE(std::all_of(inter.begin(), inter.end(), [](int v) { return v >= 1 && v <= 255; })) << keyword;
  }
}

TEST(HcencIniTest, WhatCannotBeEncodedIsRefused) {
  // Each line spoils an otherwise complete ini in one way: an unknown word, a missing asterisk, a
  // value out of range or too few values.
  const std::pair<std::string, std::string> cases[] = {
      {"*FROBNICATE", "unknown keyword *FROBNICATE"},
      {"ASPECT 4:3", "a line of hcenc.ini is \"*KEYWORD [value]\""},
      {"*ASPECT 5:4", "*ASPECT takes 1:1, 4:3, 16:9 or 2.21:1"},
      {"*DC_PREC 12", "*DC_PREC takes 8 to 11"},
      {"*MATRIX nosuch", "*MATRIX takes a matrix keyword"},
      {"*GOP 12", "*GOP takes N M"},
      {"*BITRATE 0", "*BITRATE takes a bitrate in kbit/s"},
      {"*CQ 40", "*CQ takes a quantizer from 1 to 31"},
  };
  for (const auto& [line, reason] : cases) {
    std::vector<std::string> all = base;
    all.push_back(line);
    Settings s;
    std::string error;
    EXPECT_FALSE(ParseIni(all, s, error)) << line;
    EXPECT_NE(error.find(reason), std::string::npos) << line << ": " << error;
  }
  Settings s;
  std::string error;
  EXPECT_FALSE(ParseIni({"*BITRATE 1000", "*INFILE a"}, s, error));
  EXPECT_EQ(error, "hcenc.ini names no *INFILE or no *OUTFILE");
  // A new Settings, since the one above has already been through a parse with *BITRATE 1000 and
  // must not supply the bitrate missing here. The error string is reused, and the exact comparison
  // requires the new reason to replace the old.
  Settings fresh;
  EXPECT_FALSE(ParseIni({"*INFILE a", "*OUTFILE b"}, fresh, error));
  EXPECT_EQ(error, "hcenc.ini names no *BITRATE (nor *CQ)");
}

}  // namespace
}  // namespace tolvana::hcenc
