// The DivX codec state divx.conf and the DivX264 arguments: the header, the
// rate switch of every mode code, the profile's switches, the names the
// conf takes, and the DivX264 line of each pass.
#include "video/divx_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/interlace/interlace_analysis.h"
#include "job/services/job_record.h"
#include "platform/gui/gui.h"
#include "video/video_globals.h"
#include "video/video_neighbours.h"
#include "video/video_test_window.h"

namespace tolvana {
namespace {

namespace stdfs = std::filesystem;

// The base profile of the DivX cases, which Divx() writes out with a case's changes laid over it.
// Several values leave no switch in the expected line: KeyframeInterval 300 gives no -key,
// EncodingPreset 3 no -pq, Interlaced 0 no interlacing switch. NbBframes and CertProfile do show,
// as "-b 1" and "-profile=3".
const std::vector<std::pair<std::string, std::string>> divxProfile = {
    {"EncodingMode", "4"},       {"Turbo", "true"},
    {"VbvPeakRate", "4854000"},  {"VbvMaxRate", "8000000"},
    {"VbvMedium", "3145728"},    {"NoiseReduction", "false"},
    {"EncodingPreset", "3"},     {"ParOut", "false"},
    {"QPel", "false"},           {"GMC", "false"},
    {"NbBframes", "1"},          {"Quantization", "false"},
    {"CertProfile", "3"},        {"KeyframeInterval", "300"},
    {"Interlaced", "0"},         {"FullSearchSSE4", "false"},
    {"EnhanceTexture", "false"}, {"EnhancedMultiThreading", "false"},
};
// The base for DivX264: gop becomes "-I 4", ref "-ref 2" and NbBframes "-bf 2". What turbo does
// shows in the first of two passes, where it replaces the profile's aqo with 0.
const std::vector<std::pair<std::string, std::string>> divx264Profile = {
    {"EncodingMode", "4"}, {"aqo", "1"},       {"turbo", "true"},     {"gop", "4"},
    {"ref", "2"},          {"NbBframes", "2"}, {"bpyramid", "false"}, {"bref", "false"},
};

// Runs the two option builders without an encoder. A helper writes the working copy of the
// profile, sets the mode code in the job record, calls the builder and returns the text the
// builder left in that record. Window state and source properties persist between calls within a
// test, so the order of the statements matters where a test changes them.
class DivxOptionsTest : public testing::VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    WriteLines("profiles/DivX-profiles/default.xml", ProfileLines({}));
    WriteLines("profiles/DivXH264-profiles/default.xml", ProfileLines({}));
    // The typed 700 kbit/s decides the rate: DivX writes it as 700000 and DivX264 as 700. The
    // target size below would give about 1048576 x 8 / 10 = 838861 bit/s before any overhead, so a
    // builder that used the size instead would show in the expected lines.
    gui::SetState(GadgetSpecifyBitrate, 1);
    gui::SetText(GadgetBitrate, "700");
    ThisJob().source.durationSeconds = 10;
    ThisJob().source.fpsText = "25";
    ThisJob().source.frameCountText = "250";
    ThisJob().size.targetSizeBytes = 1048576;
  }
  // The profile file is written anew from the base at each call, so changes passed for one case
  // don't reach the next.
  std::string Divx(const std::string& code, const TagChanges& changes = {}) {
    WriteLines("divxprofile.xml", ProfileLines(ChangedTags(divxProfile, changes)));
    ThisJob().encodingModeCode = code;
    BuildDivxOptions();
    return ThisJob().divxOptions;
  }
  std::string Divx264(const std::string& code, const TagChanges& changes = {}) {
    WriteLines("DivXH264profile.xml", ProfileLines(ChangedTags(divx264Profile, changes)));
    ThisJob().encodingModeCode = code;
    BuildDivx264CommandLine();
    return ThisJob().divx264Options;
  }
  // Reads in binary because the conf's header holds zero bytes and must come back byte for byte. A
  // file that can't be opened gives an empty string, which then fails the comparison.
  std::string Conf(const std::string& name) const {
    std::ifstream in(dir_ + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // The three -vbv numbers are VbvPeakRate, VbvMaxRate and VbvMedium of the base profile, in that
  // order. The work folder follows in quotes, with the blank that separates it from the next
  // switch.
  std::string Tail() const { return "-vbv 4854000,8000000,3145728 -dir \"" + dir_ + "\" "; }
};

// Code 1000, for example, must give " -bvn1f 700000 ", then Tail(), then "-w -b 1 -profile=3 ",
// and leave the conf as movie.conf. The same code with a 0 appended gives the sample's
// resmovie.conf.
TEST_F(DivxOptionsTest, RateSwitchOfEveryModeCodeAndTheConfsName) {
  // The quantizers differ so that the expected switch tells which source was read: 998 takes the 4
  // of cqQuantizer and 9980 the 3 of the window's test value. The rows of 995 and 9950 expect 2.00
  // with the quality gadget at 88.
  cqQuantizer = "4";
  gui::SetText(GadgetCrfTestValue, "3");
  gui::SetState(GadgetQuality, 88);
  const struct {
    const char* code;
    // Ends in a blank, as the switches after it are appended directly; empty for a code that sets
    // no rate.
    std::string rate;
    const char* conf;  // "" : divx.conf keeps its name
    // Adds "-w " between the folder and the B-frame switch.
    bool multipass;
  } cases[] = {
      {"999", "-bv1 700000 ", "movie.conf", false},
      {"9990", "-bv1 700000 ", "resmovie.conf", false},
      {"1000", "-bvn1f 700000 ", "movie.conf", true},
      {"10000", "-bvn1f 700000 ", "resmovie.conf", true},
      {"1001", "-bvnn 700000 ", "movie.conf", true},
      {"10010", "-bvnn 700000 ", "resmovie.conf", true},
      {"998", "-bv1q 4 ", "movie.conf", false},
      {"9980", "-bv1q 3 ", "resmovie.conf", false},
      {"995", "-bv1q 2.00 ", "movie.conf", false},
      {"9950", "-bv1q 2.00 ", "resmovie.conf", false},
      {"7", "", "divx.conf", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // A conf left by the preceding row would satisfy the checks on content and existence below, so
    // the three names are cleared first.
    for (const char* name : {"divx.conf", "movie.conf", "resmovie.conf"}) stdfs::remove(dir_ + name);
    const std::string options = Divx(c.code);
    EXPECT_EQ(options, " " + c.rate + Tail() + (c.multipass ? "-w " : "") + "-b 1 -profile=3 ");
    // The record holds the bitrate in bit/s even in the quality rows and for the unknown code 7,
    // whose lines carry no bitrate switch.
    EXPECT_EQ(ThisJob().videoBitrate, "700000") << "bit/s";
    EXPECT_EQ(Conf(c.conf), DivxConfHeader() + options);
    // The conf is renamed, not copied: divx.conf remains just where the row expects that name.
    EXPECT_EQ(stdfs::exists(dir_ + "divx.conf"), std::string(c.conf) == "divx.conf");
  }
  // The length 28 has to be given, because a string built from the bare literal would end at its
  // first zero byte.
  EXPECT_EQ(DivxConfHeader(), std::string("\x01\0\0\0\x01\0\0\0divx\x0f\0\0\0\0\0\0\0\x2c\x01\0\0\x9f\0\0\0", 28));
  // Without Turbo the first pass loses its f: -bvn1 instead of -bvn1f. A Turbo value that is
  // neither true nor false gives no rate switch, so the line goes straight on to -vbv.
  EXPECT_EQ(Divx("1000", {{"Turbo", "false"}}).substr(0, 14), " -bvn1 700000 ");
  EXPECT_EQ(Divx("1000", {{"Turbo", "sometimes"}}).substr(0, 6), " -vbv ");
}

TEST_F(DivxOptionsTest, ProfileSwitches) {
  // The fragments include neighbouring switches, so they check the place of a switch as well as
  // its presence: -pre must stand between -vbv and -dir, and -key after -profile.
  const std::pair<TagChanges, std::string> cases[] = {
      {{{"NoiseReduction", "2"}}, "-vbv 4854000,8000000,3145728 -pre 2 -dir"},
      {{{"EncodingPreset", "1"}}, "-w -pq 6950 -b 1"},
      {{{"EncodingPreset", "6"}}, "-w -pq 8610 -b 1"},
      {{{"QPel", "true"}, {"GMC", "true"}}, "-w -q -g -b 1"},
      {{{"Quantization", "1"}}, "-b 1 -quantization=1 -profile=3"},
      {{{"KeyframeInterval", "250"}}, "-profile=3 -key 250 "},
      {{{"Interlaced", "1"}}, "-profile=3 -deinterlace=1 "},
      {{{"Interlaced", "2"}}, "-profile=3 -interlace=1 "},
      {{{"FullSearchSSE4", "true"}, {"EnhanceTexture", "true"}},
       "-profile=3 -windowed_fullsearch=2 -enhance_texture=1 "},
  };
  for (const auto& [changes, part] : cases) {
    // 1001 is a multipass code, which is why "-w" comes right before the preset, -q and -g
    // fragments.
    const std::string options = Divx("1001", changes);
    EXPECT_NE(options.find(part), std::string::npos) << part << ": " << options;
  }
  // Quantization 3 is the case that loads a matrix: the name from the window is joined to the
  // profile library's matrix folder and quoted. Quantization 1 above gives the plain switch alone.
  gui::SetText(GadgetMatrix, "mine.dcm");
  EXPECT_NE(Divx("1001", {{"Quantization", "3"}})
                .find("-quantization=3 -load_quant_matrices=1 -quant_matrices_file=\"" + appDir +
                      "profiles/DivX-profiles/matrix/mine.dcm\" "),
            std::string::npos);
  const std::string last = Divx("999", {{"EnhancedMultiThreading", "true"}});
  EXPECT_EQ(last.substr(last.size() - 15), "-thread_delay=1") << "no blank after it";
  // With 16:9, a height of 480 gives the pixel ratio 40:33, while 720 gives none and the switch
  // must vanish along with its value. A ratio typed in the window is then used even at 720.
  gui::SetState(GadgetAnamorphic, 1);
  ThisJob().source.sourceAspect = "16:9";
  ThisJob().source.sourceHeightText = "480";
  EXPECT_NE(Divx("999").find("-parout 40:33 "), std::string::npos);
  ThisJob().source.sourceHeightText = "720";
  EXPECT_EQ(Divx("999").find("-parout"), std::string::npos) << "no ratio: no switch to swallow the next";
  gui::SetText(GadgetSar, "1:1");
  EXPECT_NE(Divx("999").find("-parout 1:1 "), std::string::npos);
}

// Codes 1 and 2 are single passes, of the sample and of the movie; 3 and 4 are the two passes of
// the movie and add -npass 1 and -npass 2. The pieces below are joined in the order the builder
// writes them.
TEST_F(DivxOptionsTest, Divx264LineOfEachPass) {
  // The thread count comes from this variable, and 4 processors give "-threads 6". Fixing it keeps
  // the expected line independent of the machine.
  setenv("NUMBER_OF_PROCESSORS", "4", 1);
  const std::string head = "  -threads 6  -br 700 ";
  const std::string middle = "-I 4 -ref 2 -bf 2 ";
  const std::string movie = "\"" + dir_ + "movie.avs\" -o \"" + dir_ + "movie.264\"";
  EXPECT_EQ(Divx264("1"),
            head + "-aqo 1 " + middle + "-i \"" + dir_ + "resmovie.avs\" -o \"" + dir_ + "resmovie.264\"");
  EXPECT_EQ(Divx264("2"), head + "-aqo 1 " + middle + "-i " + movie);
  EXPECT_EQ(Divx264("3"), head + "-aqo 0 " + middle + "-npass 1 -i " + movie);
  EXPECT_EQ(Divx264("4"), head + "-aqo 1 " + middle + "-npass 2 -i " + movie);
  EXPECT_EQ(ThisJob().videoBitrate, "700") << "kbit/s";
  // With turbo off, the first pass keeps the profile's own aqo, here 2 instead of the 0 expected
  // above.
  EXPECT_NE(Divx264("3", {{"turbo", "false"}, {"aqo", "2"}}).find("-aqo 2 "), std::string::npos);
  // A pyramid brings -bref with it even though the profile has bref off. With no B-frames, as in
  // the third case, both switches are dropped and "-bf 0" is followed directly by the input.
  EXPECT_NE(Divx264("2", {{"bpyramid", "true"}}).find("-bf 2 -pyramid -bref -i"), std::string::npos);
  EXPECT_NE(Divx264("2", {{"bref", "true"}}).find("-bf 2 -bref -i"), std::string::npos);
  EXPECT_NE(Divx264("2", {{"NbBframes", "0"}, {"bpyramid", "true"}}).find("-bf 0 -i"), std::string::npos);
  // Leaving the picture interlaced adds the field switches: field order 1 gives -tff, 0 gives
  // -bff, both followed by "-fmode 1".
  gui::SetText(GadgetDeinterlacer, "Leave Interlaced");
  ThisJob().fieldOrder = "1";
  EXPECT_NE(Divx264("2").find("-bf 2 -tff -fmode 1 -i"), std::string::npos);
  ThisJob().fieldOrder = "0";
  EXPECT_NE(Divx264("2").find("-bf 2 -bff -fmode 1 -i"), std::string::npos);
  // Also keeps the value from reaching later tests of the same process. The builder must still
  // write a -threads switch when the variable is missing.
  unsetenv("NUMBER_OF_PROCESSORS");
  EXPECT_NE(Divx264("2").find(" -threads "), std::string::npos);
}

}  // namespace
}  // namespace tolvana
