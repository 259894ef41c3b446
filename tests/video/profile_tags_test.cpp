// The profile tag readers: the line rule, first and last match, an absent
// tag, the default profile that enables a reader; and the shipped profiles.
#include "video/profile_tags.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/state/globals.h"
#include "platform/files/files.h"
#include "video/video_globals.h"
#include "video/video_test_window.h"

namespace tolvana {
namespace {

// One row per codec, so that the same checks can run over the five readers. The codec name only
// labels a failure, the folder is relative to the program folder and ends with "/", and the
// working copy is the file directly in the program folder from which the tag values are read.
struct Reader {
  const char* codec;
  void (*read)(const std::string&);
  const char* folder;
  const char* workingCopy;
  // For a tag that stands on several lines: true when the value of the last line is kept, false
  // when the first one is.
  bool lastWins;
};

// The order is part of the contract: the test of the shipped profiles pairs these rows with the
// tag lists by index, 0 for X264 up to 4 for WMV. A row put in between would check a folder
// against another codec's tags.
const Reader readers[] = {
    {"X264", ReadX264ProfileTag, "profiles/X264-profiles/", "x264profile.xml", false},
    {"XviD", ReadXvidProfileTag, "profiles/XviD-profiles/", "xvidprofile.xml", true},
    {"DivX", ReadDivxProfileTag, "profiles/DivX-profiles/", "divxprofile.xml", true},
    {"DivXH264", ReadDivx264ProfileTag, "profiles/DivXH264-profiles/", "DivXH264profile.xml", false},
    {"WMV", ReadWmvProfileTag, "profiles/WMV-profiles/", "wmvprofile.xml", false},
};

using ProfileTagsTest = testing::VideoTest;

TEST_F(ProfileTagsTest, LineValues) {
  // The expected values show that the tag only decides whether a line matches. The value is the
  // text after the first ">" of the line up to the next "<", wherever the tag stands. In
  // <A>x<KeyframeInterval>250 that is the x and not 250, and with nothing between <A> and the tag
  // it is empty. Profiles therefore need one element per line.
  const struct {
    const char* line;
    const char* tag;
    bool found;
    const char* value;
  } cases[] = {
      {"    <MERange>16</MERange>", "MERange", true, "16"},
      {"<Level>false</Level>", "Level", true, "false"},
      {"<extra1>--no-mbtree --rc-lookahead 30</extra1>", "extra1", true, "--no-mbtree --rc-lookahead 30"},
      {"<IPFactor>1.4", "IPFactor", true, "1.4"},  // no closing element: to the end of the line
      {"<A><KeyframeInterval>250</KeyframeInterval>", "KeyframeInterval", true, ""},
      {"<A>x<KeyframeInterval>250</KeyframeInterval>", "KeyframeInterval", true, "x"},
      {"<NbBframes>3</NbBframes>", "bframes", false, ""},    // the brackets are part of the search
      {"<nbbframes>3</nbbframes>", "NbBframes", false, ""},  // tags are case-sensitive
      {"<!-- comment -->", "MERange", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // A value that no case expects, so a match that fails to write its result cannot pass. After a
    // line without a match the content is not checked.
    std::string value = "before";
    EXPECT_EQ(ProfileLineValue(c.line, c.tag, value), c.found);
    if (c.found) {
      EXPECT_EQ(value, c.value);
    }
  }
}

// NbBframes stands on two lines with the values 2 and 3, which tells the two kinds of reader
// apart: XviD and DivX have to give 3, the others 2. MERange stands there once, so the rule makes
// no difference to it.
TEST_F(ProfileTagsTest, FirstOrLastMatchAndAbsentTags) {
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.codec);
    // The default profile only has to exist for the reader to work; the values expected below come
    // from the working copy.
    WriteLines(std::string(r.folder) + "default.xml", ProfileLines({}));
    WriteLines(r.workingCopy, ProfileLines({{"NbBframes", "2"}, {"MERange", "16"}, {"NbBframes", "3"}}));
    r.read("NbBframes");
    EXPECT_EQ(ThisJob().profileTagValue, r.lastWins ? "3" : "2");
    r.read("MERange");
    EXPECT_EQ(ThisJob().profileTagValue, "16");
    // Level is not in the working copy, so the 16 of MERange stays in the job record. A caller
    // cannot tell an absent tag from a present one by the result alone; it has to clear or
    // remember the value before the call.
    r.read("Level");
    EXPECT_EQ(ThisJob().profileTagValue, "16") << "an absent tag leaves the value read before";
  }
}

// The working copy holds the tag with the value 24, and still the reader has to leave the job
// record alone, because no default.xml lies in the codec's folder. The value set before each call
// tells "not read" apart from "read as empty".
TEST_F(ProfileTagsTest, WithoutTheDefaultProfileNothingIsRead) {
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.codec);
    WriteLines(r.workingCopy, ProfileLines({{"MERange", "24"}}));
    ThisJob().profileTagValue = "kept";
    r.read("MERange");
    EXPECT_EQ(ThisJob().profileTagValue, "kept");
  }
}

