#include "app/preview_tools.h"

#include <cmath>
#include <cstdio>

#include "app/preview_window.h"
#include "app/state/gadgets.h"
#include "avisynth/size_rounding.h"
#include "job/services/job_record.h"
#include "platform/gui/gui.h"
#include "platform/ini/settings_values.h"

namespace tolvana {

std::string previewCroppedWidthText;
std::string previewCroppedHeightText;
std::string previewAspectText;
float previewDisplayWidth = 0;
int previewCropLeft = 0, previewCropRight = 0, previewCropTop = 0, previewCropBottom = 0;

namespace {

constexpr float ItuFactor = 1.02564f;
constexpr int Green = gui::Rgb(0, 204, 51);
constexpr int Red = gui::Rgb(255, 0, 0);
constexpr int Blue = gui::Rgb(0, 0, 255);

const int kCropSpins[] = {GadgetPreviewCropTop, GadgetPreviewCropBottom, GadgetPreviewCropLeft,
                          GadgetPreviewCropRight};

int ValueOf(int control) { return int(std::lround(ReadDecimalNumber(gui::GetText(control)))); }

void SetSpin(int control, int value) {
  gui::SetState(control, value);
  gui::SetText(control, std::to_string(value));
}

std::string Decimals(double value, int places) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", places, value);
  return text;
}

// The actual aspect of the cropped picture (with the ITU factor when "Keep
// ITU-R BT.601-4" is set), written to previewAspectText; the cropped sizes
// to their texts.
void ComputeActualAspect() {
  const float w = float(previewPictureWidth), h = float(previewPictureHeight);
  const float croppedWidth = w - float(ValueOf(GadgetPreviewCropLeft) + ValueOf(GadgetPreviewCropRight));
  const float croppedHeight = h - float(ValueOf(GadgetPreviewCropTop) + ValueOf(GadgetPreviewCropBottom));
  previewCroppedWidthText = FormatWholeNumber(std::int32_t(croppedWidth));
  previewCroppedHeightText = FormatWholeNumber(std::int32_t(croppedHeight));
  float aspect = (croppedWidth / w) / (croppedHeight / h) * AspectFactorOf(gui::GetText(GadgetPreviewAspect));
  if (!std::isfinite(aspect)) aspect = 0;
  previewAspectText = Decimals(aspect, 6);
  if (gui::GetState(GadgetPreviewItu) == 1)
    previewAspectText = Decimals(ReadDecimalNumber(previewAspectText) * ItuFactor, 6);
}

// 377 and 347: the actual aspect and its error against the chosen size.
void ShowAspectTexts() {
  gui::SetText(GadgetPreviewActualAspect, previewAspectText);
  const float width = float(ValueOf(GadgetPreviewWidth)), height = float(ValueOf(GadgetPreviewHeight));
  const float error = ReadDecimalNumber(previewAspectText) / (width / height) * 100.0f - 100.0f;
  gui::SetText(GadgetPreviewAspectError, std::isfinite(error) ? Decimals(error, 3) : "");
}

void SetSpinColour(int control) {
  gui::SetControlColour(control, gui::ColourPart::Back, ValueOf(control) % 2 == 0 ? Green : Red);
}

}  // namespace

float AspectFactorOf(const std::string& comboText) {
  if (comboText == "16:9") return 1.777777f;
  if (comboText == "4:3") return 1.333333f;
  if (comboText == "1:1") return 1.0f;
  if (comboText == "2.35") return 2.35f;
  return ReadDecimalNumber(comboText);
}

float DisplayFactorOf(const std::string& comboText) {
  if (comboText == "16:9") return 16.0f / 9.0f;
  if (comboText == "4:3") return 4.0f / 3.0f;
  if (comboText == "1:1") return 1.0f;
  if (comboText == "2.35") return 2.35f;
  return float(std::int32_t(ReadDecimalNumber(comboText)));
}

