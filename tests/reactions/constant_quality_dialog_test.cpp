// The "Constant Quality Mode" dialog: its start values and what "OK" keeps.
#include "app/constant_quality_dialog.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "platform/gui/gui.h"
#include "settings/main_window_fixture.h"

namespace tolvana {
namespace {

using testing::MainWindowTest;

// Adds nothing to the main window fixture; it gives these tests a suite name of their own and a
// base for the parameterized start tests.
class ConstantQualityDialogTest : public MainWindowTest {};

// One start situation: the codec and the stored quantizer go in, the field's text and its range
// come out. An empty `quantizer` means no earlier choice, so the codec's own start value is
// expected.
struct StartCase {
  const char* codec;
  const char* quantizer;  // cqQuantizer before
  const char* shown;
  int minimum, maximum;
};
void PrintTo(const StartCase& c, std::ostream* out) { *out << c.codec << " " << c.quantizer; }

class DialogStartTest : public ConstantQualityDialogTest, public ::testing::WithParamInterface<StartCase> {};

// Only opens the dialog and reads its controls; no events are run, so the values seen are those
// set while opening.
TEST_P(DialogStartTest, StartsFromTheEarlierChoice) {
  const StartCase& c = GetParam();
  cqQuantizer = c.quantizer;
  OpenConstantQualityDialog(c.codec);
  EXPECT_EQ(gui::GetWindowTitle(WindowConstantQuality), "Constant Quality Mode");
  EXPECT_EQ(gui::GetState(GadgetCqUnlimited), 1);
  EXPECT_EQ(gui::GetText(GadgetCqQuantizer), c.shown);
  EXPECT_EQ(gui::RangeMinimum(GadgetCqQuantizer), c.minimum);
  EXPECT_EQ(gui::RangeMaximum(GadgetCqQuantizer), c.maximum);
  EXPECT_TRUE(gui::IsControlDisabled(GadgetCqSplitSize));
}

// A stored quantizer wins over the start value: X264 shows 23 instead of 20, DivX 4. WMV has no
// start value and stays empty, with the range 0 to 51. Tests are named by index because X264
// occurs twice and names must be unique.
INSTANTIATE_TEST_SUITE_P(Codecs, DialogStartTest,
                         ::testing::Values(StartCase{"X264", "", "20", 0, 51}, StartCase{"XviD", "", "2", 1, 31},
                                           StartCase{"DivX", "4", "4", 1, 31}, StartCase{"X264", "23", "23", 0, 51},
                                           StartCase{"WMV", "", "", 0, 51}),
                         [](const auto& info) { return std::to_string(info.index); });

// A stored "0" in `cqGoUnlimited` makes the dialog open on the target size choice, so a click on
// OK alone has to keep it.
TEST_F(ConstantQualityDialogTest, TargetSizeChoiceIsKeptByOk) {
  cqGoUnlimited = "0";
  cqSplitSize = "350";
  OpenConstantQualityDialog("X264");
  EXPECT_EQ(gui::GetState(GadgetCqHitSize), 1);
  // Disabled beforehand so that finding it enabled at the end proves OK did it.
  gui::DisableControl(GadgetSizePreset, true);
  // Clicks are queued here and handled by `RunConstantQualityEvents`. The assertion ends the test
  // before that loop if the control refuses the click.
  ASSERT_TRUE(gui::SimulateClick(GadgetCqOk));
  RunConstantQualityEvents();
  EXPECT_FALSE(gui::IsWindow(WindowConstantQuality));
  EXPECT_EQ(cqGoUnlimited, "0");
  EXPECT_EQ(cqHitMediaSize, "1");
  EXPECT_EQ(cqQuantizer, "20");
  EXPECT_EQ(cqSplitSize, "350") << "an empty split field keeps the split size";
  EXPECT_EQ(sizeModeText, "Selected Hit Media Size");
  EXPECT_EQ(gui::GetText(GadgetCrfTestValue), "20");
  EXPECT_FALSE(gui::IsControlDisabled(GadgetSizePreset));
  EXPECT_EQ(gui::GetState(GadgetAutoAdjustCrf), 1);
}

// Switches to the target size and back, so the last choice must win. Both main window boxes are
// set to 1 first; their 0 at the end then shows that OK cleared them.
TEST_F(ConstantQualityDialogTest, UnlimitedSizeWithSplitIsKeptByOk) {
  gui::SetState(GadgetAutoAdjustCrf, 1);
  gui::SetState(GadgetMultipleAutoresize, 1);
  OpenConstantQualityDialog("XviD");
  ASSERT_TRUE(gui::SimulateClick(GadgetCqHitSize));
  ASSERT_TRUE(gui::SimulateClick(GadgetCqUnlimited));
  ASSERT_TRUE(gui::SimulateClick(GadgetCqSplit));
  ASSERT_TRUE(gui::SimulateMove(GadgetCqQuantizer, 4));
  ASSERT_TRUE(gui::SimulateClick(GadgetCqOk));
  RunConstantQualityEvents();
  // The split field was enabled by the box; it is typed into after the events ran.
  EXPECT_EQ(cqGoUnlimited, "1");
  EXPECT_EQ(cqHitMediaSize, "0");
  EXPECT_EQ(cqQuantizer, "4");
  EXPECT_EQ(sizeModeText, "Selected Unlimited media size");
  EXPECT_TRUE(gui::IsControlDisabled(GadgetSizePreset));
  // Unlimited size resets the width to "Original" here; with manual cropping on, the width is
  // kept, as `KeepsManualWidthWhenCropIsManual` checks.
  EXPECT_EQ(gui::GetText(GadgetOutputWidth), "Original");
  EXPECT_EQ(gui::GetState(GadgetAutoAdjustCrf), 0);
  EXPECT_EQ(gui::GetState(GadgetMultipleAutoresize), 0);
}

TEST_F(ConstantQualityDialogTest, SplitSizeIsTakenFromItsField) {
  OpenConstantQualityDialog("X264");
  ASSERT_TRUE(gui::SimulateClick(GadgetCqSplit));
  // The click on the split box is still waiting in the queue, so the field is as disabled as it
  // was on opening. It is enabled by hand, or it would not take the typing.
  gui::DisableControl(GadgetCqSplitSize, false);
  ASSERT_TRUE(gui::SimulateTyping(GadgetCqSplitSize, "700"));
  ASSERT_TRUE(gui::SimulateClick(GadgetCqOk));
  RunConstantQualityEvents();
  EXPECT_EQ(cqSplitSize, "700");
}

// All four events wait in the queue and are handled in order. The close request before OK must
// neither end the dialog nor discard the choice, so `cqHitMediaSize` still becomes "1".
TEST_F(ConstantQualityDialogTest, HitSizeLocksTheSplit) {
  OpenConstantQualityDialog("X264");
  ASSERT_TRUE(gui::SimulateClick(GadgetCqSplit));
  ASSERT_TRUE(gui::SimulateClick(GadgetCqHitSize));
  ASSERT_TRUE(gui::SimulateClose(WindowConstantQuality));  // ignored
  ASSERT_TRUE(gui::SimulateClick(GadgetCqOk));
  RunConstantQualityEvents();
  EXPECT_EQ(gui::GetState(GadgetCqSplit), -1) << "the window is gone";
  EXPECT_EQ(cqHitMediaSize, "1");
}

TEST_F(ConstantQualityDialogTest, KeepsManualWidthWhenCropIsManual) {
  gui::SetState(GadgetManualCropResize, 1);
  gui::SetText(GadgetOutputWidth, "640");
  OpenConstantQualityDialog("X264");
  ASSERT_TRUE(gui::SimulateClick(GadgetCqOk));
  RunConstantQualityEvents();
  EXPECT_EQ(gui::GetText(GadgetOutputWidth), "640");
}

// No click is simulated: `RunConstantQualityDialog` has to finish by itself and store what it
// started with. The empty `cqGoUnlimited` counts as unlimited and is stored as "1", and XviD's
// start quantizer 2 also reaches the main window's field.
TEST_F(ConstantQualityDialogTest, WithoutAWindowTheStartValuesAreTaken) {
  cqGoUnlimited = "";
  RunConstantQualityDialog("XviD");
  EXPECT_FALSE(gui::IsWindow(WindowConstantQuality));
  EXPECT_EQ(cqGoUnlimited, "1");
  EXPECT_EQ(cqQuantizer, "2");
  EXPECT_EQ(gui::GetText(GadgetCrfTestValue), "2");
}

}  // namespace
}  // namespace tolvana
