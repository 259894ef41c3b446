#pragma once
// The 24 settings of the HCenc encoder, as the "HCenc - Settings" window
// collects them (hcenc_settings_window.h), and hcenc.ini, the file that
// hands them and the video bitrate to the encoder. They live for the
// program's run; the settings files do not hold them.
#include <string>
#include <vector>

namespace tolvana {

extern std::string hcencAspect, hcencAutoGop, hcencBff, hcencChapter, hcencClosedGops, hcencDcPrec, hcencGop,
    hcencInterlaced, hcencLumGain, hcencMaskShift, hcencMaxBitrate, hcencNoScd, hcencNoVbv, hcencProfile,
    hcencPullDown, hcencScanMethod, hcencTff, hcencBias, hcencMatrix, hcencEncodingMode, hcencCqBFactor,
    hcencCqMaxBitrate, hcencCqPFactor, hcencCq;

// One setting: its global, its control, the label before it, the choices of
// its list (none: a text field), whether the list takes typed text, the
// control's initial choice, the global's start value while the window is
// open, and the tooltip.
struct HcencSetting {
  std::string* value;
  int control;
  const char* label;
  std::vector<const char*> items;
  bool editable;
  const char* initial;
  const char* start;
  const char* toolTip;
};
// The 24 settings in the order of the settings table (aspect ... CQ).
const std::vector<HcencSetting>& HcencSettings();

// The lines of hcenc.ini for the settings, `bitrate` (videoBitrate) and the
// folders; `derivedMaxBitrate` gets the maximum bitrate made from the
// bitrate ("" when typed or not in bitrate mode). The script encoded and the
// stream written are in the work folder: the movie's, or the AutoResize
// sample's (resmovie.avs into resmovie.m2v).
std::vector<std::string> HcencIniLines(const std::string& bitrate, const std::string& workFolder,
                                       const std::string& outputFolder, const std::string& source,
                                       std::string& derivedMaxBitrate, const std::string& scriptName = "movie.avs",
                                       const std::string& streamName = "movie.m2v");

// The globals at the controls' initial choices, as "OK" on an untouched
// window leaves them.
void SetHcencInitialChoices();

// Writes workDir + "hcenc.ini", logs it and runs toolsDir +
// "encoder/hcenc.exe -ini hcenc.ini" in the work folder; logs the size of
// movie.m2v.
void RunHcencEncode();
// Whether the chosen encoding mode spends the computed bitrate ("Bitrate"), not a constant quality.
bool HcencEncodesAtTheBitrate();
// The AutoResize sample: the same encode of resmovie.avs into resmovie.m2v,
// whose size is left in encodedSizeBytes.
void RunHcencSample();

}  // namespace tolvana
