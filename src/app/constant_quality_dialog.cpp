#include "app/constant_quality_dialog.h"

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "platform/gui/gui.h"

namespace tolvana {
namespace {

void ReadOnlyLabel(int control, int x, int y, int w, int h, const char* text) {
  gui::CreateString(control, WindowConstantQuality, x, y, w, h, text, gui::StringReadOnly | gui::StringBorderless);
  gui::SetControlFont(control, guiFont);
}

void AcceptChoice() {
  const bool unlimited = gui::GetState(GadgetCqUnlimited) == 1;
  cqQuantizer = gui::GetText(GadgetCqQuantizer);
  gui::SetText(GadgetCrfTestValue, cqQuantizer);
  if (unlimited) {
    cqGoUnlimited = "1";
    cqHitMediaSize = "0";
    sizeModeText = "Selected Unlimited media size";
    gui::DisableControl(GadgetSizePreset, true);
    if (gui::GetState(GadgetManualCropResize) != 1) gui::SetText(GadgetOutputWidth, "Original");
    gui::SetState(GadgetAutoAdjustCrf, 0);
    gui::SetState(GadgetMultipleAutoresize, 0);
  } else if (gui::GetState(GadgetCqHitSize) == 1) {
    cqGoUnlimited = "0";
    cqHitMediaSize = "1";
    gui::DisableControl(GadgetSizePreset, false);
    gui::SetState(GadgetAutoAdjustCrf, 1);
    sizeModeText = "Selected Hit Media Size";
  }
  const std::string split = gui::GetText(GadgetCqSplitSize);
  if (!split.empty()) cqSplitSize = split;
}

}  // namespace

void BuildConstantQualityWindow() {
  gui::OpenWindow(WindowConstantQuality, 0, 0, 435, 202, "Constant Quality Mode", gui::WindowParentCentred, WindowMain);
  ReadOnlyLabel(GadgetCqIntroLabel1, 50, 10, 340, 20,
                "Here you can specify if you want to do a Constant Quality Encoding");
  ReadOnlyLabel(GadgetCqIntroLabel2, 50, 30, 340, 20,
                "for aiming a determined final size or go with a unknown final size");
  gui::CreateFrame(GadgetCqFrame, WindowConstantQuality, 10, 50, 410, 70, "");
  gui::CreateOption(GadgetCqUnlimited, WindowConstantQuality, 20, 70, 380, 20,
                    "Check here if you want an unlimited final size (Pure Constant Qualty Mode)");
  gui::SetToolTip(GadgetCqUnlimited,
                  "Best Quality mode. The size could not be predicted. Choose you quantitizer (2-31 for XviD , "
                  "0-51 for X264)");
  gui::CreateOption(GadgetCqHitSize, WindowConstantQuality, 20, 90, 390, 20,
                    "Check here if you want to get a specific final size (Variable Constant Quality)");
  gui::SetToolTip(GadgetCqHitSize,
                  "Tolvana will try to guess the crf and the encode. If target size is missed, an additional pass "
                  "will be done to get the requested final size");
  gui::CreateSpin(GadgetCqQuantizer, WindowConstantQuality, 20, 130, 50, 20, 0, 51, gui::SpinNumeric);
  ReadOnlyLabel(GadgetCqQuantizerLabel, 80, 135, 160, 20, "Select the Quantitizer to apply");
  gui::CreateButton(GadgetCqOk, WindowConstantQuality, 270, 130, 140, 30, "OK");
  gui::CreateCheckBox(GadgetCqSplit, WindowConstantQuality, 80, 170, 160, 20, "Enable Split On Unlimited Size");
  gui::CreateString(GadgetCqSplitSize, WindowConstantQuality, 20, 170, 50, 20, "");
  gui::DisableControl(GadgetCqSplitSize, true);
  gui::SetToolTip(GadgetCqSplitSize, "Write here the split size");
  for (int control : {GadgetCqFrame, GadgetCqUnlimited, GadgetCqHitSize, GadgetCqQuantizer, GadgetCqOk, GadgetCqSplit,
                      GadgetCqSplitSize})
    gui::SetControlFont(control, guiFont);
}

void OpenConstantQualityDialog(const std::string& codecFamily) {
  if (gui::IsWindow(WindowConstantQuality)) gui::CloseWindow(WindowConstantQuality);
  BuildConstantQualityWindow();
  if (cqGoUnlimited == "1" || cqGoUnlimited.empty()) gui::SetState(GadgetCqUnlimited, 1);
  if (cqGoUnlimited == "0") gui::SetState(GadgetCqHitSize, 1);
  if (codecFamily == "XviD" || codecFamily == "DivX") {
    gui::SetControlRange(GadgetCqQuantizer, 1, 31);
    gui::SetText(GadgetCqQuantizer, cqQuantizer.empty() ? std::string("2") : cqQuantizer);
  } else if (codecFamily == "X264") {
    gui::SetControlRange(GadgetCqQuantizer, 0, 51);
    gui::SetText(GadgetCqQuantizer, cqQuantizer.empty() ? std::string("20") : cqQuantizer);
  }
}

void RunConstantQualityEvents() {
  while (gui::IsWindow(WindowConstantQuality)) {
    const gui::Event event = gui::WaitModalEvent(WindowConstantQuality);
    if (event.kind != gui::EventGadget) continue;  // closing the window is not offered
    switch (event.control) {
      case GadgetCqUnlimited:
        gui::DisableControl(GadgetCqSplit, false);
        if (gui::GetState(GadgetCqSplit) == 1) gui::DisableControl(GadgetCqSplitSize, false);
        break;
      case GadgetCqHitSize:
        gui::SetState(GadgetCqSplit, 0);
        gui::DisableControl(GadgetCqSplit, true);
        gui::DisableControl(GadgetCqSplitSize, true);
        break;
      case GadgetCqSplit: {
        gui::DisableControl(GadgetCqSplitSize, gui::GetState(GadgetCqSplit) != 1);
        const std::string split = gui::GetText(GadgetCqSplitSize);
        if (!split.empty()) cqSplitSize = split;
        break;
      }
      case GadgetCqOk:
        AcceptChoice();
        gui::CloseWindow(WindowConstantQuality);
        return;
      default:
        break;
    }
  }
}

void RunConstantQualityDialog(const std::string& codecFamily) {
  OpenConstantQualityDialog(codecFamily);
  // Without a window nobody can answer: the dialog takes its start values,
  // as a message box takes its default button.
  if (gui::IsHeadless()) gui::SimulateClick(GadgetCqOk);
  RunConstantQualityEvents();
}

}  // namespace tolvana
