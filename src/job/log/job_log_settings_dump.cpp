#include "job/log/job_log_settings_dump.h"

#include <string>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "avisynth/avisynth_globals.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_record.h"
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

void LogCropLines() {
  LogLine("Left Crop:               " + JobChoices().cropLeft);
  LogLine("Top Crop:                " + JobChoices().cropTop);
  LogLine("Right Crop:              " + JobChoices().cropRight);
  LogLine("Botton Crop:             " + JobChoices().cropBottom);
}

// The advanced options of one audio track.
void LogTrackOptions(int track, const AudioTrackChoice& options) {
  LogLine("Advanced Audio Settings DUMP Track " + std::to_string(track));
  if (!options.audioLanguage.empty()) LogLine("Audio Track Language:    " + options.audioLanguage);
  if (!options.audioTrackName.empty()) LogLine("Audio Track Name:        " + options.audioTrackName);
  LogLine("Nero Option Profiles:    " + options.neroProfile + " --- Encoding Mode:   " + options.neroMode);
  LogLine("CCT Option Profiles:     " + options.cctProfile + " --- Channel Options: " + options.cctChannelOption);
  LogLine("Lame Settings:           " + options.mp3Mode);
  LogLine("Audio Normalization:     " + options.normalizeAudio);
  LogLine("Frequency: " + options.audioFrequency + " --- Tempo: " + options.audioTempo +
          " --- Pitch: " + options.audioPitch + " --- Other Add: " + options.extraAudioLine);
}

// Quality and channel lines are for a track that is converted.
bool TrackConverted(const AudioTrackChoice& choice) {
  return choice.codec != "Copy Original" && choice.track != "NONE";
}

}  // namespace