TEST_F(ProfileTagsTest, TheLibraryFolderIsFoundWhateverItsCase) {
  // The XviD reader tests "xvid-profiles"; the folder is spelled "XviD-profiles".
  WriteLines("profiles/XviD-profiles/default.xml", ProfileLines({}));
  // Since a reader does nothing without its default profile, the value "true" can only arrive if
  // the folder was found under its other spelling.
  WriteLines("xvidprofile.xml", ProfileLines({{"Turbo", "true"}}));
  ReadXvidProfileTag("Turbo");
  EXPECT_EQ(ThisJob().profileTagValue, "true");
}

// Reading has a side effect on the disk: with the default profile present and no working copy, the
// call leaves a file of 0 bytes behind. No tag is found in it, so the value from before the call
// stays.
TEST_F(ProfileTagsTest, AMissingWorkingCopyIsCreatedEmpty) {
  WriteLines("profiles/X264-profiles/default.xml", ProfileLines({}));
  ThisJob().profileTagValue = "kept";
  ReadX264ProfileTag("MERange");
  EXPECT_EQ(ThisJob().profileTagValue, "kept");
  EXPECT_EQ(FileSize(dir_ + "x264profile.xml"), 0);
}

TEST_F(ProfileTagsTest, LinesEndedByLfOrCrAlone) {
  WriteLines("profiles/X264-profiles/default.xml", ProfileLines({}));
  // Were an ending not recognised, the whole text would count as a single line. By the rule of the
  // first ">" the value would then be the line end after <P>, and neither 4.1 nor 24.
  for (const char* end : {"\n", "\r"}) {
    // Written byte by byte through the C file functions, so that exactly the ending under test
    // gets into the file.
    std::FILE* file = CreateFileAnew(dir_ + "x264profile.xml");
    const std::string text = std::string("<P>") + end + "<MERange>24</MERange>" + end + "<Level>4.1</Level>" + end;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    // The later line is asked for first and the earlier one second, so each call has to search
    // from the top of the file again. Because the two values differ, one left over from the call
    // before cannot pass for the new one.
    ReadX264ProfileTag("Level");
    EXPECT_EQ(ThisJob().profileTagValue, "4.1");
    ReadX264ProfileTag("MERange");
    EXPECT_EQ(ThisJob().profileTagValue, "24");
  }
}

// Every tag the builders, runners and the profile view read, per codec.
const std::vector<std::string> x264Tags = {"EncodingMode",
                                           "Width",
                                           "BitrateQuantizer",
                                           "KeyframeInterval",
                                           "NbBframes",
                                           "MinQuantizer",
                                           "MaxQuantizer",
                                           "PSNRCalculation",
                                           "noFastPSkip",
                                           "NoiseReduction",
                                           "MixedRefs",
                                           "X264Trellis",
                                           "NbRefFrames",
                                           "AlphaDeblock",
                                           "BetaDeblock",
                                           "SubPelRefinement",
                                           "MaxQuantDelta",
                                           "TempQuantBlur",
                                           "BframePredictionMode",
                                           "VBVBufferSize",
                                           "VBVMaxBitrate",
                                           "METype",
                                           "Interlaced",
                                           "pre-scenecut",
                                           "SSIMCalculation",
                                           "Level",
                                           "MERange",
                                           "MinGOPSize",
                                           "IPFactor",
                                           "PBFactor",
                                           "ChromaQPOffset",
                                           "VBVInitialBuffer",
                                           "BitrateVariance",
                                           "QuantCompression",
                                           "TempComplexityBlur",
                                           "TempQuanBlurCC",
                                           "SCDSensitivity",
                                           "BframeBias",
                                           "Deblock",
                                           "Cabac",
                                           "WeightedBPrediction",
                                           "AdaptiveBFrames",
                                           "BFramePyramid",
                                           "ChromaME",
                                           "deadzone-inter",
                                           "deadzone-intra",
                                           "P8x8mv",
                                           "B8x8mv",
                                           "I4x4mv",
                                           "I8x8mv",
                                           "P4x4mv",
                                           "AdaptiveDCT",
                                           "aud",
                                           "aq-mode",
                                           "aq-strength",
                                           "psy-rd",
                                           "NoDCTDecimate",
                                           "fpel-cmp",
                                           "Sar",
                                           "extra1",
                                           "extra2",
                                           "extra3",
                                           "extra4"};