void CreatePreviewTools() {
  const int w = WindowPreview;
  gui::CreateButton(GadgetPreviewReset, w, 120, 60, 60, 20, "Reset");
  gui::CreateText(GadgetPreviewTopLabel, w, 20, 60, 45, 20, "TCrop:");
  gui::CreateText(GadgetPreviewBottomLabel, w, 20, 112, 45, 20, "BCrop:");
  gui::CreateText(GadgetPreviewLeftLabel, w, 10, 87, 35, 20, "LCrop:");
  gui::CreateText(GadgetPreviewRightLabel, w, 135, 87, 45, 20, ":RCrop");
  const struct {
    int control, x, y;
  } spins[] = {{GadgetPreviewCropTop, 65, 60},
               {GadgetPreviewCropBottom, 65, 110},
               {GadgetPreviewCropLeft, 45, 85},
               {GadgetPreviewCropRight, 90, 85}};
  for (const auto& s : spins) {
    gui::CreateSpin(s.control, w, s.x, s.y, 40, 20, 0, 1000, gui::SpinNumeric);
    SetSpin(s.control, 0);
  }
  gui::CreateCheckBox(GadgetPreviewAnamorphic, w, 10, 135, 160, 20, "Encode to Anamorph");
  gui::CreateCheckBox(GadgetPreviewNonAnamorphic, w, 10, 160, 160, 20, "Encode to non Anamorph");
  gui::SetState(GadgetPreviewNonAnamorphic, 1);
  gui::CreateCheckBox(GadgetPreviewItu, w, 10, 185, 140, 20, "Keep ITU-R BT.601-4");
  gui::CreateText(GadgetPreviewAspectLabel, w, 10, 213, 65, 20, "Original AR");
  gui::CreateEditableCombo(GadgetPreviewAspect, w, 75, 210, 70, 20);
  for (const char* item : {"1:1", "4:3", "16:9", "2.35", "Edit Me"}) gui::AddItem(GadgetPreviewAspect, -1, item);
  gui::CreateText(GadgetPreviewResizeLabel, w, 65, 235, 50, 20, "Resize");
  gui::CreateSpin(GadgetPreviewWidth, w, 10, 260, 50, 20, 16, 4800, gui::SpinNumeric);
  gui::CreateText(GadgetPreviewByLabel, w, 70, 263, 10, 20, "X");
  gui::CreateSpin(GadgetPreviewHeight, w, 85, 260, 45, 20, 16, 8192, gui::SpinNumeric);
  gui::CreateText(GadgetPreviewModLabel, w, 135, 260, 40, 22, "");
  gui::CreateButton(GadgetPreviewAccept, w, 10, 290, 75, 30, "Accept");
  gui::CreateButton(GadgetPreviewCancel, w, 95, 290, 75, 30, "Cancel");
  gui::CreateString(GadgetPreviewActualAspectLabel, w, 10, 330, 70, 20, "AR Actual :", gui::StringReadOnly);
  gui::CreateString(GadgetPreviewAspectErrorLabel, w, 10, 360, 70, 20, "AR Error% :", gui::StringReadOnly);
  gui::CreateText(GadgetPreviewActualAspect, w, 90, 330, 60, 20, "");
  gui::CreateText(GadgetPreviewAspectError, w, 90, 360, 60, 20, "");
  gui::CreateButton(GadgetPreviewResized, w, 10, 420, 140, 30, "Preview Resized");
  gui::CreateCheckBox(GadgetPreviewTweak, w, 10, 393, 50, 20, "Tweak");
  const struct {
    int control, x;
    const char* text;
  } tweak[] = {{GadgetPreviewHue, 65, "0.0"},
               {GadgetPreviewSaturation, 100, "1.0"},
               {GadgetPreviewBrightness, 135, "0.0"},
               {GadgetPreviewContrast, 170, "1.0"}};
  for (const auto& t : tweak) gui::CreateString(t.control, w, t.x, 390, 30, 20, t.text);
}

void LayOutPreviewTools() {
  gui::SetText(GadgetPreviewAspect, ThisJob().source.sourceAspect);
  SetSpin(GadgetPreviewWidth, previewPictureWidth);
  SetSpin(GadgetPreviewHeight, previewPictureHeight);
  ShowModLabel();
}

void ColourCropSpinsByParity() {
  for (const int spin : kCropSpins) SetSpinColour(spin);
}

void DrawCropOverlay(const std::string& /*scriptPath*/) {
  previewCropLeft = ValueOf(GadgetPreviewCropLeft);
  previewCropBottom = ValueOf(GadgetPreviewCropBottom);
  previewCropTop = ValueOf(GadgetPreviewCropTop);
  previewCropRight = ValueOf(GadgetPreviewCropRight);
  gui::ClearDrawing(WindowPreview);
  if (previewFrameImage >= 0) gui::SetControlPicture(GadgetPreviewImage, previewFrameImage);
  const int w = previewPictureWidth, h = previewPictureHeight;
  const int window = WindowPreview;
  for (int i = 1; i <= previewCropLeft; ++i) gui::DrawLine(window, 200 + i, 10, 200 + i, h + 8, Blue);
  for (int i = 1; i <= previewCropRight; ++i) gui::DrawLine(window, w - i + 200, 10, w - i + 200, h + 8, Blue);
  for (int i = 1; i <= previewCropTop; ++i) gui::DrawLine(window, 200, 10 + i, 200 + w - 1, 10 + i, Blue);
  for (int i = 1; i <= previewCropBottom; ++i) gui::DrawLine(window, 200, h - i + 10, 200 + w - 1, h - i + 10, Blue);
  RecalculatePreviewWidth();
}

