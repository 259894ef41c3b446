// The xvid_encraw option text: the rate control of every mode code, the
// profile's options against xvid_encraw's defaults, what AutoResize and the
// quantizer search change, and the controls that take part.
#include "video/xvid_command_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/services/job_record.h"
#include "platform/gui/gui.h"
#include "video/video_globals.h"
#include "video/video_neighbours.h"
#include "video/video_test_window.h"

namespace tolvana {
namespace {

using Tags = std::vector<std::pair<std::string, std::optional<std::string>>>;

// A profile at xvid_encraw's defaults: only the options always written come out.
const std::vector<std::pair<std::string, std::string>> quietProfile = {
    {"EncodingMode", "4"},
    {"BitrateQuantizer", "4"},
    {"altpass2", "false"},
    {"full1pass", "false"},
    {"Turbo", "true"},
    {"KeyframeInterval", "300"},
    {"NbBframes", "2"},
    {"MaxQuantizer", "31"},
    {"MinQuantizer", "2"},
    {"QPel", "false"},
    {"Trellis", "true"},
    {"MotionSearchPrecision", "6"},
    {"VHQMode", "1"},
    {"QuantType", "0"},
    {"MaxPQuant", "31"},
    {"MaxBQuant", "31"},
    {"MinPQuant", "2"},
    {"MinBQuant", "2"},
    {"BQuantRatio", "150"},
    {"BQuantOffset", "100"},
    {"KeyFrameBoost", "10"},
    {"KeyframeThreshold", "1"},
    {"KeyframeReduction", "20"},
    {"OverflowControlStrength", "5"},
    {"MaxOverflowImprovement", "5"},
    {"MaxOverflowDegradation", "5"},
    {"HighBitrateDegradation", "0"},
    {"LowBitrateImprovement", "0"},
    {"ReactionDelayFactor", "16"},
    {"AveragingPeriod", "100"},
    {"FrameDropRatio", "0"},
    {"VbvPeakRate", "0"},
    {"VbvMaxRate", "0"},
    {"VbvBuffer", "0"},
    {"PackedBitstream", "true"},
    {"GMC", "false"},
    {"NoChromaMotion", "false"},
    {"NoClosedGOP", "false"},
    {"VHQForBframes", "false"},
    {"Interlaced", "false"},
    {"LumiMasking", "false"},
};

// What follows the rate control when quietProfile is used unchanged. The text ends in a space so
// that a test can append the next option directly, and its first ten characters are "-progress ",
// which the check of mode code "1" cuts off with substr(10).
const std::string quietBody =
    "-progress -max_bframes 2 -imax 31 -quality 6 -vhqmode 1 -qtype 0 -pmax 31 -bmax 31 -threads 0 ";

// Each test changes the job, the gadgets or a few profile tags, calls Build and compares the
// option text. Job and gadget values persist between the Build calls of one test, so a later check
// sees what an earlier one set unless it is put back.
class XvidCommandLineTest : public testing::VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    WriteLines("profiles/XviD-profiles/default.xml", ProfileLines({}));
    // The number expected behind "-bitrate" in every mode that writes one.
    ThisJob().videoBitrate = "1442";
    // Keeps "-qmatrix" out of the line, as quietBody contains none.
    gui::SetText(GadgetMatrix, "NONE");
  }
  // Writes quietProfile with the given tags changed, builds the options for the mode code and
  // returns the text left in the job. The profile file is written anew on each call, so tag
  // changes don't carry over to the next one.
  std::string Build(const std::string& code, const Tags& changes = {}) {
    WriteLines("xvidprofile.xml", ProfileLines(ChangedTags(quietProfile, changes)));
    // The mode comes from here and not from the profile: its "EncodingMode" stays "4" while the
    // expected rate control varies with the code.
    ThisJob().encodingModeCode = code;
    BuildXvidCommandLine();
    return ThisJob().xvidOptions;
  }
};

