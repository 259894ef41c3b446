/*
 * Checks what the main window, the job and the working copy of a profile hold after a profile is
 * applied, refreshed, previewed or edited. Choose sets the encoder and fills the profile list; the
 * tests then call an action and read the controls back. ApplySelectedProfile copies the chosen
 * profile to the codec's working copy and brings the editor, logo, mode code and command line into
 * step, while RefreshProfileView shows it without copying. The preview takes its mode code from
 * the working copy, so an edit of an X264 profile counts only after SaveProfileEdits has written
 * it there.
 */
#include <string>
#include <vector>

#include "app/main_event_loop.h"
#include "platform/files/files.h"
#include "profiles_fixture.h"

namespace tolvana::testing {
namespace {

using Names = std::vector<std::string>;

// The last line gets its line end too: "a" and "b" give a, CR LF, b, CR LF, and an empty list
// gives an empty text.
std::string Crlf(const Names& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// X264 is applied first so that the name, file, editor text and logo found below have to come from
// UpdateForEncoder.
TEST_F(ProfilesTest, SwitchingToXvidCopiesItsDefaultProfile) {
  Choose("X264");
  ApplySelectedProfile();
  gui::SetText(GadgetEncoder, "XviD");
  UpdateForEncoder();
  EXPECT_EQ(gui::GetText(GadgetProfile), "2_Pass_Balanced.xml");
  EXPECT_EQ(ReadWholeFile(Path("xvidprofile.xml")), ReadWholeFile(Shipped("XviD", "2_Pass_Balanced.xml")));
  EXPECT_EQ(Items(GadgetProfileEditor), ReadTextLines(Shipped("XviD", "2_Pass_Balanced.xml")));
  EXPECT_EQ(gui::GetControlPicture(GadgetCodecLogo), PictureXvid);
}

struct ApplyCase {
  const char* codec;
  const char* profile;
  const char* workingCopy;
  int logo;
};

const ApplyCase kApplyCases[] = {
    {"X264", "2_Pass_HQ.xml", "x264profile.xml", PictureX264},
    {"XviD", "1_Pass_Bitrate.xml", "xvidprofile.xml", PictureXvid},
    {"DivX", "1_Pass_Bitrate.xml", "divxprofile.xml", PictureDivx},
    {"DivXH264", "1_Pass_Balanced.xml", "DivXH264profile.xml", PictureDivxH264},
    {"WMV", "2_Pass_WMV9.xml", "wmvprofile.xml", PictureWmv},
};

TEST_F(ProfilesTest, ApplyCopiesTheChosenProfileAndShowsIt) {
  for (const ApplyCase& c : kApplyCases) {
    SCOPED_TRACE(c.codec);
    Choose(c.codec, c.profile);
    gui::SetControlPicture(GadgetCodecLogo, -1);
    ApplySelectedProfile();
    EXPECT_EQ(ReadWholeFile(Path(c.workingCopy)), ReadWholeFile(Shipped(c.codec, c.profile)));
    EXPECT_EQ(Items(GadgetProfileEditor), ReadTextLines(Shipped(c.codec, c.profile)));
    EXPECT_EQ(gui::GetControlPicture(GadgetCodecLogo), c.logo);
  }
}

TEST_F(ProfilesTest, WmvProfilesInUtf16AreShownAsText) {
  std::string wide = "\xFF\xFE";
  // Gives each ASCII character a zero high byte, so '<' becomes 3C 00, the little-endian order
  // that the FF FE mark announces. The one-character string is needed because adding two chars
  // would give an int.
  for (char c : std::string("<v_mode>2</v_mode>\r\nx\r\n")) wide += std::string(1, c) + '\0';
  WriteWholeFile(Shipped("WMV", "3_Pass_Wide.xml"), wide);
  Choose("WMV", "3_Pass_Wide.xml");
  ApplySelectedProfile();
  EXPECT_EQ(Items(GadgetProfileEditor), (Names{"<v_mode>2</v_mode>", "x"}));
  // rfind from position 0 matches only at the start, so no byte order mark may be left before the
  // first tag.
  EXPECT_EQ(ReadProfileLines(Shipped("WMV", "Audio_Q_2ch.xml")).front().rfind("<profile version=", 0), 0u);
}

TEST_F(ProfilesTest, AMissingProfileLeavesTheWorkingCopyAndCreatesNothing) {
  WriteWholeFile(Path("x264profile.xml"), "kept");
  Choose("X264");
  // The name is in the list but has no file behind it, as when a profile is deleted after the list
  // was filled.
  gui::AddItem(GadgetProfile, -1, "Gone_Pass.xml");
  gui::SetText(GadgetProfile, "Gone_Pass.xml");
  gui::AddItem(GadgetProfileEditor, -1, "old");
  ApplySelectedProfile();
  EXPECT_EQ(gui::CountItems(GadgetProfileEditor), 0);
  EXPECT_EQ(ReadWholeFile(Path("x264profile.xml")), "kept");
  EXPECT_FALSE(FileExists(Shipped("X264", "Gone_Pass.xml")));
}

struct MatrixCase {
  const char* value;
  const char* shown;
};

// The first six characters go: "123456AUTO" becomes "AUTO", and "abcdef" leaves nothing. A shorter
// value such as "abc" gives an empty text, but "NONE" is kept whole despite its four characters.
const MatrixCase kMatrixCases[] = {
    {"abcdefname.cqm", "name.cqm"}, {"NONE", "NONE"}, {"abcdef", ""}, {"abc", ""}, {"123456AUTO", "AUTO"},
};

TEST(MatrixText, DropsTheSixCharacterPrefix) {
  for (const MatrixCase& c : kMatrixCases) EXPECT_EQ(MatrixTextOf(c.value), c.shown) << c.value;
}

TEST_F(ProfilesTest, TheProfilesMatrixGoesIntoTheMatrixCombo) {
  WriteWholeFile(
      Shipped("XviD", "M_Pass.xml"),
      Crlf({"<EncodingMode>4</EncodingMode>", "<CustomQuantizerMatrix>abcdefname.cqm</CustomQuantizerMatrix>"}));
  Choose("XviD", "M_Pass.xml");
  ApplySelectedProfile();
  EXPECT_EQ(gui::GetText(GadgetMatrix), "name.cqm");
  gui::SetText(GadgetProfile, "2_Pass_Balanced.xml");
  ApplySelectedProfile();
  EXPECT_EQ(gui::GetText(GadgetMatrix), "NONE");
}

TEST_F(ProfilesTest, TheProfilesWidthSetsTheOutputWidthUnlessCroppingByHand) {
  WriteWholeFile(Shipped("X264", "W_Pass.xml"), Crlf({"<EncodingMode>4</EncodingMode>", "<Width>640</Width>"}));
  WriteWholeFile(Shipped("X264", "N_Pass.xml"), Crlf({"<EncodingMode>4</EncodingMode>"}));
  Choose("X264", "W_Pass.xml");
  gui::SetText(GadgetOutputWidth, "Automatic");
  ApplySelectedProfile();
  EXPECT_EQ(gui::GetText(GadgetOutputWidth), "640");
  // A profile without the tag keeps the width; so does one with "false".
  gui::SetText(GadgetOutputWidth, "Automatic");
  gui::SetText(GadgetProfile, "N_Pass.xml");
  ApplySelectedProfile();
  EXPECT_EQ(gui::GetText(GadgetOutputWidth), "Automatic");
  gui::SetText(GadgetProfile, "2_Pass_Balanced.xml");
  ApplySelectedProfile();
  EXPECT_EQ(gui::GetText(GadgetOutputWidth), "Automatic");
  gui::SetState(GadgetManualCropResize, 1);
  gui::SetText(GadgetProfile, "W_Pass.xml");
  ApplySelectedProfile();
  // The same profile gave 640 above; with manual cropping on, the width belongs to the user and
  // stays as it was.
  EXPECT_EQ(gui::GetText(GadgetOutputWidth), "Automatic");
}

TEST_F(ProfilesTest, ConstantQualityOpensTheDialogOnlyTheFirstTime) {
  Choose("X264", "Constant_Quality.xml");
  ApplySelectedProfile();
  EXPECT_EQ(cqGoUnlimited, "1");  // the dialog's start choice, taken as "OK"
  EXPECT_EQ(sizeModeText, "Selected Unlimited media size");
  EXPECT_FALSE(gui::IsControlHidden(GadgetCqTune));
  // Once chosen, the dialog does not come again; the choice stays.
  cqGoUnlimited = "0";
  // A filled cqGoUnlimited marks the choice as made. Had the dialog opened again, its start choice
  // would have turned the "0" back into "1".
  ApplySelectedProfile();
  EXPECT_EQ(cqGoUnlimited, "0");
  EXPECT_FALSE(gui::IsControlHidden(GadgetCqTune));
  // A two-pass profile leaves constant quality.
  gui::DisableControl(GadgetSizePreset, true);
  gui::SetText(GadgetProfile, "2_Pass_Balanced.xml");
  ApplySelectedProfile();
  // Back to the empty texts that each test starts with, which is the state where the dialog opened
  // above.
  EXPECT_EQ(cqGoUnlimited, "");
  EXPECT_EQ(sizeModeText, "");
  EXPECT_FALSE(gui::IsControlDisabled(GadgetSizePreset));
  EXPECT_TRUE(gui::IsControlHidden(GadgetCqTune));
}

TEST_F(ProfilesTest, DivxConstantQualityWarnsAboutPlayers) {
  Choose("DivX", "Constant_Quality.xml");
  // Choose leaves "Loading Profiles..." in the status bar, so the warning has to be written later
  // than the list.
  ApplySelectedProfile();
  EXPECT_EQ(gui::GetText(StatusBarMain),
            "Using a Constant Quality profile the resulting avi could be not played on your DivX Certified Player");
}

TEST_F(ProfilesTest, WmvQualityProfilesAskForTheQuality) {
  WriteWholeFile(Shipped("WMV", "1_Pass_VC1_CQ_.xml"), Crlf({"<v_mode>1</v_mode>"}));
  Choose("WMV", "1_Pass_VC1_CQ_.xml");
  gui::HideControl(GadgetQuality, true);
  ApplySelectedProfile();
  EXPECT_EQ(gui::GetControlPicture(GadgetCodecLogo), PictureVc1);
  EXPECT_FALSE(gui::IsControlHidden(GadgetQuality));
  EXPECT_EQ(gui::GetState(GadgetSpecifyQuality), 1);
  EXPECT_EQ(gui::GetText(StatusBarMain), "Please specify quality on Advanced Settings in \"Specify Quality\"");
}

struct ModeCase {
  const char* codec;
  const char* tag;
  const char* code;  // "" = left as it was ("keep")
};

// The same tag means different codes by codec: "1" gives 100 for X264 and 998 for XviD and DivX,
// and leaves the DivXH264 code alone. In X264, "4" and "8" share 1001.
const ModeCase kModeCases[] = {
    {"X264", "0", "999"},   {"X264", "1", "100"},      {"X264", "9", "101"}, {"X264", "4", "1001"},
    {"X264", "8", "1001"},  {"X264", "7", "keep"},     {"XviD", "0", "999"}, {"XviD", "1", "998"},
    {"XviD", "4", "1001"},  {"XviD", "9", "keep"},     {"DivX", "1", "998"}, {"DivXH264", "0", "2"},
    {"DivXH264", "4", "4"}, {"DivXH264", "1", "keep"}, {"WMV", "0", "keep"},
};

TEST_F(ProfilesTest, ThePreviewSetsTheModeCodeFromTheWorkingCopy) {
  for (const ModeCase& c : kModeCases) {
    SCOPED_TRACE(std::string(c.codec) + " " + c.tag);
    Choose(c.codec);
    const char* copy = std::string(c.codec) == "X264"   ? "x264profile.xml"
                       : std::string(c.codec) == "XviD" ? "xvidprofile.xml"
                       : std::string(c.codec) == "DivX" ? "divxprofile.xml"
                       : std::string(c.codec) == "WMV"  ? "wmvprofile.xml"
                                                        : "DivXH264profile.xml";
    // Only the working copy is written and no profile is applied, so the code has to be read from
    // this file.
    WriteWholeFile(Path(copy), Crlf({std::string("<EncodingMode>") + c.tag + "</EncodingMode>"}));
    // A tag without a code of its own must leave this marker standing.
    ThisJob().encodingModeCode = "keep";
    ShowCommandLinePreview();
    EXPECT_EQ(ThisJob().encodingModeCode, c.code);
  }
}

// Each codec's preview shows the line its own builder makes from its own
// profile: never the x264 line left from the codec chosen before.
TEST_F(ProfilesTest, ThePreviewShowsTheChosenCodecsCommandLine) {
  // The options are held by pointer because each round rebuilds them; a copy made here would keep
  // the text from before the first apply.
  const struct {
    const char* codec;
    const char* modeCode;
    const std::string* options;
    const char* switchOfItsOwn;
  } cases[] = {
      {"X264", "1001", &ThisJob().x264Options, "--pass 2"},
      {"XviD", "1001", &ThisJob().xvidOptions, "-pass2"},
      {"DivX", "1001", &ThisJob().divxOptions, "-vbv "},
      {"DivXH264", "4", &ThisJob().divx264Options, "-br "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codec);
    // Each round starts with an applied X264 profile, so an old x264 line is there to be shown by
    // mistake.
    Choose("X264", "2_Pass_Balanced.xml");
    ApplySelectedProfile();
    Choose(c.codec, "2_Pass_Balanced.xml");
    ApplySelectedProfile();
    EXPECT_EQ(ThisJob().encodingModeCode, c.modeCode);
    const std::string shown = gui::GetText(GadgetCommandLine);
    EXPECT_FALSE(c.options->empty());
    EXPECT_EQ(shown, *c.options);
    EXPECT_NE(shown.find(c.switchOfItsOwn), std::string::npos) << shown;
    // x264 switches start with two dashes and those of the other builders here with one, so a "--"
    // betrays the wrong line.
    if (std::string(c.codec) != "X264") EXPECT_EQ(shown.find("--"), std::string::npos) << "an x264 line: " << shown;
  }
  EXPECT_FALSE(FileExists(Path("divx.conf"))) << "the preview writes no settings file into the program folder";
}

TEST_F(ProfilesTest, RefreshShowsTheProfileWithoutCopyingIt) {
  WriteWholeFile(Path("xvidprofile.xml"), Crlf({"<EncodingMode>4</EncodingMode>"}));
  Choose("XviD", "1_Pass_Bitrate.xml");
  RefreshProfileView();
  EXPECT_EQ(Items(GadgetProfileEditor), ReadTextLines(Shipped("XviD", "1_Pass_Bitrate.xml")));
  EXPECT_EQ(ReadWholeFile(Path("xvidprofile.xml")), Crlf({"<EncodingMode>4</EncodingMode>"}));
  // Without the three dots this is the refresh's own message, not the one Choose left.
  EXPECT_EQ(gui::GetText(StatusBarMain), "Loading Profiles");
}

TEST_F(ProfilesTest, RefreshRestoresTheConstantQualitySizeModes) {
  Choose("X264", "2_Pass_Balanced.xml");
  cqQuantizer = "23";
  // The profile is a two-pass one, yet the size mode text decides what is restored. Hit Media Size
  // switches the automatic adjustment on and frees the preset; both controls start in the opposite
  // state to prove it.
  sizeModeText = "Selected Hit Media Size";
  gui::DisableControl(GadgetSizePreset, true);
  gui::SetState(GadgetAutoAdjustCrf, 0);
  RefreshProfileView();
  EXPECT_FALSE(gui::IsControlDisabled(GadgetSizePreset));
  EXPECT_EQ(gui::GetText(GadgetCrfTestValue), "23");
  EXPECT_EQ(gui::GetState(GadgetAutoAdjustCrf), 1);

  sizeModeText = "Selected Unlimited media size";
  cqQuantizer = "18";
  gui::SetState(GadgetMultipleAutoresize, 1);
  RefreshProfileView();
  EXPECT_EQ(gui::GetText(GadgetCrfTestValue), "18");
  // Unlimited size also sets the width to 720 and turns off both automatic switches, the first of
  // which the half above had left on.
  EXPECT_EQ(gui::GetText(GadgetOutputWidth), "720");
  EXPECT_EQ(gui::GetState(GadgetAutoAdjustCrf), 0);
  EXPECT_EQ(gui::GetState(GadgetMultipleAutoresize), 0);
}

TEST_F(ProfilesTest, SavingEditsWritesTheEditorToTheWorkingCopy) {
  Choose("X264", "Constant_Quality.xml");
  // Already set, so applying the constant quality profile opens no dialog.
  cqGoUnlimited = "1";
  ApplySelectedProfile();
  gui::ClearItems(GadgetProfileEditor);
  for (const char* line : {"<EncodingMode>9</EncodingMode>", "<BitrateQuantizer>21</BitrateQuantizer>"})
    gui::AddItem(GadgetProfileEditor, -1, line);
  gui::SetText(GadgetOutputWidth, "Automatic");
  SaveProfileEdits();
  // The file is the editor's text with one line end added, so the last row is closed as well.
  EXPECT_EQ(ReadWholeFile(Path("x264profile.xml")), gui::GetText(GadgetProfileEditor) + "\r\n");
  EXPECT_EQ(ReadTextLines(Path("x264profile.xml")),
            (Names{"<EncodingMode>9</EncodingMode>", "<BitrateQuantizer>21</BitrateQuantizer>"}));
  EXPECT_EQ(gui::GetText(GadgetCrfTestValue), "21");
  EXPECT_EQ(ThisJob().encodingModeCode, "101");
  EXPECT_EQ(gui::GetText(GadgetCommandLine), ThisJob().x264Options);
}

TEST_F(ProfilesTest, SavingWmvEditsTakesTheBitrate) {
  Choose("WMV", "1_Pass_WMV9.xml");
  gui::ClearItems(GadgetProfileEditor);
  for (const char* line : {"<v_mode>0</v_mode>", "<v_bitrate>1500</v_bitrate>"})
    gui::AddItem(GadgetProfileEditor, -1, line);
  gui::HideControl(GadgetBitrate, true);
  gui::SetState(GadgetSpecifyBitrate, 0);
  SaveProfileEdits();
  EXPECT_FALSE(gui::IsControlHidden(GadgetBitrate));
  EXPECT_EQ(gui::GetState(GadgetSpecifyBitrate), 1);
  EXPECT_EQ(gui::GetText(GadgetBitrate), "1500");
}

TEST_F(ProfilesTest, SavingDivxEditsChangesNoFileButRefreshesTheModeCode) {
  Choose("DivX", "1_Pass_Bitrate.xml");
  ApplySelectedProfile();
  const std::string before = ReadWholeFile(Path("divxprofile.xml"));
  gui::ClearItems(GadgetProfileEditor);
  gui::AddItem(GadgetProfileEditor, -1, "<EncodingMode>0</EncodingMode>");
  // The editor now says 0 and the file 4. Code 1001 below belongs to 4, so it shows that for DivX
  // the save reads the file and ignores the editor.
  WriteWholeFile(Path("divxprofile.xml"), Crlf({"<EncodingMode>4</EncodingMode>"}));
  ThisJob().encodingModeCode = "keep";
  SaveProfileEdits();
  EXPECT_EQ(ReadWholeFile(Path("divxprofile.xml")), Crlf({"<EncodingMode>4</EncodingMode>"}));
  EXPECT_EQ(ThisJob().encodingModeCode, "1001");
  EXPECT_FALSE(before.empty());
}

// The reaction of a control in the main window's dispatch table.
void React(int control) {
  // The first row of the control decides. The ASSERT_NE and FAIL checks return from this function
  // only, which must therefore return void; the calling test runs on after a failure.
  for (const DispatchRow& row : MainWindowDispatchTable())
    if (row.control == control) {
      ASSERT_NE(row.reaction, nullptr) << control;
      row.reaction();
      return;
    }
  FAIL() << "no row for " << control;
}

TEST_F(ProfilesTest, TheEventLoopSavesEditsAndRefreshesThePreview) {
  Choose("X264", "2_Pass_Balanced.xml");
  ApplySelectedProfile();
  gui::ClearItems(GadgetProfileEditor);
  gui::AddItem(GadgetProfileEditor, -1, "<EncodingMode>0</EncodingMode>");
  React(GadgetUseEditedProfile);
  EXPECT_EQ(ReadTextLines(Path("x264profile.xml")), (Names{"<EncodingMode>0</EncodingMode>"}));
  EXPECT_EQ(ThisJob().encodingModeCode, "999");
  // The working copy still holds tag 0, so each of these controls must bring back 999. The marker
  // and the emptied line show that the preview was really rebuilt by that reaction.
  for (int control : {GadgetMatrix, GadgetCustomOptions, GadgetAqMode, GadgetAqStrength}) {
    ThisJob().encodingModeCode = "keep";
    gui::SetText(GadgetCommandLine, "");
    React(control);
    EXPECT_EQ(ThisJob().encodingModeCode, "999") << control;
    EXPECT_EQ(gui::GetText(GadgetCommandLine), ThisJob().x264Options) << control;
  }
}

}  // namespace
}  // namespace tolvana::testing
