// The size the user asks for, as MB, file count, medium and bytes.
#include "video/target_size.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/services/job_record.h"
#include "platform/gui/gui.h"
#include "video/video_globals.h"
#include "video/video_test_window.h"

namespace tolvana {
namespace {

using TargetSizeTest = testing::VideoTest;

// The first two fields go into the controls and the other five are what ComputeTargetSize must
// leave in the job. The byte count is the total in whole MB times 1,048,576: 700 gives
// 734,003,200. Each total in the table is exact in a float, so the test can compare with
// EXPECT_EQ.
struct PresetCase {
  const char* preset;
  const char* fileCount;
  const char* fileSizeMb;
  int slices;
  int mediaMb;
  const char* totalMb;
  float bytes;
};

// The fractions of a disc keep the whole disc as medium and make one file: 1/4 CD is 175 MB on a
// 700 MB medium. The decimals of a typed size go before the multiplication, so 700.9 in two files
// is 2 x 700 = 1400 and not 1401. A file count of zero or an empty one counts as one file. Text
// that is no preset is read for its leading number: "2 cd" in three files gives 3 x 2 = 6 MB, and
// "lots" gives 0.
const PresetCase presetCases[] = {
    {"1/4 CD", "", "175", 1, 700, "175", 183500800.0f},
    {"1/2 CD", "", "350", 1, 700, "350", 367001600.0f},
    {"1 CD", "", "700", 1, 700, "700", 734003200.0f},
    {"2 CD", "", "700", 2, 700, "1400", 1468006400.0f},
    {"3 CD", "", "700", 3, 700, "2100", 2202009600.0f},
    {"1 DVD-R", "", "4479", 1, 4479, "4479", 4696571904.0f},
    {"1/3 DVD-R", "", "1485", 1, 4479, "1485", 1557135360.0f},
    {"1/4 DVD-R", "", "1115", 1, 4479, "1115", 1169162240.0f},
    {"1/5 DVD-R", "", "890", 1, 4479, "890", 933232640.0f},
    {"1/6 DVD-R", "", "743", 1, 4479, "743", 779091968.0f},
    {"Don't care about size", "", "32000", 1, 32000, "32000", 33554432000.0f},
    // A typed size: its decimals are dropped from the total, the file count gives the files.
    {"700.9", "1", "700.9", 1, 700, "700", 734003200.0f},
    {"700.9", "2", "700.9", 2, 700, "1400", 1468006400.0f},
    {"650", "0", "650", 1, 650, "650", 681574400.0f},
    {"650", "", "650", 1, 650, "650", 681574400.0f},
    // The presets are compared exactly; another spelling is a typed size.
    {"2 cd", "3", "2 cd", 3, 2, "6", 6291456.0f},
    {"lots", "1", "lots", 1, 0, "0", 0.0f},
};

TEST_F(TargetSizeTest, PresetsAndTypedSizes) {
  for (const PresetCase& c : presetCases) {
    SCOPED_TRACE(std::string(c.preset) + " x " + c.fileCount);
    // No row expects 7, so a slice count that ComputeTargetSize failed to set would show.
    ThisJob().size.sliceCount = 7;
    gui::SetText(GadgetSizePreset, c.preset);
    gui::SetText(GadgetFileCount, c.fileCount);
    ComputeTargetSize();
    EXPECT_EQ(ThisJob().size.fileSizeMbText, c.fileSizeMb);
    EXPECT_EQ(ThisJob().size.sliceCount, c.slices);
    EXPECT_EQ(ThisJob().size.mediaSizeMb, c.mediaMb);
    EXPECT_EQ(ThisJob().size.totalSizeMbText, c.totalMb);
    EXPECT_EQ(ThisJob().size.targetSizeBytes, c.bytes);
  }
}

TEST_F(TargetSizeTest, SameAsSourceTakesTheSourceFileSize) {
  ThisJob().source.sourcePath = dir_ + "source.mpg";
  {
    // The stream has to close at the end of this block, so that the whole file is on disk before
    // its size is taken.
    std::ofstream out(ThisJob().source.sourcePath, std::ios::binary);
    out << std::string(3 * 1024 * 1024 + 600 * 1024, 'x');  // 3.59 MB
  }
  gui::SetText(GadgetSizePreset, "Same as Source");
  // The file count is ignored for this preset: the slice count below stays 1.
  gui::SetText(GadgetFileCount, "2");
  ComputeTargetSize();
  EXPECT_EQ(ThisJob().size.fileSizeMbText, "4");  // rounded
  EXPECT_EQ(ThisJob().size.sliceCount, 1);
  EXPECT_EQ(ThisJob().size.mediaSizeMb, 7);  // twice the size in MB, truncated
  EXPECT_EQ(ThisJob().size.totalSizeMbText, "4");
  // The bytes follow from the rounded 4 MB, 4 x 1,048,576, and not from the 3,760,128 bytes of the
  // file.
  EXPECT_EQ(ThisJob().size.targetSizeBytes, 4194304.0f);
}

TEST_F(TargetSizeTest, SameAsSourceWithoutTheSourceGivesNothing) {
  ThisJob().source.sourcePath = dir_ + "missing.mpg";
  gui::SetText(GadgetSizePreset, "Same as Source");
  ComputeTargetSize();
  EXPECT_EQ(ThisJob().size.totalSizeMbText, "0");
  EXPECT_EQ(ThisJob().size.targetSizeBytes, 0.0f);
  EXPECT_EQ(ThisJob().size.mediaSizeMb, 0);
}

// WMV is the codec here whose rate field is left as it was, which the filler text "kept" makes
// visible. The two check boxes are cleared and the hint is shown for each of the four codecs.
TEST_F(TargetSizeTest, UnlimitedSizeSetsTheRateFieldByCodec) {
  const std::pair<const char*, const char*> cases[] = {{"X264", "20"}, {"XviD", "2"}, {"DivX", "3"}, {"WMV", "kept"}};
  for (const auto& [codec, value] : cases) {
    SCOPED_TRACE(codec);
    gui::SetText(GadgetEncoder, codec);
    // Everything the call changes is set again for each codec, or the result of the previous round
    // could pass for this one.
    gui::SetText(GadgetCrfTestValue, "kept");
    gui::SetState(GadgetAutoAdjustCrf, 1);
    gui::SetState(GadgetMultipleAutoresize, 1);
    gui::SetText(StatusBarMain, "");
    gui::SetText(GadgetSizePreset, "Don't care about size");
    ComputeTargetSize();
    EXPECT_EQ(gui::GetText(GadgetCrfTestValue), value);
    EXPECT_EQ(gui::GetState(GadgetAutoAdjustCrf), 0);
    EXPECT_EQ(gui::GetState(GadgetMultipleAutoresize), 0);
    EXPECT_EQ(gui::GetText(StatusBarMain),
              "Don't use Automatic Width. It's a waste of time with Unlimited files size.");
  }
}

// The counterpart of the test above: with a limited size the rate field, the check box and the
// empty status bar must come through untouched.
TEST_F(TargetSizeTest, OtherPresetsLeaveTheControlsAlone) {
  gui::SetText(GadgetEncoder, "X264");
  gui::SetText(GadgetCrfTestValue, "18");
  gui::SetState(GadgetAutoAdjustCrf, 1);
  gui::SetText(GadgetSizePreset, "1 CD");
  ComputeTargetSize();
  EXPECT_EQ(gui::GetText(GadgetCrfTestValue), "18");
  EXPECT_EQ(gui::GetState(GadgetAutoAdjustCrf), 1);
  EXPECT_EQ(gui::GetText(StatusBarMain), "");
}

}  // namespace
}  // namespace tolvana