TEST_F(XvidCommandLineTest, RateControlOfEveryModeCode) {
  // The quantizer sources hold different values (3.50, 5, 2.5, and 4 in the profile), so the
  // number after "-cq" shows which source a mode code has read.
  ThisJob().qualityQuantizer = "3.50";
  cqQuantizer = "5";
  gui::SetText(GadgetCrfTestValue, "2.5");
  gui::SetState(GadgetQuality, 88);
  // The order of the rows matters: "101" expects the 3.50 set above, and "995" later overwrites
  // that same job field with its own result.
  const struct {
    const char* code;
    std::string rate;
  } cases[] = {
      {"100", "-cq 4 "},
      {"101", "-cq 3.50 "},
      {"998", "-cq 2.5 "},
      {"997", "-cq 4 "},  // no search result: the profile's quantizer
      {"xcrfunlimited", "-cq 5 "},
      {"995", "-cq 2.00 "},  // 12 - sqrt(100)
      {"103", "-bitrate 1442 "},
      {"104", "-bitrate 1442 -turbo -stats xvid.stats "},
      {"999", "-single -bitrate 1442 "},
      {"1000", "-pass1 -bitrate 1442 -turbo "},
      {"1001", "-pass2 -bitrate 1442 "},
      {"", ""},
  };
  // The whole line is compared, so an option too many fails as well as a missing one. The empty
  // code gives no rate control, just the leading space and the body.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(Build(c.code), " " + c.rate + quietBody);
  }
  // Mode "995" stores the quantizer it computed in the job, in place of the 3.50.
  EXPECT_EQ(ThisJob().qualityQuantizer, "2.00");
  // Once a search result exists, "997" takes it instead of the profile's 4.
  ThisJob().xvidTestQuantizer = "3.06";
  EXPECT_EQ(Build("997"), " -cq 3.06 " + quietBody);
  // A high-quality first pass loses "-turbo", though the profile still has "Turbo" set to true.
  gui::SetState(GadgetHqFirstPass, 1);
  EXPECT_EQ(Build("1000"), " -pass1 -bitrate 1442 " + quietBody);
  // "altpass2" replaces "-pass2" with "-altpass2" in the same place; the bitrate stays.
  EXPECT_EQ(Build("1001", {{"altpass2", "true"}}), " -altpass2 -bitrate 1442 " + quietBody);
}

// The expected text is searched for anywhere in the line, so a row need only quote the
// neighbourhood of its option. Quoting the neighbours also proves that nothing stands between
// them: "-bmax 31 -threads" shows that a zero ratio writes no option.
struct RowCase {
  const char* name;
  Tags tags;
  std::string expected;  // the line after the rate control of "999"
};

TEST_F(XvidCommandLineTest, ProfileOptionsDifferingFromTheDefaults) {
  const RowCase cases[] = {
      {"key interval", {{"KeyframeInterval", "250"}}, "-progress -max_key_interval 250 -max_bframes 2 -imax 31 "},
      {"quantizer minimums",
       {{"MinQuantizer", "1"}, {"MinPQuant", "3"}, {"MinBQuant", "4"}},
       "-progress -max_bframes 2 -imin 1 -imax 31 -quality 6 -vhqmode 1 -qtype 0 -pmin 3 -pmax 31 -bmin 4 -bmax 31 "},
      {"qpel, no trellis, mpeg quant",
       {{"QPel", "true"}, {"Trellis", "false"}, {"QuantType", "1"}},
       "-imax 31 -qpel -notrellis -quality 6 -vhqmode 1 -qtype 1 "},
      {"quant type neither 0 nor 1", {{"QuantType", "custom"}}, "-vhqmode 1 -pmax 31 "},
      {"b quant ratio", {{"BQuantRatio", "120"}}, "-bmax 31 -bquant_ratio 120 -threads"},
      {"negative b quant ratio", {{"BQuantRatio", "-5"}}, "-bmax 31 -bquant_ratio 30 -threads"},
      {"zero b quant ratio", {{"BQuantRatio", "0"}}, "-bmax 31 -threads"},
      {"two-pass curve",
       {{"BQuantOffset", "90"},
        {"KeyFrameBoost", "20"},
        {"KeyframeThreshold", "2"},
        {"KeyframeReduction", "30"},
        {"OverflowControlStrength", "6"},
        {"MaxOverflowImprovement", "7"},
        {"MaxOverflowDegradation", "8"},
        {"HighBitrateDegradation", "9"},
        {"LowBitrateImprovement", "10"}},
       "-bmax 31 -bquant_offset 90 -kboost 20 -kthresh 2 -kreduction 30 -ostrength 6 -oimprove 7 -odegrade 8 "
       "-chigh 9 -clow 10 -threads"},
      {"one-pass rate control and vbv",
       {{"ReactionDelayFactor", "8"},
        {"AveragingPeriod", "50"},
        {"FrameDropRatio", "1"},
        {"VbvPeakRate", "10"},
        {"VbvMaxRate", "20"},
        {"VbvBuffer", "30"}},
       "-bmax 31 -reaction 8 -averaging 50 -drop 1 -vbvpeak 10 -vbvmax 20 -vbvsize 30 -threads"},
      {"switches",
       {{"PackedBitstream", "false"},
        {"GMC", "true"},
        {"NoChromaMotion", "true"},
        {"NoClosedGOP", "true"},
        {"VHQForBframes", "true"},
        {"LumiMasking", "true"}},
       "-bmax 31 -nopacked -gmc -nochromame -noclosed_gop -bvhq -threads 0 -lumimasking "},
      {"profile interlaced", {{"Interlaced", "true"}}, "-threads 0 -interlaced 2 "},
      // "full1pass" and "Turbo" count only under the mode code "1".
      {"full1pass outside code 1", {{"full1pass", "true"}}, " -single -bitrate 1442 -progress -max_bframes"},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string line = Build("999", c.tags);
    EXPECT_NE(line.find(c.expected), std::string::npos) << line;
  }
  // Code "1" writes no rate control of its own, and its two switches go between "-progress" and
  // the rest of the body. "Turbo" needs no change here because quietProfile already has it true.
  EXPECT_EQ(Build("1", {{"full1pass", "true"}}), " -progress -full1pass -turbo " + quietBody.substr(10));
}

