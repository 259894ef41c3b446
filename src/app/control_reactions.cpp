#include "app/control_reactions.h"

#include <cmath>
#include <cstdio>

#include "app/profile_editor.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "avisynth/avisynth_globals.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_record.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/ini/settings_values.h"
#include "video/pending_video_runners.h"
#include "video/profile_encoding_modes.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"

namespace tolvana {
namespace {

void ShowStatus(const std::string& text) { gui::SetText(StatusBarMain, text); }
bool Checked(int control) { return gui::GetState(control) == 1; }
void Show(int control, bool show) { gui::HideControl(control, !show); }
void Enable(int control, bool enable) { gui::DisableControl(control, !enable); }

constexpr int kGreen = gui::Rgb(0, 204, 51);
constexpr int kRed = gui::Rgb(255, 0, 0);
constexpr int kSimpleResizeItem = 2;  // "SimpleResize (neutral soft)"

// The x264 working profile's rate control: a constant quantizer or a
// constant rate factor. With either, a fixed width leaves no size to aim at.
bool X264ProfileHasConstantQuality() {
  ReadX264ProfileTag("EncodingMode");
  return ThisJob().profileTagValue == ProfileModeConstantQuantizer ||
         ThisJob().profileTagValue == ProfileModeConstantRateFactor;
}

void ReadD2vPictureSize() {
  std::FILE* file = OpenFileRead(ThisJob().source.sourcePath);
  if (file) {
    std::string line;
    while (ReadTextLine(file, line)) {
      if (line.find("Picture_Size=") == std::string::npos) continue;
      const std::size_t x = line.find('x');
      const std::string before = line.substr(0, x);
      ThisJob().source.d2vWidthText = before.size() > 13 ? before.substr(13, 4) : std::string();
      ThisJob().source.d2vHeightText = x == std::string::npos ? std::string() : line.substr(x + 1);
    }
    std::fclose(file);
  }
  gui::SetText(GadgetManualWidth, ThisJob().source.d2vWidthText);
  gui::SetText(GadgetManualHeight, ThisJob().source.d2vHeightText);
}

}  // namespace

void ToggleSpecifyBitrate() {
  if (Checked(GadgetSpecifyBitrate)) {
    Show(GadgetBitrate, true);
    ShowStatus(
        "Activate Use Bitrate! in this way Tolvana cannot guarantee optimum results. Also hidden Specify "
        "Quality");
    gui::SetState(GadgetSpecifyQuality, 0);
    Show(GadgetSpecifyQuality, false);
    Show(GadgetQuality, false);
  } else {
    Show(GadgetBitrate, false);
    ShowStatus("Deactivate Use Bitrate");
    gui::SetState(GadgetSpecifyQuality, 0);
    Show(GadgetSpecifyQuality, true);
  }
}

void ToggleSpecifyQuality() {
  if (Checked(GadgetSpecifyQuality)) {
    Show(GadgetQuality, true);
    gui::SetState(GadgetSpecifyBitrate, 0);
    Show(GadgetSpecifyBitrate, false);
    Show(GadgetBitrate, false);
  } else {
    Show(GadgetQuality, false);
    gui::SetState(GadgetSpecifyBitrate, 0);
    Show(GadgetSpecifyBitrate, true);
  }
  ShowStatus("Specifing Quality override any encoding mode. Profiles values will be used but in Quality Encoding");
}

void ToggleBurnSubtitle() {
  if (Checked(GadgetBurnSubtitle)) {
    gui::SetText(GadgetSubtitleTrack2, "NONE");
    Enable(GadgetSubtitleTrack2, false);
  } else {
    Enable(GadgetSubtitleTrack2, true);
  }
}

void UpdateSizeControls() {
  const std::string preset = gui::GetText(GadgetSizePreset);
  const bool typedMegabytes = preset.find(' ') == std::string::npos && ReadWholeNumber(preset) != 0;
  Show(GadgetFileCount, typedMegabytes);
  if (!typedMegabytes) ThisJob().size.sliceCount = 1;
  ComputeTargetSize();
  char size[64];
  std::snprintf(size, sizeof size, "%.0f", static_cast<double>(ThisJob().size.targetSizeBytes));
  ShowStatus(std::string("Selected size: ") + size);
  if (preset == "Don't care about size")
    ShowStatus("Don't use Automatic Width. It's a waste of time with Unlimited File Size.");
}

void ColourCropFields() {
  for (int field : {GadgetCropTop, GadgetCropLeft, GadgetCropRight, GadgetCropBottom}) {
    const bool even = ReadWholeNumber(gui::GetText(field)) % 2 == 0;
    gui::SetControlColour(field, gui::ColourPart::Back, even ? kGreen : kRed);
  }
}

void ToggleCustomCompressionCheck() {
  const bool on = Checked(GadgetCustomCompCheck);
  Show(GadgetCompCheckPercent, on);
  ShowStatus(on ? "Engaged Custom percent compression test" : "Deactivated Custom percent compression test");
}

void ToggleFullCompressionTest() {
  if (Checked(GadgetFullCompressionTest)) {
    gui::SetState(GadgetCustomCompCheck, 1);
    gui::SetText(GadgetCompCheckPercent, "100");
  } else {
    gui::SetText(GadgetCompCheckPercent, "5");
    gui::SetState(GadgetCustomCompCheck, 0);
  }
}

void UpdateMuxAspectControl() {
  Enable(GadgetMuxAspect, gui::GetText(GadgetMuxWidth).empty() && gui::GetText(GadgetMuxHeight).empty());
}

void UpdateQmtrimHgavsControls() {
  const bool hgavs = Checked(GadgetUseHgavs);
  const bool qmtrim = Checked(GadgetUseQmtrim);
  Enable(GadgetUseQmtrim, !hgavs);
  Enable(GadgetFullCompressionTest, !hgavs);
  if (qmtrim && !hgavs) {
    Enable(GadgetUseHgavs, false);
    Enable(GadgetFullCompressionTest, true);
  }
  if (!qmtrim && hgavs) {
    Enable(GadgetUseHgavs, true);
    Enable(GadgetFullCompressionTest, false);
  }
  if (!qmtrim && !hgavs) {
    Enable(GadgetUseHgavs, true);
    Enable(GadgetFullCompressionTest, true);
  }
  if (qmtrim || hgavs)
    gui::MessageBox("Tolvana - Attention",
                    "When choosing Qmtrim or HG AVS , Tolvana will disable other filter in main panel",
                    gui::MessageOk | gui::IconWarning);
}

void ToggleAutoAdjustCrf() {
  ComputeTargetSize();
  const std::string codec = gui::GetText(GadgetEncoder);
  if (codec == "X264" || codec == "XviD") {
    if (Checked(GadgetAutoAdjustCrf)) {
      Show(GadgetSizeToleranceLabel, true);
      Show(GadgetUndersizePercent, true);
      Show(GadgetOversizePercent, true);
      gui::SetState(GadgetCustomCompCheck, 1);
      Show(GadgetCompCheckPercent, true);
      gui::SetText(GadgetCompCheckPercent, codec == "X264" ? "2" : "5");
    } else {
      gui::SetText(GadgetCompCheckPercent, "5");
      Show(GadgetCompCheckPercent, false);
      gui::SetState(GadgetCustomCompCheck, 0);
      Show(GadgetSizeToleranceLabel, false);
      gui::SetText(GadgetUndersizePercent, "5");
      gui::SetText(GadgetOversizePercent, "1");
      Show(GadgetUndersizePercent, false);
      Show(GadgetOversizePercent, false);
    }
  }
  UpdateForWidth();
}

void ToggleLastAvsLine() {
  Show(GadgetLastAvsLine, Checked(GadgetUseLastAvsLine));
  ShowStatus("Use Last Script with attention");
}

void ToggleManualCropResize() {
  const bool on = Checked(GadgetManualCropResize);
  const int crops[] = {GadgetCropTop, GadgetCropLeft, GadgetCropBottom, GadgetCropRight};
  if (on) {
    ReadSourcePropertiesWithMediaInfo();
    for (int field : crops) gui::SetText(field, "0");
    gui::SetText(GadgetManualWidth,
                 ThisJob().source.sourceWidthText.empty() ? std::string("720") : ThisJob().source.sourceWidthText);
    gui::SetText(GadgetManualHeight,
                 ThisJob().source.sourceHeightText.empty() ? std::string("576") : ThisJob().source.sourceHeightText);
    Enable(GadgetOutputWidth, false);
  }
  if (ThisJob().source.sourceExtension == "d2v") ReadD2vPictureSize();
  if (!on) {
    for (int field : crops) gui::SetText(field, "");
    gui::SetText(GadgetManualWidth, "");
    gui::SetText(GadgetManualHeight, "");
    Enable(GadgetOutputWidth, true);
  }
  if (gui::GetText(GadgetResizer) == "NONE") gui::SetState(GadgetResizer, kSimpleResizeItem);
  ShowStatus("Personalized Cropping/Resize values");
}

void UpdateForResizer() {
  if (gui::GetText(GadgetResizer) == "NONE") {
    gui::SetText(GadgetOutputWidth, "Original");
    gui::SetState(GadgetMultipleAutoresize, 0);
  } else {
    gui::SetText(GadgetOutputWidth, "Automatic");
  }
  Enable(GadgetSizePreset, !(X264ProfileHasConstantQuality() && gui::GetText(GadgetOutputWidth) != "Automatic"));
}

void UpdateForWidth() {
  const std::string width = gui::GetText(GadgetOutputWidth);
  if (width == "Automatic") return;
  if (!Checked(GadgetAutoAdjustCrf) && X264ProfileHasConstantQuality()) Enable(GadgetSizePreset, false);
  if (Checked(GadgetAutoAdjustCrf)) Enable(GadgetSizePreset, true);
  if (!Checked(GadgetManualCropResize) && width == "Original") gui::SetText(GadgetResizer, "NONE");
  if (width != "Original" && gui::GetText(GadgetResizer) == "NONE") gui::SetState(GadgetResizer, kSimpleResizeItem);
}

void UpdateDelayForProjectX() { gui::SetState(GadgetDelayHandling, Checked(GadgetUseProjectX) ? 3 : 1); }

void ToggleCrfForAutoresize() { Show(GadgetCrfTestValue, Checked(GadgetUseCrfForAutoresize)); }

}  // namespace tolvana