// Tags shared with other codecs are listed again, since each list is checked against its own
// folder only. The spelling has to be exact: the buffer limit is VbvMaxRate here but VBVMaxBitrate
// for x264, and a tag in the wrong case is not found.
const std::vector<std::string> xvidTags = {"EncodingMode",
                                           "Width",
                                           "CustomQuantizerMatrix",
                                           "muxing",
                                           "BitrateQuantizer",
                                           "altpass2",
                                           "full1pass",
                                           "Turbo",
                                           "KeyframeInterval",
                                           "NbBframes",
                                           "MaxQuantizer",
                                           "MinQuantizer",
                                           "QPel",
                                           "Trellis",
                                           "MotionSearchPrecision",
                                           "VHQMode",
                                           "QuantType",
                                           "MaxPQuant",
                                           "MaxBQuant",
                                           "MinPQuant",
                                           "MinBQuant",
                                           "BQuantRatio",
                                           "BQuantOffset",
                                           "KeyFrameBoost",
                                           "KeyframeThreshold",
                                           "KeyframeReduction",
                                           "OverflowControlStrength",
                                           "MaxOverflowImprovement",
                                           "MaxOverflowDegradation",
                                           "HighBitrateDegradation",
                                           "LowBitrateImprovement",
                                           "ReactionDelayFactor",
                                           "AveragingPeriod",
                                           "FrameDropRatio",
                                           "VbvPeakRate",
                                           "VbvMaxRate",
                                           "VbvBuffer",
                                           "PackedBitstream",
                                           "GMC",
                                           "NoChromaMotion",
                                           "NoClosedGOP",
                                           "VHQForBframes",
                                           "Interlaced",
                                           "LumiMasking"};
// VbvPeakRate and VbvMaxRate are spelled as for XviD, while VbvMedium is asked for here alone.
const std::vector<std::string> divxTags = {"EncodingMode",
                                           "CustomQuantizerMatrix",
                                           "Turbo",
                                           "VbvPeakRate",
                                           "VbvMaxRate",
                                           "VbvMedium",
                                           "NoiseReduction",
                                           "EncodingPreset",
                                           "ParOut",
                                           "QPel",
                                           "GMC",
                                           "NbBframes",
                                           "Quantization",
                                           "CertProfile",
                                           "KeyframeInterval",
                                           "Interlaced",
                                           "FullSearchSSE4",
                                           "EnhanceTexture",
                                           "EnhancedMultiThreading"};
// The tag is "turbo" in small letters here and "Turbo" for XviD and DivX; the search is
// case-sensitive, so the two are not interchangeable.
const std::vector<std::string> divx264Tags = {"EncodingMode", "aqo",       "turbo",    "gop",
                                              "ref",          "NbBframes", "bpyramid", "bref"};
const std::vector<std::string> wmvTags = {"v_mode", "v_bitrate"};

