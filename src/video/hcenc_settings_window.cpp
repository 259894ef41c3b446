#include "video/hcenc_settings_window.h"

#include <string>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "platform/gui/gui.h"
#include "video/hcenc_settings.h"

namespace tolvana {

namespace {

// Where each column's rows begin, by label; rows every 30 pixels from y 30.
struct Column {
  int labelX, controlX, labelWidth;
  std::vector<const char*> labels;
};
const Column columns[] = {
    {20, 100, 70, {"Aspect", "Autogop", "BFF", "BIAS", "ClosedGop", "DC_Prec", "GOP", "Interlaced", "LumGain", "Matrix"}},
    {230, 310, 70, {"Mask_Shift", "MaxBitrate", "NOSCD", "NoVBV", "Profile", "PullDown", "ScanMethod", "TFF", "Chapter"}},
    {440, 530, 80, {"Encoding Mode", "CQ", "CQ_BFactor", "CQ_MaxBitrate", "CQ_PFactor"}},
};

// The controls that get a tooltip, in the order they get it.
constexpr int toolTipOrder[] = {
    GadgetHcencAspect,   GadgetHcencAutogop,   GadgetHcencBff,          GadgetHcencChapter,      GadgetHcencClosedGop,
    GadgetHcencDcPrec,   GadgetHcencGop,       GadgetHcencInterlaced,   GadgetHcencLumGain,      GadgetHcencMaskShift,
    GadgetHcencMaxBitrate, GadgetHcencNoScd,   GadgetHcencNoVbv,        GadgetHcencProfile,      GadgetHcencPullDown,
    GadgetHcencScanMethod, GadgetHcencMatrix,  GadgetHcencTff,          GadgetHcencBias,         GadgetHcencOk,
    GadgetHcencEncodingMode, GadgetHcencCqBFactor, GadgetHcencCqMaxBitrate, GadgetHcencCqPFactor,
};

void Place(const HcencSetting& setting, int labelNumber, int labelX, int controlX, int labelWidth, int y) {
  gui::CreateString(labelNumber, WindowHcencSettings, labelX, y, labelWidth, 20, setting.label,
                    gui::StringReadOnly | gui::StringBorderless);
  if (setting.items.empty()) {
    const bool numeric = setting.control == GadgetHcencMaxBitrate || setting.control == GadgetHcencBias;
    gui::CreateString(setting.control, WindowHcencSettings, controlX, y, 80, 20, setting.initial,
                      numeric ? gui::StringNumeric : 0);
    return;
  }
  if (setting.editable)
    gui::CreateEditableCombo(setting.control, WindowHcencSettings, controlX, y, 80, 20);
  else
    gui::CreateCombo(setting.control, WindowHcencSettings, controlX, y, 80, 20);
  for (const char* item : setting.items) gui::AddItem(setting.control, -1, item);
  gui::SetText(setting.control, setting.initial);
}

}  // namespace

void BuildHcencSettingsWindow() {
  gui::OpenWindow(WindowHcencSettings, 0, 0, 630, 388, "HCenc - Settings", gui::WindowCloseBox | gui::WindowParentCentred,
                  WindowMain);
  gui::CreateFrame(GadgetHcencFrameLeft, WindowHcencSettings, 10, 10, 190, 330, "");
  gui::CreateFrame(GadgetHcencFrameMiddle, WindowHcencSettings, 220, 10, 190, 300, "");
  gui::CreateFrame(GadgetHcencFrameRight, WindowHcencSettings, 430, 10, 190, 300, "");
  const std::vector<HcencSetting>& settings = HcencSettings();
  for (const Column& column : columns)
    for (std::size_t row = 0; row < column.labels.size(); ++row)
      for (std::size_t i = 0; i < settings.size(); ++i)
        if (std::string(settings[i].label) == column.labels[row])
          Place(settings[i], GadgetHcencFirstLabel + static_cast<int>(i), column.labelX, column.controlX,
                column.labelWidth, 30 + 30 * static_cast<int>(row));
  gui::CreateButton(GadgetHcencOk, WindowHcencSettings, 10, 350, 610, 30, "OK");
  for (const int control : toolTipOrder) {
    if (control == GadgetHcencOk) {
      gui::SetToolTip(control, "Confirm Options. Whenever this window is open the value will be resetted.");
      continue;
    }
    for (const HcencSetting& setting : settings)
      if (setting.control == control) gui::SetToolTip(control, setting.toolTip);
  }
}

void OpenHcencSettingsDialog() {
  if (gui::IsWindow(WindowHcencSettings)) gui::CloseWindow(WindowHcencSettings);
  BuildHcencSettingsWindow();
  for (const HcencSetting& setting : HcencSettings()) *setting.value = setting.start;
}

void RunHcencSettingsEvents() {
  while (gui::IsWindow(WindowHcencSettings)) {
    const gui::Event event = gui::WaitModalEvent(WindowHcencSettings);
    // The close box does nothing: only "OK" ends the dialog.
    if (event.kind != gui::EventGadget || event.control != GadgetHcencOk) continue;
    for (const HcencSetting& setting : HcencSettings()) *setting.value = gui::GetText(setting.control);
    gui::CloseWindow(WindowHcencSettings);
    return;
  }
}

void RunHcencSettingsDialog() {
  OpenHcencSettingsDialog();
  // Without a window, or for a job of the command line (a queued one), nobody
  // answers: the dialog takes its initial choices, as a message box takes its
  // default button.
  if (gui::IsHeadless() || !commandLineFile.empty()) gui::SimulateClick(GadgetHcencOk);
  RunHcencSettingsEvents();
}

}  // namespace tolvana