void RecalculatePreviewWidth() {
  ComputeActualAspect();
  SetSpin(GadgetPreviewWidth, ValueOf(GadgetPreviewWidth));
  const float height = float(ValueOf(GadgetPreviewHeight));
  if (gui::GetState(GadgetPreviewAnamorphic) == 1) {
    previewDisplayWidth = height * DisplayFactorOf(gui::GetText(GadgetPreviewAspect));
    if (gui::GetState(GadgetPreviewItu) == 1) previewDisplayWidth *= ItuFactor;
  }
  if (gui::GetState(GadgetPreviewNonAnamorphic) == 1)
    previewDisplayWidth = height * ReadDecimalNumber(previewAspectText);
  previewDisplayWidth = RoundToNearestMultiple(previewDisplayWidth, 16);
  SetSpin(GadgetPreviewWidth, int(previewDisplayWidth));
  ShowAspectTexts();
}

void RecalculatePreviewHeight() {
  ComputeActualAspect();
  const float width = float(ValueOf(GadgetPreviewWidth));
  // An anamorphic encode keeps the picture's rows: the cropped height.
  previewDisplayWidth = ReadDecimalNumber(previewCroppedHeightText);
  if (gui::GetState(GadgetPreviewNonAnamorphic) == 1) previewDisplayWidth = width / ReadDecimalNumber(previewAspectText);
  if (!std::isfinite(previewDisplayWidth)) previewDisplayWidth = 0;
  previewDisplayWidth = RoundToNearestMultiple(previewDisplayWidth, 16);
  SetSpin(GadgetPreviewHeight, int(previewDisplayWidth));
  ShowAspectTexts();
}

void ResetPreviewCrop() {
  SetSpin(GadgetPreviewWidth, previewPictureWidth);
  SetSpin(GadgetPreviewHeight, previewPictureHeight);
  for (const int spin : kCropSpins) SetSpin(spin, 0);
  DrawCropOverlay(previewScriptPath);
}

void SelectAnamorphicOption() {
  gui::SetState(GadgetPreviewNonAnamorphic, gui::GetState(GadgetPreviewAnamorphic) == 1 ? 0 : 1);
}

void SelectNonAnamorphicOption() {
  gui::SetState(GadgetPreviewAnamorphic, gui::GetState(GadgetPreviewNonAnamorphic) == 1 ? 0 : 1);
}

void ShowModLabel() {
  const ModLabel label = ModLabelOf(ValueOf(GadgetPreviewWidth), ValueOf(GadgetPreviewHeight));
  gui::SetText(GadgetPreviewModLabel, label.text);
  gui::SetControlColour(GadgetPreviewModLabel, gui::ColourPart::Front, label.colour);
}

void ApplyPreviewSettings() {
  gui::SetState(GadgetManualCropResize, 1);
  const int scale = previewReduced == 1 ? 2 : 1;
  const std::pair<int, int> fields[] = {{GadgetCropTop, GadgetPreviewCropTop},     {GadgetCropLeft, GadgetPreviewCropLeft},
                                        {GadgetCropRight, GadgetPreviewCropRight}, {GadgetCropBottom, GadgetPreviewCropBottom},
                                        {GadgetManualWidth, GadgetPreviewWidth},   {GadgetManualHeight, GadgetPreviewHeight}};
  for (const auto& [field, spin] : fields) {
    gui::DisableControl(field, false);
    gui::SetText(field, std::to_string(ValueOf(spin) * scale));
  }
  const std::string aspect = gui::GetText(GadgetPreviewAspect);
  const std::pair<const char*, const char*> aspects[] = {
      {"4:3", "1.333334"}, {"16:9", "1.777778"}, {"2.35", "2.35"}, {"1:1", "1"}};
  for (const auto& [text, value] : aspects)
    if (aspect == text) gui::SetText(GadgetInputAspect, value);
  gui::DisableControl(GadgetOutputWidth, true);
}

}  // namespace tolvana