// Guards against a stale value: a reader keeps the previous tag's value when a tag is absent, so a
// profile lacking one would silently pass on the wrong setting. The shipped files are checked line
// by line with ProfileLineValue, without the readers and without a working copy.
TEST_F(ProfileTagsTest, ShippedProfilesHoldEveryTagTheirReaderIsAskedFor) {
  const char* dist = std::getenv("TOLVANA_DIST");
  ASSERT_NE(dist, nullptr);
  // From here on the program folder is the shipped one and no longer the test's own, so this test
  // must only read and never write there.
  appDir = std::string(dist) + "/";
  // Pairs each reader with its tag list by index. The pairs hold pointers, so neither the rows nor
  // the long lists are copied.
  const std::pair<const Reader*, const std::vector<std::string>*> sets[] = {{&readers[0], &x264Tags},
                                                                            {&readers[1], &xvidTags},
                                                                            {&readers[2], &divxTags},
                                                                            {&readers[3], &divx264Tags},
                                                                            {&readers[4], &wmvTags}};
  for (const auto& [reader, tags] : sets) {
    const std::string folder = appDir + reader->folder;
    // Without this file the codec's reader would read nothing at all, whatever the other profiles
    // hold.
    ASSERT_TRUE(FileExists(folder + "default.xml")) << folder;
    const std::vector<DirectoryEntry> profiles = ListDirectory(folder, "*.xml");
    // At least the default and one more profile. An empty listing would otherwise let the loop
    // below pass without having checked anything.
    ASSERT_GE(profiles.size(), 2u) << folder;
    for (const DirectoryEntry& profile : profiles) {
      // The WMA audio templates share the WMV folder; the audio stage copies
      // them as UTF-16 text and no video tag reader is asked about them.
      if (reader->read == ReadWmvProfileTag && (profile.name == "Audio_Q_2ch.xml" || profile.name == "Audio_Q_6ch.xml"))
        continue;
      SCOPED_TRACE(folder + profile.name);
      const std::vector<std::string> lines = ReadTextLines(folder + profile.name);
      for (const std::string& tag : *tags) {
        int found = 0;
        std::string value;
        // Counts the matching lines over the whole profile; the value itself does not matter here.
        for (const std::string& line : lines) found += ProfileLineValue(line, tag, value) ? 1 : 0;
        // Exactly one: with none the reader would keep an older value, and with two the outcome
        // would depend on whether that codec's reader takes the first or the last match. The check
        // is not fatal, so one run names each missing or doubled tag of a profile.
        EXPECT_EQ(found, 1) << tag;
      }
    }
  }
}

// The whole path with real files: a shipped profile is copied over the working copy and then read
// by tag. The expected values are those of the two named profiles, so a change to either of them
// has to be followed here.
TEST_F(ProfileTagsTest, ReadingAShippedProfileThroughItsWorkingCopy) {
  const char* dist = std::getenv("TOLVANA_DIST");
  ASSERT_NE(dist, nullptr);
  // A program folder of our own holding a copy of the shipped library.
  std::filesystem::copy(std::string(dist) + "/profiles", dir_ + "profiles", std::filesystem::copy_options::recursive);
  // The reader is never told which profile was chosen; it sees only this copy. The default.xml
  // that enables it came along with the folder copied above.
  ASSERT_TRUE(CopyFile(dir_ + "profiles/X264-profiles/Constant_Quality.xml", dir_ + "x264profile.xml"));
  ReadX264ProfileTag("EncodingMode");
  EXPECT_EQ(ThisJob().profileTagValue, "9");
  ReadX264ProfileTag("BitrateQuantizer");
  EXPECT_EQ(ThisJob().profileTagValue, "20");
  // The XviD reader has a working copy of its own, so the x264 copy stays in place with its
  // encoding mode of 9, which the last step relies on.
  ASSERT_TRUE(CopyFile(dir_ + "profiles/XviD-profiles/2_Pass_Balanced.xml", dir_ + "xvidprofile.xml"));
  ReadXvidProfileTag("EncodingMode");
  EXPECT_EQ(ThisJob().profileTagValue, "4");
  // The x264 working copy still says 9 while the job record holds the 4 just read for XviD. If the
  // reader still worked without its default profile, the result would change to 9; the 4 that
  // stays shows that it did not read.
  ASSERT_TRUE(DeleteFile(dir_ + "profiles/X264-profiles/default.xml"));
  ReadX264ProfileTag("EncodingMode");
  EXPECT_EQ(ThisJob().profileTagValue, "4") << "without default.xml the x264 reader reads nothing";
}

}  // namespace
}  // namespace tolvana
