// The x264 option text: the rate control of every mode code, each option row
// with the values that switch it, and the controls that take part.
#include "video/x264_command_line.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/services/job_record.h"
#include "platform/gui/gui.h"
#include "video/encoding_mode_codes.h"
#include "video/video_globals.h"
#include "video/video_neighbours.h"
#include "video/video_test_window.h"

namespace tolvana {
namespace {

using Tags = std::vector<std::pair<std::string, std::optional<std::string>>>;  // nullopt: no line

// A profile that only says what x264 would do anyway: the builder writes the
// options it always writes, and nothing else.
const std::vector<std::pair<std::string, std::string>> quietProfile = {
    {"EncodingMode", "4"},
    {"BitrateQuantizer", "22"},
    {"KeyframeInterval", "250"},
    {"NbBframes", "3"},
    {"MinQuantizer", "10"},
    {"MaxQuantizer", "51"},
    {"PSNRCalculation", "true"},
    {"noFastPSkip", "false"},
    {"NoiseReduction", "0"},
    {"MixedRefs", "false"},
    {"X264Trellis", "0"},
    {"NbRefFrames", "3"},
    {"AlphaDeblock", "0"},
    {"BetaDeblock", "0"},
    {"SubPelRefinement", "5"},
    {"MaxQuantDelta", "4"},
    {"TempQuantBlur", "0"},
    {"BframePredictionMode", "none"},
    {"VBVBufferSize", "-1"},
    {"VBVMaxBitrate", "-1"},
    {"METype", "1"},
    {"Interlaced", "false"},
    {"pre-scenecut", "false"},
    {"SSIMCalculation", "true"},
    {"Level", "false"},
    {"MERange", "16"},
    {"MinGOPSize", "25"},
    {"IPFactor", "1.4"},
    {"PBFactor", "1.3"},
    {"ChromaQPOffset", "0"},
    {"VBVInitialBuffer", "0.9"},
    {"BitrateVariance", "1.0"},
    {"QuantCompression", "0.6"},
    {"TempComplexityBlur", "20"},
    {"TempQuanBlurCC", "0.5"},
    {"SCDSensitivity", "40"},
    {"BframeBias", "0"},
    {"Deblock", "true"},
    {"Cabac", "true"},
    {"WeightedBPrediction", "false"},
    {"AdaptiveBFrames", "none"},
    {"BFramePyramid", "false"},
    {"ChromaME", "true"},
    {"deadzone-inter", "false"},
    {"deadzone-intra", "false"},
    {"P8x8mv", "false"},
    {"B8x8mv", "false"},
    {"I4x4mv", "false"},
    {"I8x8mv", "false"},
    {"P4x4mv", "false"},
    {"AdaptiveDCT", "false"},
    {"aud", "false"},
    {"aq-mode", "false"},
    {"aq-strength", "false"},
    {"psy-rd", "false"},
    {"NoDCTDecimate", "false"},
    {"fpel-cmp", "false"},
    {"Sar", "1:1"},
};

// The quiet profile's line at "--bitrate 1442 ", in its four parts.
const std::string A = " --bitrate 1442 --progress --keyint 250 --bframes 3 --qpmin 10 --qpmax 51 ";
// The cuts between the parts are the places where switchable options enter: --no-psnr to --trellis
// between A and B, --subme to --vbv-maxrate between B and C, --interlaced to --8x8dct between C
// and D, --aud to --fpel-cmp between D and E. Matrix, extras and custom options follow E. A case
// can thus state the position of an option, not just its presence. Every part ends with a space,
// so they join without a separator.
const std::string B = "--ref 3 --filter 0,0 ";
const std::string C = "--me 1 ";
const std::string D = "--threads auto --thread-input ";
const std::string E = "--sar 1:1 ";
// Has to stay below its parts: objects at namespace scope are initialised in the order of their
// definitions within one source file.
const std::string quietLine = A + B + C + D + E;

// Build() is the way through this fixture: it writes the profile, sets the mode code, runs
// BuildX264CommandLine() and hands back ThisJob().x264Options. Controls and other job fields are
// set by the test beforehand and stay in force for later Build() calls in the same test.
class X264CommandLineTest : public testing::VideoTest {
 protected:
  // default.xml is given no tags, so the profile values in the results come from x264profile.xml.
  // Bitrate 1442 and code 999 produce the plain --bitrate 1442 at the start of A.
  void SetUp() override {
    VideoTest::SetUp();
    WriteLines("profiles/X264-profiles/default.xml", ProfileLines({}));
    ThisJob().videoBitrate = "1442";
    ThisJob().encodingModeCode = "999";
  }
  // Rewrites the whole file from quietProfile, so changes do not add up from one call to the next.
  void WriteProfile(const Tags& changes) {
    WriteLines("x264profile.xml", ProfileLines(ChangedTags(quietProfile, changes)));
  }
  std::string Build(const std::string& code, const Tags& changes = {}) {
    WriteProfile(changes);
    ThisJob().encodingModeCode = code;
    BuildX264CommandLine();
    return ThisJob().x264Options;
  }
  // Brings its own space at both ends, so the rate control text before it ends without one and the
  // options after it can follow directly.
  std::string Stats() const { return " --stats \"" + dir_ + ".stats\" "; }
};

// The codes that write a rate factor take it from different places, and the values set here all
// differ, so a mix-up shows: 22 is the profile's, 19.5 the predicted one, 23.00 the stored
// quantizer, 18 the test value control and 17 cqQuantizer. Code 104 works its value out from the
// quality spin, where 75 gives 21.25.
TEST_F(X264CommandLineTest, RateControlOfEveryModeCode) {
  ThisJob().predictedCrf = "19.5";
  ThisJob().qualityQuantizer = "23.00";
  cqQuantizer = "17";
  gui::SetText(GadgetCrfTestValue, "18");
  gui::SetState(GadgetQuality, 75);
  const std::string body = quietLine.substr(A.find("--progress"));  // from "--progress " on
  const std::string fast =
      "--ref 1 --progress --keyint 250 --bframes 3 --qpmin 10 --qpmax 51 --filter 0,0 "
      "--subme 2 --me dia --partitions none " +
      D + E;
  // 103 has to run before 104, because 104 stores its own result in qualityQuantizer and the
  // preset 23.00 would be gone. Only 1000 gets the reduced first-pass line; 1002 is the same pass
  // with the full options.
  const struct {
    const char* code;
    std::string expected;
  } cases[] = {
      {"999", " --bitrate 1442 " + body},
      {"997", " --bitrate 1442 --ratetol inf " + body},
      {"100", " --qp 22" + Stats() + body},
      {"101", " --pass 1 --crf 22" + Stats() + body},
      {"102", " --pass 1 --crf 19.5" + Stats() + body},
      {"103", " --pass 1 --crf 23.00" + Stats() + body},
      {"104", " --pass 1 --crf 21.25" + Stats() + body},
      {"105", " --pass 1 --crf 18" + Stats() + body},
      {"xcrfunlimited", " --pass 1 --crf 17" + Stats() + body},
      {"1000", " --pass 1 --bitrate 1442" + Stats() + fast},
      {"1002", " --pass 1 --bitrate 1442" + Stats() + body},
      {"1001", " --pass 2 --bitrate 1442" + Stats() + body},
      // Codes of the other builders, or left from elsewhere: no rate control.
      {"9", " " + body},
      {"998", " " + body},
      {"995", " " + body},
      {"", " " + body},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(Build(c.code), c.expected);
  }
}

// An empty predictedCrf counts as no prediction: code 102 then writes the profile's 22 instead of
// an option without a value.
TEST_F(X264CommandLineTest, PredictedRateFactorFallsBackToTheProfile) {
  ThisJob().predictedCrf = "";
  EXPECT_EQ(Build("102"), " --pass 1 --crf 22" + Stats() + quietLine.substr(A.find("--progress")));
}

// Code 104 both uses and stores the quantizer: 100 gives 15.00 and 75 gives 21.25, which both fit
// 40 - quality / 4. The marker text "kept" shows that code 101 leaves the field alone.
TEST_F(X264CommandLineTest, QualitySpinSetsTheQuantizer) {
  gui::SetState(GadgetQuality, 100);
  Build("104");
  EXPECT_EQ(ThisJob().qualityQuantizer, "15.00");
  ThisJob().qualityQuantizer = "kept";
  Build("101");
  EXPECT_EQ(ThisJob().qualityQuantizer, "kept");
}

// Every one of these tags adds or changes an option in the full line. Code 1000 must ignore them
// all and give the same text as for the quiet profile, with fixed --ref 1, --subme 2, --me dia and
// --partitions none.
TEST_F(X264CommandLineTest, FastFirstPassDropsTheSlowOptions) {
  const Tags slow = {{"NbRefFrames", "5"},  {"SubPelRefinement", "7"}, {"METype", "2"},
                     {"MixedRefs", "true"}, {"X264Trellis", "2"},      {"WeightedBPrediction", "true"},
                     {"I4x4mv", "true"},    {"AdaptiveDCT", "true"}};
  const std::string fast = Build("1000", slow);
  EXPECT_EQ(fast, " --pass 1 --bitrate 1442" + Stats() +
                      "--ref 1 --progress --keyint 250 --bframes 3 --qpmin 10 --qpmax 51 --filter 0,0 --subme 2 "
                      "--me dia --partitions none " +
                      D + E);
  EXPECT_EQ(Build("1002", slow), " --pass 1 --bitrate 1442" + Stats() +
                                     "--progress --keyint 250 --bframes 3 --qpmin 10 --qpmax 51 --mixed-refs "
                                     "--trellis 2 --ref 5 --filter 0,0 --subme 7 --me 2 --weightb "
                                     "--partitions i4x4 --8x8dct " +
                                     D + E);
}

// One profile variation: tags are changes to quietProfile, not a profile of their own, and
// expected is the complete line, so an option that is unexpected or out of place fails as well.
struct RowCase {
  const char* name;
  Tags tags;
  std::string expected;
};

// Whether an option is left out depends on text, not on the number: IPFactor 1.4 is silent but
// 1.40 writes --ipratio 1.40. TempQuantBlur counts in tenths and loses the fraction, so 5 gives 0,
// 10 gives 1 and 25 gives 2, whereas TempQuanBlurCC is written as it stands and further along the
// line; both together give --qblur twice.
TEST_F(X264CommandLineTest, ProfileRows) {
  // Words and numbers mix in these tags. AdaptiveBFrames takes true as 1 and false as 0 and is
  // silent for none; BframePredictionMode is silent for none, yet 0 writes --direct none; psy-rd
  // true becomes 1.0; an extra that says true writes nothing. Missing aud and extra2 lines must
  // not pick up the value read before them.
  const RowCase cases[] = {
      {"quiet profile", {}, quietLine},
      {"PSNR off", {{"PSNRCalculation", "false"}}, A + "--no-psnr " + B + C + D + E},
      {"no fast P skip", {{"noFastPSkip", "true"}}, A + "--no-fast-pskip " + B + C + D + E},
      {"noise reduction", {{"NoiseReduction", "100"}}, A + "--nr 100 " + B + C + D + E},
      {"mixed refs", {{"MixedRefs", "true"}}, A + "--mixed-refs " + B + C + D + E},
      {"trellis 1", {{"X264Trellis", "1"}}, A + "--trellis 1 " + B + C + D + E},
      {"trellis false", {{"X264Trellis", "false"}}, quietLine},
      {"deblock -2,-1", {{"AlphaDeblock", "-2"}, {"BetaDeblock", "-1"}}, A + "--ref 3 --filter -2,-1 " + C + D + E},
      {"subme 6", {{"SubPelRefinement", "6"}}, A + B + "--subme 6 " + C + D + E},
      {"qpstep 3", {{"MaxQuantDelta", "3"}}, A + B + "--qpstep 3 " + C + D + E},
      {"quant blur in tenths", {{"TempQuantBlur", "5"}}, A + B + "--qblur 0 " + C + D + E},
      {"quant blur 25", {{"TempQuantBlur", "25"}}, A + B + "--qblur 2 " + C + D + E},
      {"direct none", {{"BframePredictionMode", "0"}}, A + B + "--direct none " + C + D + E},
      {"direct spatial", {{"BframePredictionMode", "1"}}, A + B + "--direct spatial " + C + D + E},
      {"direct temporal", {{"BframePredictionMode", "2"}}, A + B + "--direct temporal " + C + D + E},
      {"direct auto", {{"BframePredictionMode", "3"}}, A + B + "--direct auto " + C + D + E},
      {"vbv",
       {{"VBVBufferSize", "2000"}, {"VBVMaxBitrate", "2500"}},
       A + B + "--vbv-bufsize 2000 --vbv-maxrate 2500 " + C + D + E},
      {"interlaced profile", {{"Interlaced", "true"}}, A + B + C + "--interlaced " + D + E},
      {"pre-scenecut", {{"pre-scenecut", "true"}}, A + B + C + "--pre-scenecut " + D + E},
      {"SSIM off", {{"SSIMCalculation", "false"}}, A + B + C + "--no-ssim " + D + E},
      {"level", {{"Level", "4.1"}}, A + B + C + "--level 4.1 " + D + E},
      {"merange 16", {{"MERange", "16"}}, quietLine},
      {"merange 24", {{"MERange", "24"}}, A + B + C + "--merange 24 " + D + E},
      {"min keyint", {{"MinGOPSize", "24"}}, A + B + C + "--min-keyint 24 " + D + E},
      {"ipratio 1.40 differs from 1.4", {{"IPFactor", "1.40"}}, A + B + C + "--ipratio 1.40 " + D + E},
      {"pbratio", {{"PBFactor", "1.2"}}, A + B + C + "--pbratio 1.2 " + D + E},
      {"chroma offset", {{"ChromaQPOffset", "-2"}}, A + B + C + "--chroma-qp-offset -2 " + D + E},
      {"vbv init", {{"VBVInitialBuffer", "0.8"}}, A + B + C + "--vbv-init 0.8 " + D + E},
      {"ratetol", {{"BitrateVariance", "1.5"}}, A + B + C + "--ratetol 1.5 " + D + E},
      {"qcomp", {{"QuantCompression", "0.7"}}, A + B + C + "--qcomp 0.7 " + D + E},
      {"cplxblur", {{"TempComplexityBlur", "25"}}, A + B + C + "--cplxblur 25 " + D + E},
      {"second qblur 0.5", {{"TempQuanBlurCC", "0.5"}}, quietLine},
      {"second qblur 0.6", {{"TempQuanBlurCC", "0.6"}}, A + B + C + "--qblur 0.6 " + D + E},
      {"both qblurs",
       {{"TempQuantBlur", "10"}, {"TempQuanBlurCC", "0.6"}},
       A + B + "--qblur 1 " + C + "--qblur 0.6 " + D + E},
      {"scenecut", {{"SCDSensitivity", "45"}}, A + B + C + "--scenecut 45 " + D + E},
      {"b-bias", {{"BframeBias", "1"}}, A + B + C + "--b-bias 1 " + D + E},
      {"no loop filter", {{"Deblock", "false"}}, A + B + C + "--nf " + D + E},
      {"no cabac", {{"Cabac", "false"}}, A + B + C + "--no-cabac " + D + E},
      {"weightb", {{"WeightedBPrediction", "true"}}, A + B + C + "--weightb " + D + E},
      {"b-adapt true", {{"AdaptiveBFrames", "true"}}, A + B + C + "--b-adapt 1 " + D + E},
      {"b-adapt 1", {{"AdaptiveBFrames", "1"}}, A + B + C + "--b-adapt 1 " + D + E},
      {"b-adapt false", {{"AdaptiveBFrames", "false"}}, A + B + C + "--b-adapt 0 " + D + E},
      {"b-adapt 0", {{"AdaptiveBFrames", "0"}}, A + B + C + "--b-adapt 0 " + D + E},
      {"b-adapt 2", {{"AdaptiveBFrames", "2"}}, A + B + C + "--b-adapt 2 " + D + E},
      {"b-pyramid", {{"BFramePyramid", "true"}}, A + B + C + "--b-pyramid " + D + E},
      {"no chroma me", {{"ChromaME", "false"}}, A + B + C + "--no-chroma-me " + D + E},
      {"deadzones",
       {{"deadzone-inter", "21"}, {"deadzone-intra", "11"}},
       A + B + C + "--deadzone-inter 21 --deadzone-intra 11 " + D + E},
      {"partitions i4x4,i8x8", {{"I4x4mv", "true"}, {"I8x8mv", "true"}}, A + B + C + "--partitions i4x4,i8x8 " + D + E},
      {"every partition",
       {{"P8x8mv", "true"}, {"B8x8mv", "true"}, {"I4x4mv", "true"}, {"I8x8mv", "true"}, {"P4x4mv", "true"}},
       A + B + C + "--partitions p8x8,b8x8,i4x4,i8x8,p4x4 " + D + E},
      {"8x8dct", {{"AdaptiveDCT", "true"}}, A + B + C + "--8x8dct " + D + E},
      {"aud", {{"aud", "true"}}, A + B + C + D + "--aud " + E},
      {"no aud line after a true value",
       {{"AdaptiveDCT", "true"}, {"aud", std::nullopt}},
       A + B + C + "--8x8dct " + D + E},
      {"aq from the profile",
       {{"aq-mode", "2"}, {"aq-strength", "0.8"}},
       A + B + C + D + "--aq-mode 2 --aq-strength 0.8 " + E},
      {"psy-rd true", {{"psy-rd", "true"}}, A + B + C + D + "--psy-rd 1.0 " + E},
      {"psy-rd value", {{"psy-rd", "0.5:0.1"}}, A + B + C + D + "--psy-rd 0.5:0.1 " + E},
      {"no dct decimate", {{"NoDCTDecimate", "true"}}, A + B + C + D + "--no-dct-decimate " + E},
      {"fpel-cmp", {{"fpel-cmp", "1"}}, A + B + C + D + "--fpel-cmp 1 " + E},
      {"sar from the profile", {{"Sar", "40:33"}}, A + B + C + D + "--sar 40:33 "},
      {"sar false, nothing chosen", {{"Sar", "false"}}, A + B + C + D + " --sar 1:1 "},
      {"extra1 once, no extra2 line", {{"extra1", "--no-mbtree"}}, quietLine + "--no-mbtree "},
      {"four extras",
       {{"extra1", "--a 1"}, {"extra2", "true"}, {"extra3", "--c 3"}, {"extra4", "--d"}},
       quietLine + "--a 1 --c 3 --d "},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Build("999", c.tags), c.expected);
  }
}

// Either source is enough for --interlaced. In the first call the profile says false, so the
// option comes from the control alone; in the second both ask for it.
TEST_F(X264CommandLineTest, InterlacingKeptByTheDeinterlacerChoice) {
  gui::SetText(GadgetDeinterlacer, "Leave Interlaced");
  EXPECT_EQ(Build("999"), A + B + C + "--interlaced " + D + E);
  EXPECT_EQ(Build("999", {{"Interlaced", "true"}}), A + B + C + "--interlaced " + D + E) << "written once";
}

TEST_F(X264CommandLineTest, Controls) {
  struct ControlCase {
    const char* name;
    void (*set)();
    std::string expected;
  };
  // The spins hold scaled whole numbers: AQ strength 10 is written as 1.00 and psy-rd 7 as 0.700.
  // An AQ mode with strength 0 writes nothing at all. A thread count replaces the whole of D, so
  // --thread-input goes too. The matrix texts . and .. are folder entries, not files, and count as
  // no matrix.
  const ControlCase cases[] = {
      {"two threads", [] { gui::SetState(GadgetThreads, 2); }, A + B + C + "--threads 2 " + E},
      {"aq spins",
       [] {
         gui::SetState(GadgetAqMode, 1);
         gui::SetState(GadgetAqStrength, 10);
       },
       A + B + C + D + "--aq-mode 1 --aq-strength 1.00 " + E},
      {"aq strength spin 0",
       [] {
         gui::SetState(GadgetAqMode, 1);
         gui::SetState(GadgetAqStrength, 0);
       },
       quietLine},
      {"psy-rd spin 7", [] { gui::SetState(GadgetPsyRd, 7); }, A + B + C + D + "--psy-rd 0.700 " + E},
      {"matrix .", [] { gui::SetText(GadgetMatrix, "."); }, quietLine},
      {"matrix ..", [] { gui::SetText(GadgetMatrix, ".."); }, quietLine},
      {"matrix empty", [] { gui::SetText(GadgetMatrix, ""); }, quietLine},
      {"custom options", [] { gui::SetText(GadgetCustomOptions, "--tune film"); }, quietLine + "  --tune film "},
  };
  for (const ControlCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Controls keep their state between cases, so all six go back to the values that yield
    // quietLine before the case sets its own.
    gui::SetState(GadgetThreads, 0);
    gui::SetState(GadgetAqMode, 0);
    gui::SetState(GadgetAqStrength, 0);
    gui::SetState(GadgetPsyRd, 0);
    gui::SetText(GadgetMatrix, "NONE");
    gui::SetText(GadgetCustomOptions, "");
    c.set();
    EXPECT_EQ(Build("999"), c.expected);
  }
}

// The option gets the full path below the program folder. The test creates no such file, so the
// builder is expected to write the name without looking for it.
TEST_F(X264CommandLineTest, MatrixFile) {
  gui::SetText(GadgetMatrix, "flat16.cfg");
  EXPECT_EQ(Build("999"), quietLine + "--cqmfile \"" + dir_ + "profiles/X264-profiles/matrix/flat16.cfg\" ");
}

// Sar at false hands the choice to the controls: first the ratio in the combo, then, with that
// emptied, the anamorphic calculation. The calculated pair is not reduced; its ratio is the
// display aspect divided by width over height. On this route the option brings an extra space in
// front.
TEST_F(X264CommandLineTest, SampleAspectWhenTheProfileLeavesItOpen) {
  const Tags open = {{"Sar", "false"}};
  gui::SetText(GadgetSar, "4:3");
  EXPECT_EQ(Build("999", open), A + B + C + D + " --sar 4:3 ");

  gui::SetText(GadgetSar, "");
  gui::SetState(GadgetAnamorphic, 1);
  // A 16:9 PAL source of 720x576, uncropped, resized to 720x576, factor 1.0.
  ThisJob().source.sourceAspect = "16:9";
  ThisJob().source.sourceHeightText = "576";
  ThisJob().croppedWidthText = "720";
  ThisJob().croppedHeightText = "576";
  ThisJob().outputWidth = 720;
  ThisJob().outputHeight = 576;
  ThisJob().ituResizeFactor = 1.0f;
  // (16 / 9) / (720 / 576) = 1.4222, and 15925249 / 11197440 agrees to four places.
  EXPECT_EQ(Build("999", open), A + B + C + D + " --sar 15925249:11197440 ");

  ThisJob().source.sourceAspect = "4:3";
  ThisJob().source.sourceHeightText = "480";
  ThisJob().croppedHeightText = "480";
  ThisJob().outputHeight = 480;
  // (4 / 3) / (720 / 480) = 0.8889, which is 2764800 / 3110400 or 8:9. Both widths stay at 720
  // from the case above.
  EXPECT_EQ(Build("999", open), A + B + C + D + " --sar 2764800:3110400 ");

  ThisJob().source.sourceAspect = "1:1";
  EXPECT_EQ(Build("999", open), A + B + C + D + " --sar 345600:345600 ");
}

// The expected start is spelled out instead of using A, since --qpmax becomes 10 rather than 51.
// Not every tag behaves like this: a missing aud line in the rows above adds nothing.
TEST_F(X264CommandLineTest, AbsentTagRepeatsTheValueReadBefore) {
  // No MaxQuantizer line: the value of MinQuantizer, read just before, stands.
  EXPECT_EQ(Build("999", {{"MaxQuantizer", std::nullopt}}),
            " --bitrate 1442 --progress --keyint 250 --bframes 3 --qpmin 10 --qpmax 10 " + B + C + D + E);
}

// Comparing addresses shows more than a successful lookup: if a code stood in the table twice, a
// search could return only one of the two entries and the other would fail. ASSERT_GT keeps an
// empty table from passing with no check made.
TEST_F(X264CommandLineTest, ModeCodeTableHoldsEachCodeOnce) {
  int count = 0;
  const EncodingModeCode* codes = EncodingModeCodes(count);
  ASSERT_GT(count, 0);
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(codes[i].code);
    EXPECT_EQ(FindEncodingModeCode(codes[i].code), &codes[i]);
  }
  EXPECT_EQ(FindEncodingModeCode("9"), nullptr);
  EXPECT_EQ(FindEncodingModeCode("XCRFUNLIMITED"), nullptr) << "codes are compared exactly";
}

}  // namespace
}  // namespace tolvana