void LogSettingsDump() {
  // The operating-system line names Windows versions only; there is none here.
  LogLine("Selected Input file:     " + ThisJob().source.sourcePath);
  LogLine("Selected Output dir:     " + ThisJob().workDir);
  LogLine("Selected Final Name:     " + JobChoices().outputName);
  LogLine("Selected Container type: " + JobChoices().container);
  LogLine("Selected Encoder:        " + JobChoices().encoder);
  const bool sizeEnabled = !gui::IsControlDisabled(GadgetSizePreset);
  if (!gui::IsControlDisabled(GadgetFileCount) && sizeEnabled)
    LogLine("Selected Size:           " + JobChoices().sizePreset + " / " + JobChoices().fileCount);
  if (!sizeEnabled) LogLine("Selected Size:           Unlimited File Size");
  LogLine("Selected Profile:        " + JobChoices().profile);
  LogLine("Selected Resizer:        " + JobChoices().resizer + " / " + JobChoices().outputWidth);
  LogLine("Selected Filters:        " + JobChoices().filter);
  LogLine("Selected Deinterlacer:   " + JobChoices().deinterlacer);
  LogLine("Selected Field Order:    " + JobChoices().fieldOrder);
  if (JobChoices().specifyQuality) LogLine("Specify Quality:         " + JobChoices().quality);
  if (JobChoices().specifyBitrate) LogLine("Specify Bitrate:         " + JobChoices().bitrate);
  if (JobChoices().manualCropResize) {
    LogLine("Manual Crop&Resize       Enabled");
    LogCropLines();
    LogLine("Manual Width:            " + JobChoices().manualWidth);
    LogLine("Manual Height:           " + JobChoices().manualHeight);
  }
  if (JobChoices().manualCrop) {
    LogLine("Manual Crop              Enabled");
    LogCropLines();
  }
  if (JobChoices().ffmpegEncoding != "NONE") LogLine("Enabled FFMPEG Encoding: " + JobChoices().ffmpegEncoding);
  if (!FileExists(appDir + "exe/besweet/neroaacenc.exe")) LogLine("NeroAACEnc.exe:          not present");
  if (!JobChoices().specifyQuality) {
    if (JobChoices().cqGoUnlimited == "1")
      LogLine("Enabled Constant Quality With Unlimited Size (Q " + JobChoices().cqQuantizer + ")");
    if (JobChoices().cqGoUnlimited == "0")
      LogLine("Enabled Constant Quality With Fixed Size (Q " + JobChoices().cqQuantizer + ")");
  }
  if (JobChoices().multipleAutoresize) LogLine("Enabled Multiple Autoresize");
  if (JobChoices().outputWidth == "Automatic" || JobChoices().specifyQuality)
    LogLine("Enabled CRF/CQ AutoRes at " + JobChoices().crfTestValue + " value");
  if (JobChoices().specifyBitrate) LogLine("Enabled Bitrate encoding with value " + JobChoices().bitrate);
  if (JobChoices().prepareOnly) LogLine("Enabled Prepare Phase Only");
  if (JobChoices().useFfmpegSource) LogLine("Enabled FFVideoSource");
  if (JobChoices().dvdPgcIndex >= 0)
    LogLine("Activate PGC Ripping:    " + std::to_string(JobChoices().dvdPgcIndex + 1));
  if (JobChoices().matrix != "NONE") LogLine("Using Matrix: " + JobChoices().matrix);
  if (queueJobCount > 0)
    LogLine("Using Queue:             " + settingsFileName + " of " + std::to_string(queueJobTotal) + " works");
  if (!commandLineFile.empty()) LogLine("Working by Command Line: " + commandLineFile);
  const bool converted1 = TrackConverted(JobChoices().audioTracks[0]);
  const bool converted2 = TrackConverted(JobChoices().audioTracks[1]);
  LogLine("Track Language 1:        " + JobChoices().audioTracks[0].track);
  LogLine("Audio Codec 1:           " + JobChoices().audioTracks[0].codec);
  if (converted1) {
    LogLine("Audio Quality 1:         " + JobChoices().audioTracks[0].bitrate);
    LogLine("Audio Channel 1:         " + JobChoices().audioTracks[0].channelMode);
  }
  LogLine("Track Language 2:        " + JobChoices().audioTracks[1].track);
  LogLine("Audio Codec 2:           " + JobChoices().audioTracks[1].codec);
  if (converted2) {
    LogLine("Audio Quality 2:         " + JobChoices().audioTracks[1].bitrate);
    LogLine("Audio Channel 2:         " + JobChoices().audioTracks[1].channelMode);
  }
  if (JobChoices().directShowAudioVideo) LogLine("Enabled Use DirectShowSource for AUDIO and VIDEO");
  if (JobChoices().directShowAudioOnly) LogLine("Enabled Use DirectShowSource for AUDIO");
  if (!JobChoices().externalSubtitleList.empty())
    LogLine("Load external subtitle file: " + JobChoices().externalSubtitleList);
  if (!JobChoices().movieTitle.empty()) LogLine("Movie title Name:        " + JobChoices().movieTitle);
  if (converted1) LogTrackOptions(1, JobChoices().audioTracks[0]);
  if (converted2) LogTrackOptions(2, JobChoices().audioTracks[1]);
  if (JobChoices().subtitleTracks[0].track != "NONE")
    LogLine("Selected 1' Sub tracks:  " + JobChoices().subtitleTracks[0].track);
  if (JobChoices().subtitleTracks[1].track != "NONE")
    LogLine("Selected 2' Sub tracks:  " + JobChoices().subtitleTracks[1].track);
  if (JobChoices().forceItu) LogLine("Activate Force ITU Resizing");
  if (JobChoices().anamorphic) LogLine("Activate Anamorphic Encoding");
  if (JobChoices().useLastAvsLine) LogLine("Activate Last line AVS Script: " + JobChoices().lastAvsLine);
  if (JobChoices().useProjectX) LogLine("Activate use ProjectX");
  LogLine(JobChoices().sizeModeText);
}

}  // namespace tolvana
