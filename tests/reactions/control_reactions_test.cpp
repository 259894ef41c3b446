// The control reactions: each reaction's effect on the controls it keeps
// consistent.
#include "app/control_reactions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "app/profile_editor.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "avisynth/avisynth_globals.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_record.h"
#include "platform/gui/gui.h"
#include "settings/main_window_fixture.h"
#include "video/pending_video_runners.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"

namespace tolvana {
namespace {

using testing::MainWindowTest;
using testing::WriteWholeFile;

// Most tests here follow one pattern: set the state of a control, call the reaction by hand, then
// check the dependent controls.
class ControlReactionsTest : public MainWindowTest {
 protected:
  // An x264 working profile with the given rate-control mode.
  void UseX264Mode(const std::string& mode) {
    // The mode goes both into the working profile and into the job's tag value, so that the two
    // agree. The stored default keeps mode 2, so a test with mode "9" works on a profile that
    // differs from the default.
    std::filesystem::create_directories(Path("profiles/X264-profiles"));
    WriteWholeFile(Path("profiles/X264-profiles/default.xml"), "<EncodingMode>2</EncodingMode>\r\n");
    WriteWholeFile(Path("x264profile.xml"), "<EncodingMode>" + mode + "</EncodingMode>\r\n");
    ThisJob().profileTagValue = mode;
  }
};

// Ticking one box hides the other box together with its value field; unticking brings the other
// box back, unticked. The second half repeats this from the quality side, starting from the state
// the first half left behind.
TEST_F(ControlReactionsTest, SpecifyBitrateAndSpecifyQualityExcludeEachOther) {
  gui::SetState(GadgetSpecifyBitrate, 1);
  ToggleSpecifyBitrate();
  EXPECT_FALSE(gui::IsControlHidden(GadgetBitrate));
  EXPECT_TRUE(gui::IsControlHidden(GadgetSpecifyQuality));
  EXPECT_TRUE(gui::IsControlHidden(GadgetQuality));
  gui::SetState(GadgetSpecifyBitrate, 0);
  ToggleSpecifyBitrate();
  EXPECT_TRUE(gui::IsControlHidden(GadgetBitrate));
  EXPECT_FALSE(gui::IsControlHidden(GadgetSpecifyQuality));
  EXPECT_EQ(gui::GetState(GadgetSpecifyQuality), 0);
  EXPECT_EQ(gui::GetText(StatusBarMain), "Deactivate Use Bitrate");

  gui::SetState(GadgetSpecifyQuality, 1);
  ToggleSpecifyQuality();
  EXPECT_FALSE(gui::IsControlHidden(GadgetQuality));
  EXPECT_TRUE(gui::IsControlHidden(GadgetSpecifyBitrate));
  EXPECT_EQ(gui::GetState(GadgetSpecifyBitrate), 0);
  gui::SetState(GadgetSpecifyQuality, 0);
  ToggleSpecifyQuality();
  EXPECT_TRUE(gui::IsControlHidden(GadgetQuality));
  EXPECT_FALSE(gui::IsControlHidden(GadgetSpecifyBitrate));
}

TEST_F(ControlReactionsTest, BurnSubtitleEmptiesAndLocksTheSecondTrack) {
  // AddItem returns the index of the new entry, which is selected at once. The track is therefore
  // not already on "NONE", and the emptying can be seen.
  gui::SetState(GadgetSubtitleTrack2, gui::AddItem(GadgetSubtitleTrack2, -1, "Sub 1 eng"));
  gui::SetState(GadgetBurnSubtitle, 1);
  ToggleBurnSubtitle();
  EXPECT_EQ(gui::GetText(GadgetSubtitleTrack2), "NONE");
  EXPECT_TRUE(gui::IsControlDisabled(GadgetSubtitleTrack2));
  // Turning the option off is checked for unlocking the track, not for bringing back the earlier
  // subtitle.
  gui::SetState(GadgetBurnSubtitle, 0);
  ToggleBurnSubtitle();
  EXPECT_FALSE(gui::IsControlDisabled(GadgetSubtitleTrack2));
}

struct SizeCase {
  const char* preset;
  bool fileCountShown;
};
void PrintTo(const SizeCase& c, std::ostream* out) { *out << "\"" << c.preset << "\""; }

class SizePresetTest : public ControlReactionsTest, public ::testing::WithParamInterface<SizeCase> {};

// A typed size is a plain number other than zero: "700" and "4480" show the file count, while "700
// MB", "1 CD", "0" and the empty text hide it.
TEST_P(SizePresetTest, ShowsTheFileCountOnlyForATypedSize) {
  gui::SetText(GadgetSizePreset, GetParam().preset);
  UpdateSizeControls();
  EXPECT_EQ(!gui::IsControlHidden(GadgetFileCount), GetParam().fileCountShown);
  // Searching backwards from position 0 can match just at the start, so this is a prefix test; the
  // rest of the message varies with the preset.
  EXPECT_EQ(gui::GetText(StatusBarMain).rfind("Selected size: ", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Presets, SizePresetTest,
                         ::testing::Values(SizeCase{"700", true}, SizeCase{"4480", true}, SizeCase{"1 CD", false},
                                           SizeCase{"0", false}, SizeCase{"", false}, SizeCase{"700 MB", false},
                                           SizeCase{"Write Here Custom MB Size", false}),
                         [](const auto& info) { return std::to_string(info.index); });

// This preset replaces the usual "Selected size: " message with its own advice.
TEST_F(ControlReactionsTest, UnlimitedSizeWarnsAboutAutomaticWidth) {
  gui::SetText(GadgetSizePreset, "Don't care about size");
  UpdateSizeControls();
  EXPECT_EQ(gui::GetText(StatusBarMain), "Don't use Automatic Width. It's a waste of time with Unlimited File Size.");
}

// The colour depends on parity alone. Text that is no number, such as "abc", is coloured like the
// even value 0.
TEST_F(ControlReactionsTest, CropFieldsAreGreenWhenEvenAndRedWhenOdd) {
  gui::SetText(GadgetCropTop, "8");
  gui::SetText(GadgetCropLeft, "3");
  gui::SetText(GadgetCropRight, "0");
  gui::SetText(GadgetCropBottom, "abc");
  ColourCropFields();
  const int green = gui::Rgb(0, 204, 51), red = gui::Rgb(255, 0, 0);
  EXPECT_EQ(gui::GetControlColour(GadgetCropTop, gui::ColourPart::Back), green);
  EXPECT_EQ(gui::GetControlColour(GadgetCropLeft, gui::ColourPart::Back), red);
  EXPECT_EQ(gui::GetControlColour(GadgetCropRight, gui::ColourPart::Back), green);
  EXPECT_EQ(gui::GetControlColour(GadgetCropBottom, gui::ColourPart::Back), green);
  // In C++ -3 % 2 is -1, not 1, so a parity check that compares the remainder with 1 would miss
  // negative odd values.
  gui::SetText(GadgetCropTop, "-3");
  ColourCropFields();
  EXPECT_EQ(gui::GetControlColour(GadgetCropTop, gui::ColourPart::Back), red);
}

// The full test drives the custom check: on, it ticks the box and sets 100 percent; off, it
// unticks the box and returns the percentage to 5.
TEST_F(ControlReactionsTest, CompressionChecks) {
  gui::SetState(GadgetCustomCompCheck, 1);
  ToggleCustomCompressionCheck();
  EXPECT_FALSE(gui::IsControlHidden(GadgetCompCheckPercent));
  gui::SetState(GadgetCustomCompCheck, 0);
  ToggleCustomCompressionCheck();
  EXPECT_TRUE(gui::IsControlHidden(GadgetCompCheckPercent));

  gui::SetState(GadgetFullCompressionTest, 1);
  ToggleFullCompressionTest();
  EXPECT_EQ(gui::GetState(GadgetCustomCompCheck), 1);
  EXPECT_EQ(gui::GetText(GadgetCompCheckPercent), "100");
  gui::SetState(GadgetFullCompressionTest, 0);
  ToggleFullCompressionTest();
  EXPECT_EQ(gui::GetState(GadgetCustomCompCheck), 0);
  EXPECT_EQ(gui::GetText(GadgetCompCheckPercent), "5");
}

// Either field is enough to lock the aspect. The width is emptied while the height is filled, so
// the second lock rests on the height alone, and the control is freed once both are empty.
TEST_F(ControlReactionsTest, MuxSizeFieldsLockTheMuxAspect) {
  gui::SetText(GadgetMuxWidth, "7");
  UpdateMuxAspectControl();
  EXPECT_TRUE(gui::IsControlDisabled(GadgetMuxAspect));
  gui::SetText(GadgetMuxWidth, "");
  gui::SetText(GadgetMuxHeight, "4");
  UpdateMuxAspectControl();
  EXPECT_TRUE(gui::IsControlDisabled(GadgetMuxAspect));
  gui::SetText(GadgetMuxHeight, "");
  UpdateMuxAspectControl();
  EXPECT_FALSE(gui::IsControlDisabled(GadgetMuxAspect));
}

// The two integers are the box states put in; the flags are what UpdateQmtrimHgavsControls must
// make of them.
struct QmtrimCase {
  int qmtrim, hgavs;
  bool qmtrimEnabled, hgavsEnabled, fullTestEnabled, warned;
};
void PrintTo(const QmtrimCase& c, std::ostream* out) { *out << "qmtrim " << c.qmtrim << " hgavs " << c.hgavs; }

class QmtrimHgavsTest : public ControlReactionsTest, public ::testing::WithParamInterface<QmtrimCase> {};

// Whichever optimiser is ticked locks the other. Hgavs also locks the full compression test, which
// qmtrim leaves open. With both ticked hgavs wins, so the row 1, 1 expects the same as 0, 1.
TEST_P(QmtrimHgavsTest, LocksTheOtherOptimiser) {
  const QmtrimCase& c = GetParam();
  gui::SetState(GadgetUseQmtrim, c.qmtrim);
  gui::SetState(GadgetUseHgavs, c.hgavs);
  UpdateQmtrimHgavsControls();
  EXPECT_EQ(!gui::IsControlDisabled(GadgetUseQmtrim), c.qmtrimEnabled);
  EXPECT_EQ(!gui::IsControlDisabled(GadgetUseHgavs), c.hgavsEnabled);
  EXPECT_EQ(!gui::IsControlDisabled(GadgetFullCompressionTest), c.fullTestEnabled);
  // Both boxes ticked still give one message, not one for each.
  EXPECT_EQ(gui::ShownMessages().size(), c.warned ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(States, QmtrimHgavsTest,
                         ::testing::Values(QmtrimCase{0, 1, false, true, false, true},
                                           QmtrimCase{1, 0, true, false, true, true},
                                           QmtrimCase{0, 0, true, true, true, false},
                                           QmtrimCase{1, 1, false, true, false, true}),
                         [](const auto& info) { return std::to_string(info.index); });

// The percentage depends on the codec: 2 for X264 and 5 for XviD. The second toggle runs with the
// box still ticked, so the value must be worked out again for the codec now shown.
TEST_F(ControlReactionsTest, AutoAdjustCrfShowsTolerancesForX264AndXvid) {
  gui::SetText(GadgetEncoder, "X264");
  gui::SetState(GadgetAutoAdjustCrf, 1);
  ToggleAutoAdjustCrf();
  EXPECT_FALSE(gui::IsControlHidden(GadgetSizeToleranceLabel));
  EXPECT_FALSE(gui::IsControlHidden(GadgetUndersizePercent));
  EXPECT_EQ(gui::GetState(GadgetCustomCompCheck), 1);
  EXPECT_EQ(gui::GetText(GadgetCompCheckPercent), "2");
  gui::SetText(GadgetEncoder, "XviD");
  ToggleAutoAdjustCrf();
  EXPECT_EQ(gui::GetText(GadgetCompCheckPercent), "5");
  // A value other than the default is typed here, so the later "5" proves that switching off
  // resets the field and does not merely hide it.
  gui::SetText(GadgetUndersizePercent, "9");
  gui::SetState(GadgetAutoAdjustCrf, 0);
  ToggleAutoAdjustCrf();
  EXPECT_TRUE(gui::IsControlHidden(GadgetCompCheckPercent));
  EXPECT_TRUE(gui::IsControlHidden(GadgetOversizePercent));
  EXPECT_EQ(gui::GetText(GadgetUndersizePercent), "5");
  EXPECT_EQ(gui::GetState(GadgetCustomCompCheck), 0);
}

// With the box ticked but a codec other than X264 or XviD, the tolerances stay hidden and the
// custom compression check stays off.
TEST_F(ControlReactionsTest, AutoAdjustCrfLeavesOtherCodecsAlone) {
  gui::SetText(GadgetEncoder, "DivX");
  gui::SetState(GadgetAutoAdjustCrf, 1);
  ToggleAutoAdjustCrf();
  EXPECT_TRUE(gui::IsControlHidden(GadgetSizeToleranceLabel));
  EXPECT_EQ(gui::GetState(GadgetCustomCompCheck), 0);
}

TEST_F(ControlReactionsTest, LastAvsLineAndCrfValueFollowTheirBoxes) {
  gui::SetState(GadgetUseLastAvsLine, 1);
  ToggleLastAvsLine();
  EXPECT_FALSE(gui::IsControlHidden(GadgetLastAvsLine));
  EXPECT_EQ(gui::GetText(StatusBarMain), "Use Last Script with attention");
  gui::SetState(GadgetUseLastAvsLine, 0);
  ToggleLastAvsLine();
  EXPECT_TRUE(gui::IsControlHidden(GadgetLastAvsLine));

  // The box is cleared first, so that ticking it afterwards has to turn a hidden field into a
  // visible one.
  gui::SetState(GadgetUseCrfForAutoresize, 0);
  ToggleCrfForAutoresize();
  EXPECT_TRUE(gui::IsControlHidden(GadgetCrfTestValue));
  gui::SetState(GadgetUseCrfForAutoresize, 1);
  ToggleCrfForAutoresize();
  EXPECT_FALSE(gui::IsControlHidden(GadgetCrfTestValue));
}

// No source is set by this test, and the size fields receive 720 and 576 with crop values of 0.
// Switching off empties the fields and frees the width choice again.
TEST_F(ControlReactionsTest, ManualCropResizeFillsAndEmptiesTheFields) {
  gui::SetText(GadgetResizer, "NONE");
  gui::SetState(GadgetManualCropResize, 1);
  ToggleManualCropResize();
  EXPECT_EQ(gui::GetText(GadgetCropTop), "0");
  EXPECT_EQ(gui::GetText(GadgetManualWidth), "720");
  EXPECT_EQ(gui::GetText(GadgetManualHeight), "576");
  EXPECT_TRUE(gui::IsControlDisabled(GadgetOutputWidth));
  // The resizer started on "NONE", so the reaction has to select an actual one, the entry at index
  // 2.
  EXPECT_EQ(gui::GetState(GadgetResizer), 2);
  EXPECT_EQ(gui::GetText(StatusBarMain), "Personalized Cropping/Resize values");
  gui::SetState(GadgetManualCropResize, 0);
  ToggleManualCropResize();
  EXPECT_EQ(gui::GetText(GadgetCropTop), "");
  EXPECT_EQ(gui::GetText(GadgetManualWidth), "");
  EXPECT_FALSE(gui::IsControlDisabled(GadgetOutputWidth));
}

// The project holds two Picture_Size lines with different values. The last one counts, so 720x576
// is expected and not 704x480.
TEST_F(ControlReactionsTest, ManualCropResizeTakesTheSizeOfAnIndexProject) {
  WriteWholeFile(Path("movie.d2v"), "DGIndexProjectFile16\r\nPicture_Size=704x480\r\nPicture_Size=720x576\r\n");
  ThisJob().source.sourcePath = Path("movie.d2v");
  ThisJob().source.sourceExtension = "d2v";
  gui::SetState(GadgetManualCropResize, 1);
  ToggleManualCropResize();
  EXPECT_EQ(gui::GetText(GadgetManualWidth), "720");
  EXPECT_EQ(gui::GetText(GadgetManualHeight), "576");
}

// "NONE" as resizer and "Original" as width belong together, and multiple autoresize is cleared
// with them. Picking a resizer again moves the width to "Automatic". With mode "2" the size preset
// stays open even at the original width.
TEST_F(ControlReactionsTest, ResizerNoneMeansOriginalWidth) {
  UseX264Mode("2");
  gui::SetState(GadgetMultipleAutoresize, 1);
  gui::SetText(GadgetResizer, "NONE");
  UpdateForResizer();
  EXPECT_EQ(gui::GetText(GadgetOutputWidth), "Original");
  EXPECT_EQ(gui::GetState(GadgetMultipleAutoresize), 0);
  EXPECT_FALSE(gui::IsControlDisabled(GadgetSizePreset));
  gui::SetState(GadgetResizer, 6);
  UpdateForResizer();
  EXPECT_EQ(gui::GetText(GadgetOutputWidth), "Automatic");
}

// The size is locked when three things meet: mode "9", a width that is not automatic, and
// automatic CRF adjustment switched off.
TEST_F(ControlReactionsTest, ConstantRateProfileWithAFixedWidthLocksTheSize) {
  UseX264Mode("9");
  gui::SetText(GadgetResizer, "NONE");
  UpdateForResizer();
  EXPECT_TRUE(gui::IsControlDisabled(GadgetSizePreset));

  // Unlocked by hand, because the lock from the first half would otherwise satisfy the next check
  // without UpdateForWidth doing anything.
  gui::DisableControl(GadgetSizePreset, false);
  gui::SetState(GadgetResizer, 6);
  gui::SetText(GadgetOutputWidth, "640");
  UpdateForWidth();
  EXPECT_TRUE(gui::IsControlDisabled(GadgetSizePreset));
  // Adjusting the CRF needs a target size, so ticking this box must open the size preset again
  // although mode and width are unchanged.
  gui::SetState(GadgetAutoAdjustCrf, 1);
  UpdateForWidth();
  EXPECT_FALSE(gui::IsControlDisabled(GadgetSizePreset));
}

// This is the opposite direction to UpdateForResizer: "Original" forces the resizer to "NONE", and
// a number such as "512" moves it from "NONE" to index 2.
TEST_F(ControlReactionsTest, WidthChoiceMatchesTheResizer) {
  UseX264Mode("2");
  gui::SetText(GadgetOutputWidth, "Original");
  UpdateForWidth();
  EXPECT_EQ(gui::GetText(GadgetResizer), "NONE");
  gui::SetText(GadgetOutputWidth, "512");
  UpdateForWidth();
  EXPECT_EQ(gui::GetState(GadgetResizer), 2);
  // Index 0 is neither "NONE" nor the entry 2 that a fixed width selects, so a wrong reset by
  // "Automatic" would show.
  gui::SetState(GadgetResizer, 0);
  gui::SetText(GadgetOutputWidth, "Automatic");
  UpdateForWidth();
  EXPECT_EQ(gui::GetState(GadgetResizer), 0) << "Automatic changes nothing";
}

// The box decides the delay entry in both directions: index 3 while ticked, index 1 once cleared.
TEST_F(ControlReactionsTest, ProjectXIgnoresTheDelay) {
  gui::SetState(GadgetUseProjectX, 1);
  UpdateDelayForProjectX();
  EXPECT_EQ(gui::GetState(GadgetDelayHandling), 3);
  gui::SetState(GadgetUseProjectX, 0);
  UpdateDelayForProjectX();
  EXPECT_EQ(gui::GetState(GadgetDelayHandling), 1);
}

}  // namespace
}  // namespace tolvana
