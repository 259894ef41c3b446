#pragma once
// The tools of the preview window: the crop spins and the overlay that paints
// the cropped borders over the picture, the output size with the MOD label,
// the aspect that results and its error, the anamorphic choices, and Accept's
// write-back of the crop and size into the main window's manual fields.
#include <string>

namespace tolvana {

extern std::string previewCroppedWidthText;  // the picture less the crop spins
extern std::string previewCroppedHeightText;
// The actual aspect, six decimals (the preview's own: the mux's displayAspectText
// belongs to the job).
extern std::string previewAspectText;
extern float previewDisplayWidth;      // the size being computed
extern int previewCropLeft, previewCropRight, previewCropTop, previewCropBottom;  // at the last drawing

// The tool controls at their places; and their values for the picture of
// previewPictureWidth x previewPictureHeight once the clip is open.
void CreatePreviewTools();
void LayOutPreviewTools();

void ColourCropSpinsByParity();
void DrawCropOverlay(const std::string& scriptPath);
void RecalculatePreviewWidth();
void RecalculatePreviewHeight();
void ResetPreviewCrop();
void SelectAnamorphicOption();
void SelectNonAnamorphicOption();
// The MOD label 378 for the width and height spins.
void ShowModLabel();
void ApplyPreviewSettings();

// The aspect factors of the source-aspect combo: k for the actual aspect,
// d for the anamorphic display width.
float AspectFactorOf(const std::string& comboText);
float DisplayFactorOf(const std::string& comboText);

}  // namespace tolvana
