#pragma once
// The "HCenc - Settings" window (window 10): the 24 settings of the HCenc
// encoder in three columns, confirmed by "OK".
namespace tolvana {

constexpr int WindowHcencSettings = 10;

constexpr int GadgetHcencFrameLeft = 10010;
constexpr int GadgetHcencFrameMiddle = 10011;
constexpr int GadgetHcencFrameRight = 10012;
constexpr int GadgetHcencAspect = 418;
constexpr int GadgetHcencAutogop = 420;
constexpr int GadgetHcencBff = 422;
constexpr int GadgetHcencChapter = 425;
constexpr int GadgetHcencClosedGop = 427;
constexpr int GadgetHcencDcPrec = 429;
constexpr int GadgetHcencGop = 433;
constexpr int GadgetHcencInterlaced = 434;
constexpr int GadgetHcencLumGain = 438;
constexpr int GadgetHcencMaskShift = 440;
constexpr int GadgetHcencMaxBitrate = 442;
constexpr int GadgetHcencNoScd = 443;
constexpr int GadgetHcencNoVbv = 444;
constexpr int GadgetHcencProfile = 446;
constexpr int GadgetHcencPullDown = 447;
constexpr int GadgetHcencScanMethod = 449;
constexpr int GadgetHcencMatrix = 455;
constexpr int GadgetHcencTff = 456;
constexpr int GadgetHcencBias = 457;
constexpr int GadgetHcencEncodingMode = 466;
constexpr int GadgetHcencCqBFactor = 467;
constexpr int GadgetHcencCqMaxBitrate = 468;
constexpr int GadgetHcencCqPFactor = 469;
constexpr int GadgetHcencCq = 470;
constexpr int GadgetHcencOk = 10013;
// The labels, one for each setting in the order of HcencSettings().
constexpr int GadgetHcencFirstLabel = 6001;

void BuildHcencSettingsWindow();
// Opens the window at its initial choices, sets the settings to their start
// values, and runs its own event loop until "OK" takes every control's text
// into its setting. Without a window (headless) "OK" is pressed at once.
void RunHcencSettingsDialog();

// The two halves of RunHcencSettingsDialog.
void OpenHcencSettingsDialog();
void RunHcencSettingsEvents();

}  // namespace tolvana
