/*
 * Checks which profile and matrix names the main window offers for a codec, with the "all
 * profiles" box clear and ticked. Choose sets the encoder and calls LoadProfileList, which for a
 * known codec fills both combos, selects the default profile if its file is there, and reports in
 * the status bar. Files a test adds or removes must be in place before Choose. ProfileListed, the
 * filter on names, and IsConstantQualityProfile are also tested alone, without a window or files.
 */
#include <string>
#include <vector>

#include "profiles_fixture.h"

namespace tolvana::testing {
namespace {

using Names = std::vector<std::string>;

struct ListCase {
  const char* codec;
  bool allProfiles;
  Names profiles;
  const char* chosen;
  Names matrix;
};

// The names stand in the order shown, which ignores case: HighRate.xcm comes before HVS.xcm, where
// plain byte order would put the capital V first. Ticking the box adds default.xml and
// Portable_320.xml for X264, but nothing for WMV, and DivXH264 lists default.xml even without it.
const ListCase kListCases[] = {
    {"X264",
     false,
     {"1_Pass_Bitrate.xml", "1_Pass_Quantizer.xml", "2_Pass_Balanced.xml", "2_Pass_Fast.xml", "2_Pass_HQ.xml",
      "Constant_Quality.xml", "Constant_Quality_CQ_Optimized.xml"},
     "2_Pass_Balanced.xml",
     {"NONE", "flat16.cfg"}},
    {"X264",
     true,
     {"1_Pass_Bitrate.xml", "1_Pass_Quantizer.xml", "2_Pass_Balanced.xml", "2_Pass_Fast.xml", "2_Pass_HQ.xml",
      "Constant_Quality.xml", "Constant_Quality_CQ_Optimized.xml", "default.xml", "Portable_320.xml"},
     "2_Pass_Balanced.xml",
     {"NONE", "flat16.cfg"}},
    {"XviD",
     false,
     {"1_Pass_Bitrate.xml", "2_Pass_Balanced.xml", "Constant_Quality.xml"},
     "2_Pass_Balanced.xml",
     {"NONE", "AUTO", "ExtraHighRate.xcm", "HighRate.xcm", "HVS.xcm", "MPEG.xcm", "Studio.xcm", "UltraHighRate.xcm"}},
    {"XviD",
     true,
     {"1_Pass_Bitrate.xml", "2_Pass_Balanced.xml", "Constant_Quality.xml", "default.xml"},
     "2_Pass_Balanced.xml",
     {"NONE", "AUTO", "ExtraHighRate.xcm", "HighRate.xcm", "HVS.xcm", "MPEG.xcm", "Studio.xcm", "UltraHighRate.xcm"}},
    {"DivX",
     false,
     {"1_Pass_Bitrate.xml", "2_Pass_Balanced.xml", "Constant_Quality.xml"},
     "2_Pass_Balanced.xml",
     {"NONE", "AUTO"}},
    {"DivXH264", false, {"1_Pass_Balanced.xml", "2_Pass_Balanced.xml", "default.xml"}, "2_Pass_Balanced.xml", {"NONE"}},
    {"WMV", false, {"1_Pass_WMV9.xml", "2_Pass_WMV9.xml"}, "1_Pass_WMV9.xml", {"NONE"}},
    {"WMV", true, {"1_Pass_WMV9.xml", "2_Pass_WMV9.xml"}, "1_Pass_WMV9.xml", {"NONE"}},
};

TEST_F(ProfilesTest, ListsTheCodecsProfilesAndMatrices) {
  for (const ListCase& c : kListCases) {
    SCOPED_TRACE(std::string(c.codec) + (c.allProfiles ? " all" : ""));
    gui::SetState(GadgetAllProfiles, c.allProfiles ? 1 : 0);
    // Emptied so that the message checked below comes from this round.
    gui::SetText(StatusBarMain, "");
    Choose(c.codec);
    EXPECT_EQ(Items(GadgetProfile), c.profiles);
    EXPECT_EQ(gui::GetText(GadgetProfile), c.chosen);
    EXPECT_EQ(Items(GadgetMatrix), c.matrix);
    EXPECT_EQ(gui::GetState(GadgetMatrix), 0);
    EXPECT_EQ(gui::GetText(GadgetMatrix), "NONE");
    EXPECT_EQ(gui::GetText(StatusBarMain), "Loading Profiles...");
  }
}

TEST_F(ProfilesTest, MatrixFolderEntriesFollowTheFixedItems) {
  std::filesystem::create_directories(Path("profiles/XviD-profiles/matrix"));
  WriteWholeFile(Path("profiles/XviD-profiles/matrix/b.cqm"), "");
  WriteWholeFile(Path("profiles/XviD-profiles/matrix/a.txt"), "");
  // X264 does not take a .txt file from its matrix folder, while XviD lists both of the files
  // added above, sorted in among the shipped ones.
  WriteWholeFile(Path("profiles/X264-profiles/matrix/other.txt"), "");
  Choose("XviD");
  EXPECT_EQ(Items(GadgetMatrix), (Names{"NONE", "AUTO", "a.txt", "b.cqm", "ExtraHighRate.xcm", "HighRate.xcm", "HVS.xcm",
                                         "MPEG.xcm", "Studio.xcm", "UltraHighRate.xcm"}));
  Choose("X264");
  EXPECT_EQ(Items(GadgetMatrix), (Names{"NONE", "flat16.cfg"}));
}

TEST_F(ProfilesTest, AllProfilesUncheckedHidesDeviceProfilesAgain) {
  gui::SetState(GadgetAllProfiles, 1);
  Choose("X264");
  EXPECT_EQ(gui::CountItems(GadgetProfile), 9);
  gui::SetState(GadgetAllProfiles, 0);
  Choose("X264");
  // The two names gone from the nine are default.xml and Portable_320.xml.
  EXPECT_EQ(gui::CountItems(GadgetProfile), 7);
  for (const std::string& name : Items(GadgetProfile)) EXPECT_NE(name, "Portable_320.xml");
}

TEST_F(ProfilesTest, WithoutTheDefaultProfileNothingIsChosen) {
  std::filesystem::remove(Shipped("XviD", "2_Pass_Balanced.xml"));
  Choose("XviD");
  EXPECT_EQ(Items(GadgetProfile), (Names{"1_Pass_Bitrate.xml", "Constant_Quality.xml"}));
  // -1 means no row is selected; the first profile is not taken as a substitute.
  EXPECT_EQ(gui::GetState(GadgetProfile), -1);
  EXPECT_EQ(gui::GetText(GadgetProfile), "");
}

TEST_F(ProfilesTest, AMissingFolderGivesAnEmptyList) {
  std::filesystem::remove_all(Path("profiles/DivX-profiles"));
  Choose("DivX");
  EXPECT_EQ(gui::CountItems(GadgetProfile), 0);
  // These two items are fixed and do not depend on the folder.
  EXPECT_EQ(Items(GadgetMatrix), (Names{"NONE", "AUTO"}));
}

TEST_F(ProfilesTest, AnotherCodecOnlyEmptiesTheList) {
  Choose("X264");
  gui::SetText(StatusBarMain, "");
  // Called directly, so the encoder control and the matrix list stay as X264 left them.
  LoadProfileList("HCenc");
  EXPECT_EQ(gui::CountItems(GadgetProfile), 0);
  EXPECT_EQ(Items(GadgetMatrix), (Names{"NONE", "flat16.cfg"}));
  EXPECT_EQ(gui::GetText(StatusBarMain), "Loading Profiles...");
}

TEST_F(ProfilesTest, ListingLeavesTheWorkingCopyAlone) {
  WriteWholeFile(Path("x264profile.xml"), "kept");
  Choose("X264");
  EXPECT_EQ(ReadWholeFile(Path("x264profile.xml")), "kept");
}

struct FilterCase {
  const char* codec;
  const char* name;
  bool all;
  bool listed;
};

// The match is case-sensitive, so constant.xml fails where Constant_x.xml passes for XviD, and for
// DivX the word may stand later in the name. The last flag of a row is the expected answer; WMV
// refuses Device.xml even with all profiles asked for.
const FilterCase kFilterCases[] = {
    {"XviD", "My_Pass.xml", false, true},
    {"XviD", "Constant_x.xml", false, true},
    {"XviD", "constant.xml", false, false},
    {"XviD", "Device.xml", true, true},
    {"DivX", "HQ_Constant.xml", false, true},
    {"DivXH264", "Device.xml", false, true},
    {"WMV", "Constant_Q.xml", false, false},
    {"WMV", "Device.xml", true, false},
    {"WMV", "3_Pass.xml", true, true},
    {"X264", "Constant_Quality.xml", false, true},
    {"X264", "Constant_Other.xml", false, false},
    {"X264", "Constant_Other.xml", true, true},
    {"X264", "HQ-Slow_CQ_.xml", false, false},
};

TEST(ProfileFilter, KeepsTheNamesOfTheCodecsTable) {
  for (const FilterCase& c : kFilterCases) {
    SCOPED_TRACE(std::string(c.codec) + " " + c.name);
    EXPECT_EQ(ProfileListed(c.codec, c.name, c.all), c.listed);
  }
}

TEST(ProfileFilter, ConstantQualityProfiles) {
  EXPECT_TRUE(IsConstantQualityProfile("Constant_Quality.xml"));
  EXPECT_TRUE(IsConstantQualityProfile("Constant_Quality_CQ_Optimized.xml"));
  // The _CQ_ part is enough here, though X264 does not list this name while the box is clear.
  EXPECT_TRUE(IsConstantQualityProfile("HQ-Slow_CQ_.xml"));
  EXPECT_FALSE(IsConstantQualityProfile("constant_quality.xml"));
  EXPECT_FALSE(IsConstantQualityProfile("2_Pass_Balanced.xml"));
}

}  // namespace
}  // namespace tolvana::testing
