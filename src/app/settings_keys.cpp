#include "app/settings_keys.h"

#include <strings.h>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "video/profile_tags.h"
#include "video/profile_list.h"
#include "video/target_size.h"
#include "video/video_globals.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "avisynth/avisynth_globals.h"
#include "audio/audio_globals.h"
#include "job/intake/intake_globals.h"
#include "job/mux/mux_globals.h"
#include "video/pending_video_runners.h"
#include "app/profile_editor.h"

namespace tolvana {
namespace {

// Columns: key, position in tolvana.ini / preset / queue job file (0 = not
// carried), value kind, holder, control, global, default, loader step, flags.
const SettingsKey kKeys[] = {
    {"Tolvana version ", 1, 0, 0, KeyValue::Text, KeyHolder::Version, 0, nullptr, "", LoadStep::Never, 0},
    {"Input Folder", 2, 3, 2, KeyValue::Text, KeyHolder::InputFolder, 0, nullptr, "", LoadStep::InputFolder, 0},
    {"Output Folder", 3, 4, 3, KeyValue::Text, KeyHolder::OutputFolder, 0, nullptr, "", LoadStep::OutputFolder, 0},
    {"Input File", 4, 2, 1, KeyValue::Text, KeyHolder::InputFile, 0, nullptr, "", LoadStep::Source, 0},
    {"Audio Track 1", 5, 12, 13, KeyValue::Text, KeyHolder::ControlText, GadgetAudioTrack1, nullptr, "NONE", LoadStep::Source, 0},
    {"Audio Track 2", 6, 17, 18, KeyValue::Text, KeyHolder::ControlText, GadgetAudioTrack2, nullptr, "NONE", LoadStep::Source, 0},
    {"FPS", 7, 56, 87, KeyValue::Text, KeyHolder::Fps, 0, nullptr, "", LoadStep::TrimFpsQmtrim, KeyKeepWhenEmpty},
    {"Hit Media/Go Unlimited", 8, 26, 27, KeyValue::Text, KeyHolder::Global, 0, &sizeModeText, "", LoadStep::ConstantQuality, 0},
    {"Movie Title Name", 9, 79, 104, KeyValue::Text, KeyHolder::ControlText, GadgetMovieTitle, nullptr, "", LoadStep::Controls, 0},
    {"Sub Track 1", 10, 22, 23, KeyValue::Text, KeyHolder::ControlText, GadgetSubtitleTrack1, nullptr, "NONE", LoadStep::Source, 0},
    {"Sub Track 2", 11, 23, 24, KeyValue::Text, KeyHolder::ControlText, GadgetSubtitleTrack2, nullptr, "NONE", LoadStep::Source, 0},
    {"Trim from", 12, 55, 86, KeyValue::Text, KeyHolder::Global, 0, &trimEndFrame, "", LoadStep::TrimFpsQmtrim, KeyKeepWhenEmpty},
    {"Source on DVD", 13, 1, 4, KeyValue::Integer, KeyHolder::ControlState, GadgetDvdDrive, nullptr, "0", LoadStep::Container, 0},
    {"Container", 14, 5, 5, KeyValue::Text, KeyHolder::ControlText, GadgetContainer, nullptr, "MKV", LoadStep::Container, 0},
    {"Movie Name", 15, 6, 6, KeyValue::Text, KeyHolder::ControlText, GadgetOutputName, nullptr, "movie", LoadStep::Container, 0},
    {"Size", 16, 7, 7, KeyValue::Text, KeyHolder::ControlText, GadgetSizePreset, nullptr, "", LoadStep::Encoder, 0},
    {"Slice", 17, 8, 8, KeyValue::Text, KeyHolder::ControlText, GadgetFileCount, nullptr, "1", LoadStep::Encoder, 0},
    {"Resizer", 18, 9, 9, KeyValue::Integer, KeyHolder::ControlState, GadgetResizer, nullptr, "4", LoadStep::Encoder, 0},
    {"Width", 19, 10, 10, KeyValue::Text, KeyHolder::ControlText, GadgetOutputWidth, nullptr, "Automatic", LoadStep::ControlsLast, 0},
    {"Set encoding mode", 20, 11, 11, KeyValue::Text, KeyHolder::ControlText, GadgetEncoder, nullptr, "X264", LoadStep::Encoder, 0},
    {"Allow Expert Profile", 21, 0, 12, KeyValue::Integer, KeyHolder::ControlState, GadgetAllProfiles, nullptr, "0", LoadStep::Encoder, KeyOnlyOne},
    {"Audio Codec 1", 22, 13, 14, KeyValue::Text, KeyHolder::ControlText, GadgetAudioCodec1, nullptr, "Nero AAC", LoadStep::AudioCodecs, 0},
    {"Audio Bit 1", 23, 14, 15, KeyValue::Integer, KeyHolder::ControlState, GadgetAudioBitrateSlider1, nullptr, "2", LoadStep::AudioCodecs, 0},
    {"Audio Bitrate 1", 24, 15, 16, KeyValue::Text, KeyHolder::ControlText, GadgetAudioBitrateValue1, nullptr, "0.35", LoadStep::AudioCodecs, 0},
    {"Audio Channel 1", 25, 16, 17, KeyValue::Text, KeyHolder::ControlText, GadgetChannelMode1, nullptr, "Stereo", LoadStep::AudioCodecs, 0},
    {"Audio Codec 2", 26, 18, 19, KeyValue::Text, KeyHolder::ControlText, GadgetAudioCodec2, nullptr, "Nero AAC", LoadStep::AudioCodecs, 0},
    {"Audio Bit 2", 27, 19, 20, KeyValue::Integer, KeyHolder::ControlState, GadgetAudioBitrateSlider2, nullptr, "2", LoadStep::AudioCodecs, 0},
    {"Audio Bitrate 2", 28, 20, 21, KeyValue::Text, KeyHolder::ControlText, GadgetAudioBitrateValue2, nullptr, "0.35", LoadStep::AudioCodecs, 0},
    {"Audio Channel 2", 29, 21, 22, KeyValue::Text, KeyHolder::ControlText, GadgetChannelMode2, nullptr, "Stereo", LoadStep::AudioCodecs, 0},
    {"Encoding Profiles", 30, 25, 26, KeyValue::Text, KeyHolder::ControlText, GadgetProfile, nullptr, "ConstantQuality-CRF.xml", LoadStep::Profile, 0},
    {"Bitrate Encoding", 31, 38, 41, KeyValue::Integer, KeyHolder::ControlState, GadgetSpecifyBitrate, nullptr, "0", LoadStep::Controls, 0},
    {"Bitrate Value", 32, 39, 42, KeyValue::Text, KeyHolder::ControlText, GadgetBitrate, nullptr, "", LoadStep::Controls, 0},
    {"Quality Encoding", 33, 40, 43, KeyValue::Integer, KeyHolder::ControlState, GadgetSpecifyQuality, nullptr, "0", LoadStep::Last, 0},
    {"Quality Value", 34, 41, 44, KeyValue::Text, KeyHolder::ControlText, GadgetQuality, nullptr, "75", LoadStep::Last, 0},
    {"External Sub", 35, 24, 25, KeyValue::Text, KeyHolder::Global, 0, &externalSubtitleList, "", LoadStep::TrimFpsQmtrim, KeyKeepWhenEmpty|KeyPresetOnlyWhenSet},
    {"Delete temporary files", 36, 42, 45, KeyValue::Integer, KeyHolder::ControlState, GadgetDeleteTemp, nullptr, "0", LoadStep::Controls, 0},
    {"Encrust/Burn Subtitles", 37, 43, 46, KeyValue::Integer, KeyHolder::ControlState, GadgetBurnSubtitle, nullptr, "0", LoadStep::Controls, 0},
    {"Enable Shutdown", 38, 44, 47, KeyValue::Integer, KeyHolder::ControlState, GadgetEndAction, nullptr, "0", LoadStep::Controls, 0},
    {"Allow AVS check", 39, 108, 48, KeyValue::Integer, KeyHolder::ControlState, GadgetAllowAvsCheck, nullptr, "1", LoadStep::Controls, 0},
    {"Process this IFO", 40, 45, 55, KeyValue::Integer, KeyHolder::ControlState, GadgetProcessThisIfo, nullptr, "0", LoadStep::Controls, 0},
    {"PGC to Process", 41, 47, 56, KeyValue::Integer, KeyHolder::ControlState, GadgetDvdPgc, nullptr, "0", LoadStep::Last, 0},
    {"Force ITU Resizing", 42, 48, 57, KeyValue::Integer, KeyHolder::ControlState, GadgetForceItu, nullptr, "0", LoadStep::Controls, 0},
    {"Anamorphic Encoding", 43, 49, 59, KeyValue::Integer, KeyHolder::ControlState, GadgetAnamorphic, nullptr, "0", LoadStep::Controls, 0},
    {"Force Mux AR", 44, 62, 49, KeyValue::Integer, KeyHolder::ControlState, GadgetMuxAspect, nullptr, "0", LoadStep::Controls, 0},
    {"Force Mux W*H Width", 45, 63, 51, KeyValue::Integer, KeyHolder::AlwaysZero, GadgetMuxWidth, nullptr, "", LoadStep::Never, 0},
    {"Force Mux W*H Height", 46, 64, 52, KeyValue::Integer, KeyHolder::AlwaysZero, GadgetMuxHeight, nullptr, "", LoadStep::Never, 0},
    {"High Quality First Pass", 47, 65, 53, KeyValue::Integer, KeyHolder::ControlState, GadgetHqFirstPass, nullptr, "0", LoadStep::Controls, 0},
    {"Do the Third Pass", 48, 66, 54, KeyValue::Integer, KeyHolder::ControlState, GadgetThirdPass, nullptr, "0", LoadStep::Controls, 0},
    {"Filter", 49, 50, 60, KeyValue::Text, KeyHolder::ControlText, GadgetFilter, nullptr, "RemoveGrain(mode=2)", LoadStep::Controls, 0},
    {"Enable Last Line AVS Script", 50, 51, 61, KeyValue::Integer, KeyHolder::ControlState, GadgetUseLastAvsLine, nullptr, "0", LoadStep::ControlsLast, 0},
    {"Last Line AVS Script", 51, 35, 38, KeyValue::Text, KeyHolder::ControlText, GadgetLastAvsLine, nullptr, "", LoadStep::Controls, 0},
    {"Deinterlacer", 52, 52, 62, KeyValue::Text, KeyHolder::ControlText, GadgetDeinterlacer, nullptr, "AUTO", LoadStep::Controls, 0},
    {"Field Order", 53, 53, 63, KeyValue::Text, KeyHolder::ControlText, GadgetFieldOrder, nullptr, "AUTO", LoadStep::Controls, 0},
    {"HQ Deinterlacer", 54, 60, 70, KeyValue::Integer, KeyHolder::ControlState, GadgetHqDeinterlace, nullptr, "0", LoadStep::Controls, 0},
    {"Allow Hybrid Order/Pattern", 55, 87, 71, KeyValue::Integer, KeyHolder::ControlState, GadgetHybridOrder, nullptr, "0", LoadStep::Controls, 0},
    {"Language", 56, 54, 64, KeyValue::Text, KeyHolder::ControlText, GadgetLanguage, nullptr, "eng", LoadStep::Controls, 0},
    {"Use CRF/CQ for AutoResize", 57, 30, 32, KeyValue::Integer, KeyHolder::ControlState, GadgetUseCrfForAutoresize, nullptr, "1", LoadStep::Controls, 0},
    {"AQ Strenght (x10)", 58, 32, 36, KeyValue::Integer, KeyHolder::ControlState, GadgetAqStrength, nullptr, "0", LoadStep::Controls, KeyNotNegative},
    {"AQ Mode", 59, 33, 37, KeyValue::Integer, KeyHolder::ControlState, GadgetAqMode, nullptr, "0", LoadStep::Controls, KeyNotNegative},
    {"xcrfsplitvalue", 60, 0, 28, KeyValue::Text, KeyHolder::Global, 0, &cqSplitSize, "", LoadStep::ConstantQuality, 0},
    {"xcrfgounlimited", 61, 27, 29, KeyValue::Text, KeyHolder::Global, 0, &cqGoUnlimited, "0", LoadStep::ConstantQuality, 0},
    {"xcrfhitmediasize", 62, 28, 30, KeyValue::Text, KeyHolder::Global, 0, &cqHitMediaSize, "0", LoadStep::ConstantQuality, 0},
    {"xcrfcrfquantitizer", 63, 29, 31, KeyValue::Text, KeyHolder::Global, 0, &cqQuantizer, "", LoadStep::ConstantQuality, 0},
    {"CRF/CQ Value", 64, 37, 33, KeyValue::Text, KeyHolder::ControlText, GadgetCrfTestValue, nullptr, "", LoadStep::Controls, 0},
    {"Auto adjust CRF", 65, 31, 34, KeyValue::Integer, KeyHolder::ControlState, GadgetAutoAdjustCrf, nullptr, "0", LoadStep::Controls, 0},
    {"Use Last line AVS Script", 66, 34, 35, KeyValue::Integer, KeyHolder::ControlState, GadgetUseLastAvsLine, nullptr, "0", LoadStep::Controls, 0},
    {"Use %Comp Check", 67, 0, 39, KeyValue::Integer, KeyHolder::ControlState, GadgetCustomCompCheck, nullptr, "0", LoadStep::Controls, 0},
    {"Value of %Comp Check", 68, 0, 40, KeyValue::Text, KeyHolder::ControlText, GadgetCompCheckPercent, nullptr, "5", LoadStep::Controls, 0},
    {"Handle Delay using", 69, 57, 68, KeyValue::Integer, KeyHolder::ControlState, GadgetDelayHandling, nullptr, "1", LoadStep::Controls, 0},
    {"Use ProjectX for TS files", 70, 58, 67, KeyValue::Integer, KeyHolder::ControlState, GadgetUseProjectX, nullptr, "0", LoadStep::Controls, 0},
    {"Use custom X.ini", 71, 59, 69, KeyValue::Integer, KeyHolder::ControlState, GadgetCustomProjectXIni, nullptr, "0", LoadStep::Controls, 0},
    {"Matrix", 72, 61, 72, KeyValue::Text, KeyHolder::ControlText, GadgetMatrix, nullptr, "NONE", LoadStep::Matrix, 0},
    {"Chapter file", 73, 0, 65, KeyValue::Text, KeyHolder::Global, 0, &chapterFile, "", LoadStep::Extras, 0},
    {"Save Temp Folder", 74, 36, 66, KeyValue::Integer, KeyHolder::ControlState, GadgetKeepTempNoMux, nullptr, "0", LoadStep::Controls, 0},
    {"Specify AR input", 75, 67, 73, KeyValue::Text, KeyHolder::ControlText, GadgetInputAspect, nullptr, "AUTO", LoadStep::Matrix, 0},
    {"--sar", 76, 68, 74, KeyValue::Text, KeyHolder::ControlText, GadgetSar, nullptr, "", LoadStep::Matrix, 0},
    {"FFmpeg Encoding", 77, 0, 75, KeyValue::Text, KeyHolder::ControlText, GadgetFfmpegEncoding, nullptr, "NONE", LoadStep::Controls, 0},
    {"Use DirectShowSource for Audio/Video", 78, 69, 76, KeyValue::Integer, KeyHolder::ControlState, GadgetDirectShowAudioVideo, nullptr, "0", LoadStep::Controls, 0},
    {"Use DirectShowSource for Audio", 79, 70, 77, KeyValue::Integer, KeyHolder::ControlState, GadgetDirectShowAudioOnly, nullptr, "0", LoadStep::Controls, 0},
    {"No Colormatrix", 80, 0, 78, KeyValue::Integer, KeyHolder::ControlState, GadgetNoColormatrix, nullptr, "0", LoadStep::FilterBoxes, 0},
    {"GreyScale", 81, 0, 79, KeyValue::Integer, KeyHolder::ControlState, GadgetAvsGreyscale, nullptr, "0", LoadStep::FilterBoxes, 0},
    {"MVDenoise", 82, 0, 82, KeyValue::Integer, KeyHolder::ControlState, GadgetMvDenoise, nullptr, "0", LoadStep::FilterBoxes, 0},
    {"X264 Psy-RDO", 83, 46, 80, KeyValue::Integer, KeyHolder::ControlState, GadgetPsyRd, nullptr, "0", LoadStep::FilterBoxes, 0},
    {"MOD16 Crop", 84, 0, 58, KeyValue::Integer, KeyHolder::ControlState, GadgetMod16Crop, nullptr, "0", LoadStep::Last, 0},
    {"MVDegrain", 85, 0, 81, KeyValue::Integer, KeyHolder::ControlState, GadgetMvDegrain, nullptr, "0", LoadStep::FilterBoxes, 0},
    {"Limiter", 86, 0, 83, KeyValue::Integer, KeyHolder::ControlState, GadgetLimiter, nullptr, "0", LoadStep::FilterBoxes, 0},
    {"Use FFVideoSource", 87, 0, 84, KeyValue::Integer, KeyHolder::ControlState, GadgetUseFfmpegSource, nullptr, "0", LoadStep::FilterBoxes, 0},
    {"DGDecode_Deblock(cpu=)", 88, 0, 85, KeyValue::Integer, KeyHolder::ControlState, GadgetDeblock, nullptr, "0", LoadStep::FilterBoxes, 0},
    {"TFM PP value", 89, 0, 50, KeyValue::Text, KeyHolder::ControlText, GadgetTfmPp, nullptr, "PP=6", LoadStep::Controls, 0},
    {"Enable QMtrim", 90, 0, 88, KeyValue::Integer, KeyHolder::ControlState, GadgetUseQmtrim, nullptr, "0", LoadStep::TrimFpsQmtrim, 0},
    {"Enable HGAVS", 91, 0, 89, KeyValue::Integer, KeyHolder::ControlState, GadgetUseHgavs, nullptr, "0", LoadStep::TrimFpsQmtrim, 0},
    {"Unsaw Frames", 92, 0, 90, KeyValue::Text, KeyHolder::ControlText, GadgetQmtrimUnsaw, nullptr, "25", LoadStep::TrimFpsQmtrim, 0},
    {"Motion Levels", 93, 0, 91, KeyValue::Text, KeyHolder::ControlText, GadgetQmtrimMotionLevels, nullptr, "1,2,3,4,4,3,2,2", LoadStep::TrimFpsQmtrim, 0},
    {"QMtrim Script", 94, 0, 92, KeyValue::Text, KeyHolder::ControlText, GadgetQmtrimScript, nullptr, "Light_All_around_Denoise.lvl", LoadStep::TrimFpsQmtrim, 0},
    {"Hide Subtitle", 95, 109, 93, KeyValue::Integer, KeyHolder::ControlState, GadgetHideSubtitles, nullptr, "0", LoadStep::Controls, 0},
    {"Enable Manual Crop And Resize", 96, 71, 94, KeyValue::Integer, KeyHolder::ControlState, GadgetManualCropResize, nullptr, "0", LoadStep::ManualCrop, 0},
    {"Enable Manual Crop Only", 97, 0, 95, KeyValue::Integer, KeyHolder::ControlState, GadgetManualCrop, nullptr, "0", LoadStep::ManualCrop, 0},
    {"Use VobSub.dll (not vsrip)", 98, 0, 96, KeyValue::Integer, KeyHolder::ControlState, GadgetUseVobSubDll, nullptr, "0", LoadStep::FilterBoxes, 0},
    {"Crop Top", 99, 72, 97, KeyValue::Text, KeyHolder::ControlText, GadgetCropTop, nullptr, "0", LoadStep::ManualCrop, 0},
    {"Crop Left", 100, 73, 98, KeyValue::Text, KeyHolder::ControlText, GadgetCropLeft, nullptr, "0", LoadStep::ManualCrop, 0},
    {"Crop Bottom", 101, 74, 99, KeyValue::Text, KeyHolder::ControlText, GadgetCropBottom, nullptr, "0", LoadStep::ManualCrop, 0},
    {"Crop Right", 102, 75, 100, KeyValue::Text, KeyHolder::ControlText, GadgetCropRight, nullptr, "0", LoadStep::ManualCrop, 0},
    {"Manual Width", 103, 76, 101, KeyValue::Text, KeyHolder::ControlText, GadgetManualWidth, nullptr, "720", LoadStep::ManualCrop, 0},
    {"Manual Height", 104, 77, 102, KeyValue::Text, KeyHolder::ControlText, GadgetManualHeight, nullptr, "576", LoadStep::ManualCrop, 0},
    {"Audio Track Name 1", 105, 78, 103, KeyValue::Text, KeyHolder::Global, 0, &audioLanguage1, "und", LoadStep::AudioOptions, 0},
    {"Audio Track Desc 1", 106, 80, 105, KeyValue::Text, KeyHolder::Global, 0, &audioTrackName1, "", LoadStep::AudioOptions, 0},
    {"Nero Profiles 1", 107, 81, 106, KeyValue::Text, KeyHolder::Global, 0, &neroProfile1, "AUTO", LoadStep::AudioOptions, 0},
    {"Nero Encoding Mode 1", 108, 82, 107, KeyValue::Text, KeyHolder::Global, 0, &neroMode1, "Quality", LoadStep::AudioOptions, 0},
    {"CCT Profiles 1", 109, 83, 108, KeyValue::Text, KeyHolder::Global, 0, &cctProfile1, "AUTO", LoadStep::AudioOptions, 0},
    {"Channel Options 1", 110, 84, 109, KeyValue::Text, KeyHolder::Global, 0, &cctChannelOption1, "AUTO", LoadStep::AudioOptions, 0},
    {"MP3 Settings 1", 111, 85, 110, KeyValue::Text, KeyHolder::Global, 0, &mp3Mode1, "ABR", LoadStep::AudioOptions, 0},
    {"Windows Media Audio", 112, 86, 111, KeyValue::Text, KeyHolder::Global, 0, &wmaCodec, "AUTO", LoadStep::AudioOptions, 0},
    {"Windows Media Channel", 113, 88, 112, KeyValue::Text, KeyHolder::Global, 0, &wmaChannels, "AUTO", LoadStep::AudioOptions, 0},
    {"Normalize Audio 1", 114, 89, 113, KeyValue::Integer, KeyHolder::FlagNumber, 0, &normalizeAudio1, "1", LoadStep::AudioOptions, 0},
    {"Frequency 1", 115, 90, 114, KeyValue::Text, KeyHolder::Global, 0, &audioFrequency1, "AUTO", LoadStep::AudioOptions, 0},
    {"Tempo 1", 116, 91, 115, KeyValue::Text, KeyHolder::Global, 0, &audioTempo1, "NONE", LoadStep::AudioOptions, 0},
    {"Pitch 1", 117, 92, 116, KeyValue::Text, KeyHolder::Global, 0, &audioPitch1, "NONE", LoadStep::AudioOptions, 0},
    {"OtherADD 1", 118, 93, 117, KeyValue::Text, KeyHolder::Global, 0, &extraAudioLine1, "", LoadStep::AudioOptions, 0},
    {"Audio Track Name 2", 119, 94, 118, KeyValue::Text, KeyHolder::Global, 0, &audioLanguage2, "und", LoadStep::AudioOptions, 0},
    {"Audio Track Desc 2", 120, 95, 119, KeyValue::Text, KeyHolder::Global, 0, &audioTrackName2, "", LoadStep::AudioOptions, 0},
    {"Nero Profiles 2", 121, 96, 120, KeyValue::Text, KeyHolder::Global, 0, &neroProfile2, "AUTO", LoadStep::AudioOptions, 0},
    {"Nero Encoding Mode 2", 122, 97, 121, KeyValue::Text, KeyHolder::Global, 0, &neroMode2, "Quality", LoadStep::AudioOptions, 0},
    {"CCT Profiles 2", 123, 98, 122, KeyValue::Text, KeyHolder::Global, 0, &cctProfile2, "AUTO", LoadStep::AudioOptions, 0},
    {"Channel Options 2", 124, 99, 123, KeyValue::Text, KeyHolder::Global, 0, &cctChannelOption2, "AUTO", LoadStep::AudioOptions, 0},
    {"MP3 Settings 2", 125, 100, 124, KeyValue::Text, KeyHolder::Global, 0, &mp3Mode2, "ABR", LoadStep::AudioOptions, 0},
    {"Normalize Audio 2", 126, 101, 125, KeyValue::Integer, KeyHolder::FlagNumber, 0, &normalizeAudio2, "1", LoadStep::AudioOptions, 0},
    {"Frequency 2", 127, 102, 126, KeyValue::Text, KeyHolder::Global, 0, &audioFrequency2, "AUTO", LoadStep::AudioOptions, 0},
    {"Tempo 2", 128, 103, 127, KeyValue::Text, KeyHolder::Global, 0, &audioTempo2, "NONE", LoadStep::AudioOptions, 0},
    {"Pitch 2", 129, 104, 128, KeyValue::Text, KeyHolder::Global, 0, &audioPitch2, "NONE", LoadStep::AudioOptions, 0},
    {"OtherADD 2", 130, 105, 129, KeyValue::Text, KeyHolder::Global, 0, &extraAudioLine2, "", LoadStep::AudioOptions, 0},
    {"Nero 2 Pass Encoding 1 track", 131, 106, 130, KeyValue::Text, KeyHolder::Global, 0, &neroTwoPass1, "", LoadStep::AudioOptions, 0},
    {"Nero 2 Pass Encoding 2 track", 132, 107, 131, KeyValue::Text, KeyHolder::Global, 0, &neroTwoPass2, "", LoadStep::AudioOptions, 0},
    {"Enable ChangeFps", 133, 0, 132, KeyValue::Text, KeyHolder::ControlText, GadgetChangeFpsMode, nullptr, "NONE", LoadStep::Controls, 0},
    {"Changed FPS Value", 134, 0, 133, KeyValue::Text, KeyHolder::ControlText, GadgetChangeFpsValue, nullptr, "NONE", LoadStep::Controls, 0},
    {"engage keep_bitstream_ar_info", 135, 110, 134, KeyValue::Integer, KeyHolder::ControlState, GadgetKeepBitstreamAr, nullptr, "0", LoadStep::Extras, KeyEnableWhenSet},
    {"Number of Threads to use", 136, 111, 135, KeyValue::Integer, KeyHolder::ControlState, GadgetThreads, nullptr, "0", LoadStep::Extras, 0},
    {"SoundOut Ogg", 137, 0, 136, KeyValue::Text, KeyHolder::Global, 0, &soundOutOgg, "", LoadStep::AudioOptions, KeyOnlyWhenS},
    {"SoundOut Ogg Bitrate", 138, 0, 137, KeyValue::Text, KeyHolder::Global, 0, &soundOutOggBitrate, "", LoadStep::AudioOptions, KeyCompanion},
    {"SoundOut FLAAC", 139, 0, 138, KeyValue::Text, KeyHolder::Global, 0, &soundOutFlac, "", LoadStep::AudioOptions, KeyOnlyWhenS},
    {"SoundOut FLAAC Compression", 140, 0, 139, KeyValue::Text, KeyHolder::Global, 0, &soundOutFlacCompression, "", LoadStep::AudioOptions, KeyCompanion},
    {"SoundOut WAVEXT", 141, 0, 140, KeyValue::Text, KeyHolder::Global, 0, &soundOutWavExt, "", LoadStep::AudioOptions, KeyOnlyWhenS},
    {"SoundOut MP2", 142, 0, 141, KeyValue::Text, KeyHolder::Global, 0, &soundOutMp2, "", LoadStep::AudioOptions, KeyOnlyWhenS},
    {"SoundOut MP2 Bitrate", 143, 0, 142, KeyValue::Text, KeyHolder::Global, 0, &soundOutMp2Bitrate, "", LoadStep::AudioOptions, KeyCompanion},
    {"SoundOut S.F. WAVE64", 144, 0, 143, KeyValue::Text, KeyHolder::Global, 0, &soundOutWave64, "", LoadStep::AudioOptions, KeyOnlyWhenS},
};

}  // namespace

std::span<const SettingsKey> SettingsKeys() { return kKeys; }

int KeyPosition(const SettingsKey& key, SettingsKind kind) {
  switch (kind) {
    case SettingsKind::Defaults: return key.defaultsAt;
    case SettingsKind::Preset: return key.presetAt;
    case SettingsKind::QueueJob: return key.queueAt;
  }
  return 0;
}

std::string KeySpelling(const SettingsKey& key, SettingsKind kind) {
  const std::string name = key.name;
  if (name == "Last Line AVS Script" && kind == SettingsKind::Defaults) return "Last line AVS Script";
  return name;
}

const SettingsKey* FindSettingsKey(const std::string& name) {
  for (const SettingsKey& key : kKeys)
    if (strcasecmp(key.name, name.c_str()) == 0) return &key;
  return nullptr;
}

}  // namespace tolvana