TEST_F(XvidCommandLineTest, AutoResizeWidthAdaptsBframes) {
  // At 100 percent two B-frames become one, and one stays one; at 0 percent the profile's count
  // stands. The lowered ratios fit a cut of half the percentage: 150 - 50 = 100 and 160 - 49 =
  // 111. A negative ratio still ends up as 30.
  const struct {
    float percent;
    const char* bframes;
    const char* ratio;
    std::string expected;
  } cases[] = {
      {100, "2", "150", "-max_bframes 1 "},   {100, "1", "150", "-max_bframes 1 "},
      {0, "2", "150", "-max_bframes 2 "},     {100, "2", "150", "-bquant_ratio 100 "},
      {98, "2", "160", "-bquant_ratio 111 "}, {50, "2", "-5", "-bquant_ratio 30 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.percent) + " " + c.bframes + " " + c.ratio);
    ThisJob().resizePercent = c.percent;
    const std::string line = Build("999", {{"NbBframes", c.bframes}, {"BQuantRatio", c.ratio}});
    EXPECT_NE(line.find(c.expected), std::string::npos) << line;
  }
  ThisJob().resizePercent = 100;
  // At 100 percent a ratio of 120 leaves no option at all, while the profile test above, which
  // sets no percentage, expects the same 120 to be written.
  EXPECT_EQ(Build("999", {{"BQuantRatio", "120"}}).find("-bquant_ratio"), std::string::npos);
}

TEST_F(XvidCommandLineTest, SearchAveragesReplaceTheProfileLimits) {
  // A frame count above zero is what brings the averages into use; they are then written with two
  // decimals in place of the maximums, 3.456 as 3.46.
  ThisJob().xvidIFrameCount = 3;
  ThisJob().xvidIQuantAverage = 2.1f;
  ThisJob().xvidPQuantAverage = 3.456f;
  ThisJob().xvidBQuantAverage = 5;
  // Both minimums differ from the default of 2 and would normally be written, so their absence
  // below shows that the averages suppress them.
  const std::string line = Build("997", {{"MinQuantizer", "1"}, {"MinPQuant", "3"}});
  EXPECT_NE(line.find("-imax 2.10 -quality"), std::string::npos) << line;
  EXPECT_NE(line.find("-pmax 3.46 -bmax 5.00 "), std::string::npos) << line;
  EXPECT_EQ(line.find("-imin"), std::string::npos) << line;
  EXPECT_EQ(line.find("-pmin"), std::string::npos) << line;
  // A sample without B-frames has no B average: the profile's limit stands, no "nan".
  ThisJob().xvidBQuantAverage = std::numeric_limits<float>::quiet_NaN();
  const std::string withoutB = Build("997");
  EXPECT_NE(withoutB.find("-pmax 3.46 -bmax 31 "), std::string::npos) << withoutB;
  ThisJob().xvidIFrameCount = 0;
  EXPECT_EQ(Build("999"), " -single -bitrate 1442 " + quietBody);
}

TEST_F(XvidCommandLineTest, InterlaceOfTheFieldOrderKept) {
  gui::SetText(GadgetDeinterlacer, "Leave Interlaced");
  // The profile says interlaced in every row, which alone would give "-interlaced 2". The "BFF"
  // and "NONE" rows therefore prove that the gadget decides.
  const std::pair<const char*, const char*> cases[] = {{"TFF", "-interlaced 2 "},
                                                       {"AUTO", "-interlaced 2 "},
                                                       {"HYBRID", "-interlaced 2 "},
                                                       {"BFF", "-interlaced 1 "},
                                                       {"NONE", ""}};
  for (const auto& [order, expected] : cases) {
    SCOPED_TRACE(order);
    gui::SetText(GadgetFieldOrder, order);
    // The profile's own "Interlaced" does not count then.
    EXPECT_EQ(Build("999", {{"Interlaced", "true"}}), " -single -bitrate 1442 " + quietBody + expected);
  }
}

TEST_F(XvidCommandLineTest, PixelAspectMatrixCustomAndZones) {
  gui::SetState(GadgetAnamorphic, 1);
  ThisJob().source.sourceAspect = "16:9";
  ThisJob().source.sourceHeightText = "576";
  // The "-par" text brings its own leading space, so two spaces follow the body.
  EXPECT_EQ(Build("999"), " -single -bitrate 1442 " + quietBody + " -par 16:11 ");
  // The four DVD ratios agree with a picture 704 pixels wide: 16/9 * 480 / 704 = 40/33, and 4/3 *
  // 576 / 704 = 12/11.
  const struct {
    const char* aspect;
    const char* height;
    const char* par;
  } aspects[] = {{"16:9", "480", "40:33"},
                 {"4:3", "480", "10:11"},
                 {"4:3", "576", "12:11"},
                 {"2.35:1", "720", "1:1"},
                 {"16:9", "720", ""}};
  for (const auto& a : aspects) EXPECT_EQ(DvdPixelAspect(a.aspect, a.height), a.par) << a.aspect << " " << a.height;
  // No ratio for a 720-line 16:9 picture: no "-par" that would take the next option for its value.
  ThisJob().source.sourceHeightText = "720";
  EXPECT_EQ(Build("999").find("-par"), std::string::npos);
  // A ratio entered in the gadget is used even where the aspect and height yield none.
  gui::SetText(GadgetSar, "8:9");
  EXPECT_NE(Build("999").find(" -par 8:9 "), std::string::npos);
  gui::SetText(GadgetSar, "");
  gui::SetState(GadgetAnamorphic, 0);

  gui::SetText(GadgetMatrix, "HVS.xcm");
  EXPECT_NE(Build("999").find("-qmatrix \"" + appDir + "profiles/XviD-profiles/matrix/HVS.xcm\" "), std::string::npos);
  // "AUTO" is no file name; when the line is built with it still selected, MPEG.xcm is used.
  gui::SetText(GadgetMatrix, "AUTO");
  EXPECT_NE(Build("999").find("-qmatrix \"" + appDir + "profiles/XviD-profiles/matrix/MPEG.xcm\" "), std::string::npos);
  gui::SetText(GadgetMatrix, "NONE");

  // The profile leaves "NoChromaMotion" false, so this "-nochromame" can come only from the custom
  // options.
  gui::SetText(GadgetCustomOptions, "-nochromame");
  gui::SetState(GadgetXvidCartoon, 1);
  gui::SetState(GadgetXvidGreyscale, 1);
  const std::string line = Build("999");
  // Custom options come after "-threads", then the cartoon zone, then the greyscale zone, each
  // with its own "-zones". The spacing is part of the comparison.
  const std::string tail = "-threads 0   -nochromame  -zones 0,w,1.0,C  -zones 0,w,1.0,G ";
  // Stops the test on a line shorter than the tail; the unsigned subtraction below would otherwise
  // wrap around and make substr throw.
  ASSERT_GE(line.size(), tail.size());
  EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
}

}  // namespace
}  // namespace tolvana
