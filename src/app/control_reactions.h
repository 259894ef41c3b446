#pragma once
// The small reactions that keep dependent controls of the main window
// consistent. Each reads the controls as they are and sets others; none keeps
// state of its own. Called by the event loop when their trigger control
// reports an event, and by a few other procedures.

namespace tolvana {

void ToggleSpecifyBitrate();          // GadgetSpecifyBitrate
void ToggleSpecifyQuality();          // GadgetSpecifyQuality
void ToggleBurnSubtitle();            // GadgetBurnSubtitle
void UpdateSizeControls();            // selection in GadgetSizePreset, change of GadgetFileCount
void ColourCropFields();              // the four crop fields
void ToggleCustomCompressionCheck();  // GadgetCustomCompCheck
void ToggleFullCompressionTest();     // GadgetFullCompressionTest
void UpdateMuxAspectControl();        // GadgetMuxWidth, GadgetMuxHeight
void UpdateQmtrimHgavsControls();     // GadgetUseQmtrim, GadgetUseHgavs
void ToggleAutoAdjustCrf();           // GadgetAutoAdjustCrf
void ToggleLastAvsLine();             // GadgetUseLastAvsLine
void ToggleManualCropResize();        // GadgetManualCropResize
void UpdateForResizer();              // selection in GadgetResizer
void UpdateDelayForProjectX();        // GadgetUseProjectX
void UpdateForWidth();                // selection in GadgetOutputWidth
void ToggleCrfForAutoresize();        // GadgetUseCrfForAutoresize

}  // namespace tolvana
