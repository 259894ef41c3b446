#include "app/interface_language.h"

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/ini/ini.h"

namespace tolvana {
namespace {

const CaptionKey kCaptionKeys[] = {
    {"Start Encoding", GadgetStartEncoding, -1},
    {"Add to Queue", GadgetAddToQueue, -1},
    {"Save Setting", GadgetSaveSettings, -1},
    {"Check DVD Drive", GadgetCheckDvdDrive, -1},
    {"HiQual", GadgetHiQualLabel1, GadgetHiQualLabel2},
    {"LowQual", GadgetLowQualLabel1, GadgetLowQualLabel2},
    {"Resize Filters:", GadgetResizerLabel, -1},
    {"Set Width Resolution:", GadgetOutputWidthLabel, -1},
    {"Disk Settings:", GadgetSizePresetLabel, -1},
    {"Movie Name:", GadgetOutputNameLabel, -1},
    {"Profile:", GadgetProfileLabel, -1},
    {"Container:", GadgetContainerLabel, -1},
    {"Codec:", GadgetEncoderLabel, -1},
    {"Audio Track 1", GadgetAudioTrack1Frame, -1},
    {"Audio Track 2", GadgetAudioTrack2Frame, -1},
    {"Choose Container, Codec and Profile", GadgetFormatFrame, -1},
    {"Resizers", GadgetResizeFrame, -1},
    {"Filters", GadgetFilterFrame, -1},
    {"SubTitle Track 1", GadgetSubtitleTrack1Frame, -1},
    {"Select Input File", GadgetSourceFrame, -1},
    {"Select Output Folder", GadgetOutputFolderFrame, -1},
    {"Output File / Name Options", GadgetOutputNameFrame, -1},
    {"SubTitle Track 2", GadgetSubtitleTrack2Frame, -1},
    {"Start Queue", GadgetStartQueue, -1},
    {"About", GadgetAbout, -1},
    {"Select PGC", GadgetDvdPgcLabel, -1},
    {"Deinterlacer", GadgetDeinterlacerLabel, -1},
    {"Cust.Matrix", GadgetMatrixLabel, -1},
    {"Pause before encoding", GadgetPauseBeforeEncoding, -1},
    {"Use CRF for AutoResize Routines", GadgetUseCrfForAutoresize, -1},
    {"Custom %Comp Check", GadgetCustomCompCheck, -1},
    {"Specify Bitrate", GadgetSpecifyBitrate, -1},
    {"Use Manual Crop/Resize", GadgetManualCropResize, -1},
    {"Manual Crop", GadgetManualCrop, -1},
    {"Top CROP:", GadgetCropTopLabel, -1},
    {"Left CROP:", GadgetCropLeftLabel, -1},
    {"Bottom CROP:", GadgetCropBottomLabel, -1},
    {":Right CROP", GadgetCropRightLabel, -1},
    {"Specify Width / Height", GadgetManualSizeLabel, -1},
    {"Del Temp File", GadgetDeleteTemp, -1},
    {"Burn Subtitle", GadgetBurnSubtitle, -1},
    {"Shutdown Mode", GadgetEndActionLabel, -1},
    {"Process this IFO", GadgetProcessThisIfo, -1},
    {"Force ITU Resize", GadgetForceItu, -1},
    {"Anamorphic Encoding", GadgetAnamorphic, -1},
    {"Auto adjust CRF", GadgetAutoAdjustCrf, -1},
    {"Last line AVS Script", GadgetUseLastAvsLine, -1},
    {"Allow multiple autoresize", GadgetMultipleAutoresize, -1},
    {"Prepare Phase Only", GadgetPrepareOnly, -1},
    {"Reload Profile", GadgetReloadProfile, -1},
    {"Use this Profile", GadgetUseEditedProfile, -1},
    {"Command line:", GadgetCommandLineLabel, -1},
    {"Add to line:", GadgetCustomOptionsLabel, -1},
    {"<%MB%>", GadgetSizeToleranceLabel, -1},
    {"Force Muxing DAR", GadgetMuxAspectLabel, -1},
    {"Global Options", GadgetGlobalOptionsFrame, -1},
    {"Demuxing and Indexing Options", GadgetDemuxFrame, -1},
    {"Aspect Ratio Options", GadgetAspectFrame, -1},
    {"Project Options", GadgetProjectFrame, -1},
    {"Use ProjectX for TS files", GadgetUseProjectX, -1},
    {"Use custom X.ini", GadgetCustomProjectXIni, -1},
    {"Specify AR input", GadgetInputAspectLabel, -1},
    {"Clear Job List", GadgetClearJobs, -1},
    {"Delete Job", GadgetDeleteJob, -1},
    {"Clear Log Window", GadgetClearLog, -1},
    {"Load Configuration", GadgetLoadPreset, -1},
    {"Save Configuration", GadgetSavePreset, -1},
    {"Allow Hybrid Order/Pattern", GadgetHybridOrder, -1},
    {"DSS x A/V", GadgetDirectShowAudioVideo, -1},
    {"DSS x A", GadgetDirectShowAudioOnly, -1},
    {"Enable QMTrim (\xC2\xA9)", GadgetUseQmtrim, -1},
    {"Enable FULL Compress. Test", GadgetFullCompressionTest, -1},
    {"Specify Quality", GadgetSpecifyQuality, -1},
    {"Enable HGAVS", GadgetUseHgavs, -1},
    {"All Profiles", GadgetAllProfiles, -1},
    {"AutoResize and Bitrate/Quality", GadgetAutoResizeFrame, -1},
    {"Manual Crop and Resize", GadgetManualCropFrame, -1},
    {"Allow AVS check", GadgetAllowAvsCheck, -1},
    {"Field Order", GadgetFieldOrderLabel, -1},
    {"Load and Save Configuration", GadgetConfigurationFrame, -1},
    {"PreProcess to Lossless", GadgetPreProcessLossless, -1},
    {"Use FFmpegSource", GadgetUseFfmpegSource, -1},
    {"Handle Delay", GadgetDelayHandlingLabel, -1},
    {"Hide subs", GadgetHideSubtitles, -1},
    {"Mux with", GadgetMuxToolLabel, -1},
    {"Force Mux W*H", GadgetMuxSizeLabel, -1},
    {"DVR/PVR and TS files", GadgetTsFilesFrame, -1},
    {"Show Enc. Stats", GadgetShowEncStats, -1},
    {"Do HQ First pass", GadgetHqFirstPass, -1},
    {"Do Third pass", GadgetThirdPass, -1},
    {"# of Threads", GadgetThreadsLabel, -1},
    {"Don't Mux But Save Temp Folder", GadgetKeepTempNoMux, -1},
};

const char* const kLanguageGroup = "Tolvana language parameters";

}  // namespace

std::span<const CaptionKey> CaptionKeys() { return kCaptionKeys; }

void FillLanguageChoices() {
  gui::AddItem(GadgetLanguage, -1, "eng");
  for (int slot = LanguageCodeFirst; slot <= LanguageCodeLast; ++slot) {
    const std::string& code = languageCodes[slot];
    if (code.empty()) continue;
    if (FileSize("tolvana." + code) > 0) gui::AddItem(GadgetLanguage, -1, code);
  }
}

void SelectSavedLanguage() {
  std::string language = "eng";
  if (OpenSettingsFile("tolvana.ini")) {
    SelectSettingsGroup("Tolvana");
    language = ReadSettingsString("Language", "eng");
    CloseSettingsFile();
  }
  gui::SetText(GadgetLanguage, language);
}

void TranslateCaptions() {
  if (!OpenSettingsFile("tolvana." + gui::GetText(GadgetLanguage))) return;
  SelectSettingsGroup(kLanguageGroup);
  for (const CaptionKey& entry : kCaptionKeys) {
    const std::string caption = ReadSettingsString(entry.key, entry.key);
    gui::SetText(entry.control, caption);
    if (entry.secondControl >= 0) gui::SetText(entry.secondControl, caption);
  }
  CloseSettingsFile();
}

}  // namespace tolvana
