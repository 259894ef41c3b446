#include "job/log/job_log_settings_dump.h"

#include <string>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "audio/audio_globals.h"
#include "avisynth/avisynth_globals.h"
#include "job/intake/intake_globals.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_services.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "video/pending_video_runners.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"

namespace tolvana {

namespace {

bool On(int control) { return gui::GetState(control) == 1; }
std::string Text(int control) { return gui::GetText(control); }

void LogCropLines() {
  LogLine("Left Crop:               " + Text(GadgetCropLeft));
  LogLine("Top Crop:                " + Text(GadgetCropTop));
  LogLine("Right Crop:              " + Text(GadgetCropRight));
  LogLine("Botton Crop:             " + Text(GadgetCropBottom));
}

// The advanced options of one audio track.
struct TrackOptions {
  const std::string& language;
  const std::string& name;
  const std::string& neroProfile;
  const std::string& neroMode;
  const std::string& cctProfile;
  const std::string& cctChannelOption;
  const std::string& lameMode;
  const std::string& normalize;
  const std::string& frequency;
  const std::string& tempo;
  const std::string& pitch;
  const std::string& extraLine;
};

void LogTrackOptions(int track, const TrackOptions& options) {
  LogLine("Advanced Audio Settings DUMP Track " + std::to_string(track));
  if (!options.language.empty()) LogLine("Audio Track Language:    " + options.language);
  if (!options.name.empty()) LogLine("Audio Track Name:        " + options.name);
  LogLine("Nero Option Profiles:    " + options.neroProfile + " --- Encoding Mode:   " + options.neroMode);
  LogLine("CCT Option Profiles:     " + options.cctProfile + " --- Channel Options: " + options.cctChannelOption);
  LogLine("Lame Settings:           " + options.lameMode);
  LogLine("Audio Normalization:     " + options.normalize);
  LogLine("Frequency: " + options.frequency + " --- Tempo: " + options.tempo + " --- Pitch: " + options.pitch +
          " --- Other Add: " + options.extraLine);
}

// Quality and channel lines are for a track that is converted.
bool TrackConverted(int codecControl, int trackControl) {
  return Text(codecControl) != "Copy Original" && Text(trackControl) != "NONE";
}

}  // namespace

void LogSettingsDump() {
  // The operating-system line names Windows versions only; there is none here.
  LogLine("Selected Input file:     " + sourcePath);
  LogLine("Selected Output dir:     " + workDir);
  LogLine("Selected Final Name:     " + Text(GadgetOutputName));
  LogLine("Selected Container type: " + Text(GadgetContainer));
  LogLine("Selected Encoder:        " + Text(GadgetEncoder));
  const bool sizeEnabled = !gui::IsControlDisabled(GadgetSizePreset);
  if (!gui::IsControlDisabled(GadgetFileCount) && sizeEnabled)
    LogLine("Selected Size:           " + Text(GadgetSizePreset) + " / " + Text(GadgetFileCount));
  if (!sizeEnabled) LogLine("Selected Size:           Unlimited File Size");
  LogLine("Selected Profile:        " + Text(GadgetProfile));
  LogLine("Selected Resizer:        " + Text(GadgetResizer) + " / " + Text(GadgetOutputWidth));
  LogLine("Selected Filters:        " + Text(GadgetFilter));
  LogLine("Selected Deinterlacer:   " + Text(GadgetDeinterlacer));
  LogLine("Selected Field Order:    " + Text(GadgetFieldOrder));
  if (On(GadgetSpecifyQuality)) LogLine("Specify Quality:         " + Text(GadgetQuality));
  if (On(GadgetSpecifyBitrate)) LogLine("Specify Bitrate:         " + Text(GadgetBitrate));
  if (On(GadgetManualCropResize)) {
    LogLine("Manual Crop&Resize       Enabled");
    LogCropLines();
    LogLine("Manual Width:            " + Text(GadgetManualWidth));
    LogLine("Manual Height:           " + Text(GadgetManualHeight));
  }
  if (On(GadgetManualCrop)) {
    LogLine("Manual Crop              Enabled");
    LogCropLines();
  }
  if (Text(GadgetFfmpegEncoding) != "NONE") LogLine("Enabled FFMPEG Encoding: " + Text(GadgetFfmpegEncoding));
  if (!FileExists(appDir + "exe/besweet/neroaacenc.exe")) LogLine("NeroAACEnc.exe:          not present");
  if (!On(GadgetSpecifyQuality)) {
    if (cqGoUnlimited == "1") LogLine("Enabled Constant Quality With Unlimited Size (Q " + cqQuantizer + ")");
    if (cqGoUnlimited == "0") LogLine("Enabled Constant Quality With Fixed Size (Q " + cqQuantizer + ")");
  }
  if (On(GadgetMultipleAutoresize)) LogLine("Enabled Multiple Autoresize");
  if (Text(GadgetOutputWidth) == "Automatic" || On(GadgetSpecifyQuality))
    LogLine("Enabled CRF/CQ AutoRes at " + Text(GadgetCrfTestValue) + " value");
  if (On(GadgetSpecifyBitrate)) LogLine("Enabled Bitrate encoding with value " + Text(GadgetBitrate));
  if (On(GadgetPrepareOnly)) LogLine("Enabled Prepare Phase Only");
  if (On(GadgetUseFfmpegSource)) LogLine("Enabled FFVideoSource");
  if (gui::GetState(GadgetDvdPgc) >= 0)
    LogLine("Activate PGC Ripping:    " + std::to_string(gui::GetState(GadgetDvdPgc) + 1));
  if (Text(GadgetMatrix) != "NONE") LogLine("Using Matrix: " + Text(GadgetMatrix));
  if (queueJobCount > 0)
    LogLine("Using Queue:             " + settingsFileName + " of " + std::to_string(queueJobTotal) + " works");
  if (!commandLineFile.empty()) LogLine("Working by Command Line: " + commandLineFile);
  const bool converted1 = TrackConverted(GadgetAudioCodec1, GadgetAudioTrack1);
  const bool converted2 = TrackConverted(GadgetAudioCodec2, GadgetAudioTrack2);
  LogLine("Track Language 1:        " + Text(GadgetAudioTrack1));
  LogLine("Audio Codec 1:           " + Text(GadgetAudioCodec1));
  if (converted1) {
    LogLine("Audio Quality 1:         " + Text(GadgetAudioBitrateValue1));
    LogLine("Audio Channel 1:         " + Text(GadgetChannelMode1));
  }
  LogLine("Track Language 2:        " + Text(GadgetAudioTrack2));
  LogLine("Audio Codec 2:           " + Text(GadgetAudioCodec2));
  if (converted2) {
    LogLine("Audio Quality 2:         " + Text(GadgetAudioBitrateValue2));
    LogLine("Audio Channel 2:         " + Text(GadgetChannelMode2));
  }
  if (On(GadgetDirectShowAudioVideo)) LogLine("Enabled Use DirectShowSource for AUDIO and VIDEO");
  if (On(GadgetDirectShowAudioOnly)) LogLine("Enabled Use DirectShowSource for AUDIO");
  if (!externalSubtitleList.empty()) LogLine("Load external subtitle file: " + externalSubtitleList);
  if (!Text(GadgetMovieTitle).empty()) LogLine("Movie title Name:        " + Text(GadgetMovieTitle));
  if (converted1)
    LogTrackOptions(1, {audioLanguage1, audioTrackName1, neroProfile1, neroMode1, cctProfile1, cctChannelOption1,
                        mp3Mode1, normalizeAudio1, audioFrequency1, audioTempo1, audioPitch1, extraAudioLine1});
  if (converted2)
    LogTrackOptions(2, {audioLanguage2, audioTrackName2, neroProfile2, neroMode2, cctProfile2, cctChannelOption2,
                        mp3Mode2, normalizeAudio2, audioFrequency2, audioTempo2, audioPitch2, extraAudioLine2});
  if (Text(GadgetSubtitleTrack1) != "NONE") LogLine("Selected 1' Sub tracks:  " + Text(GadgetSubtitleTrack1));
  if (Text(GadgetSubtitleTrack2) != "NONE") LogLine("Selected 2' Sub tracks:  " + Text(GadgetSubtitleTrack2));
  if (On(GadgetForceItu)) LogLine("Activate Force ITU Resizing");
  if (On(GadgetAnamorphic)) LogLine("Activate Anamorphic Encoding");
  if (On(GadgetUseLastAvsLine)) LogLine("Activate Last line AVS Script: " + Text(GadgetLastAvsLine));
  if (On(GadgetUseProjectX)) LogLine("Activate use ProjectX");
  LogLine(sizeModeText);
}

}  // namespace tolvana
