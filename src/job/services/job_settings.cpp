/*
 * Turns what the window holds when asked into a JobSettings value. Tables pair a control or a kept
 * global with the member that receives it, and TakeJobSettings walks them, then fills by hand what
 * does not fit a table. KeptWindowValue uses one of the tables the other way, from a member to the
 * window's own string. A new setting of a kind listed here needs a row in its table; without one,
 * the member keeps whatever JobSettings starts with.
 */
#include "job/services/job_settings.h"

#include <cstdlib>
#include <string>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "platform/gui/gui.h"

namespace tolvana {

namespace {

// The settings of one kind, each with its control.
template <typename Value>
struct SettingControl {
  int control;
  // Names a member, not an object, so one constant table serves every JobSettings being filled.
  // Value keeps a bool member out of a table of texts.
  Value JobSettings::*setting;
};

// Texts as the controls show them.
constexpr SettingControl<std::string> textSettings[] = {
    {GadgetSourceFile, &JobSettings::sourceFile},
    {GadgetOutputName, &JobSettings::outputName},
    {GadgetEndAction, &JobSettings::endAction},
    {GadgetDvdDrive, &JobSettings::dvdDrive},
    {GadgetDvdPgc, &JobSettings::dvdPgc},
    {GadgetContainer, &JobSettings::container},
    {GadgetEncoder, &JobSettings::encoder},
    {GadgetProfile, &JobSettings::profile},
    {GadgetFfmpegEncoding, &JobSettings::ffmpegEncoding},
    {GadgetProfileEditor, &JobSettings::profileText},
    {GadgetSizePreset, &JobSettings::sizePreset},
    {GadgetFileCount, &JobSettings::fileCount},
    {GadgetBitrate, &JobSettings::bitrate},
    {GadgetQuality, &JobSettings::quality},
    {GadgetCrfTestValue, &JobSettings::crfTestValue},
    {GadgetOversizePercent, &JobSettings::oversizePercent},
    {GadgetUndersizePercent, &JobSettings::undersizePercent},
    {GadgetCompCheckPercent, &JobSettings::compCheckPercent},
    {GadgetMatrix, &JobSettings::matrix},
    {GadgetSar, &JobSettings::sar},
    {GadgetCustomOptions, &JobSettings::customOptions},
    {GadgetAqMode, &JobSettings::aqModeText},
    {GadgetAqStrength, &JobSettings::aqStrengthText},
    {GadgetPsyRd, &JobSettings::psyRdText},
    {GadgetOutputWidth, &JobSettings::outputWidth},
    {GadgetResizer, &JobSettings::resizer},
    {GadgetDeinterlacer, &JobSettings::deinterlacer},
    {GadgetChangeFpsValue, &JobSettings::changeFpsValue},
    {GadgetChangeFpsMode, &JobSettings::changeFpsMode},
    {GadgetInputAspect, &JobSettings::inputAspect},
    {GadgetCropTop, &JobSettings::cropTop},
    {GadgetCropBottom, &JobSettings::cropBottom},
    {GadgetCropLeft, &JobSettings::cropLeft},
    {GadgetCropRight, &JobSettings::cropRight},
    {GadgetManualWidth, &JobSettings::manualWidth},
    {GadgetManualHeight, &JobSettings::manualHeight},
    {GadgetFieldOrder, &JobSettings::fieldOrder},
    {GadgetTfmPp, &JobSettings::tfmPp},
    {GadgetColorConversion, &JobSettings::colorConversion},
    {GadgetFilter, &JobSettings::filter},
    {GadgetMvDegrain, &JobSettings::mvDegrain},
    {GadgetLastAvsLine, &JobSettings::lastAvsLine},
    {GadgetQmtrimUnsaw, &JobSettings::qmtrimUnsaw},
    {GadgetQmtrimCValue, &JobSettings::qmtrimCValue},
    {GadgetQmtrimMotionLevels, &JobSettings::qmtrimMotionLevels},
    {GadgetQmtrimScript, &JobSettings::qmtrimScript},
    {GadgetMuxTool, &JobSettings::muxTool},
    {GadgetMuxAspect, &JobSettings::muxAspect},
    {GadgetMuxWidth, &JobSettings::muxWidth},
    {GadgetMuxHeight, &JobSettings::muxHeight},
    {GadgetMovieTitle, &JobSettings::movieTitle},
};

// Check boxes.
constexpr SettingControl<bool> checkSettings[] = {
    {GadgetDirectShowAudioOnly, &JobSettings::directShowAudioOnly},
    {GadgetDirectShowAudioVideo, &JobSettings::directShowAudioVideo},
    {GadgetUseVobSubDll, &JobSettings::useVobSubDll},
    {GadgetSpecifyBitrate, &JobSettings::specifyBitrate},
    {GadgetSpecifyQuality, &JobSettings::specifyQuality},
    {GadgetUseEditedProfile, &JobSettings::useEditedProfile},
    {GadgetCustomCompCheck, &JobSettings::customCompCheck},
    {GadgetUseCrfForAutoresize, &JobSettings::useCrfForAutoresize},
    {GadgetThirdPass, &JobSettings::thirdPass},
    {GadgetHqFirstPass, &JobSettings::hqFirstPass},
    {GadgetShowEncStats, &JobSettings::showEncStats},
    {GadgetPauseBeforeEncoding, &JobSettings::pauseBeforeEncoding},
    {GadgetXvidCartoon, &JobSettings::xvidCartoon},
    {GadgetXvidGreyscale, &JobSettings::xvidGreyscale},
    {GadgetManualCropResize, &JobSettings::manualCropResize},
    {GadgetMultipleAutoresize, &JobSettings::multipleAutoresize},
    {GadgetAutoAdjustCrf, &JobSettings::autoAdjustCrf},
    {GadgetAnamorphic, &JobSettings::anamorphic},
    {GadgetManualCrop, &JobSettings::manualCrop},
    {GadgetMod16Crop, &JobSettings::mod16Crop},
    {GadgetForceItu, &JobSettings::forceItu},
    {GadgetHqDeinterlace, &JobSettings::hqDeinterlace},
    {GadgetNoColormatrix, &JobSettings::noColormatrix},
    {GadgetMvDenoise, &JobSettings::mvDenoise},
    {GadgetLimiter, &JobSettings::limiter},
    {GadgetAvsGreyscale, &JobSettings::avsGreyscale},
    {GadgetUseLastAvsLine, &JobSettings::useLastAvsLine},
    {GadgetAllowAvsCheck, &JobSettings::allowAvsCheck},
    {GadgetPreProcessLossless, &JobSettings::preProcessLossless},
    {GadgetUseFfmpegSource, &JobSettings::useFfmpegSource},
    {GadgetUseProjectX, &JobSettings::useProjectX},
    {GadgetCustomProjectXIni, &JobSettings::customProjectXIni},
    {GadgetUseQmtrim, &JobSettings::useQmtrim},
    {GadgetUseHgavs, &JobSettings::useHgavs},
    {GadgetKeepBitstreamAr, &JobSettings::keepBitstreamAr},
    {GadgetBurnSubtitle, &JobSettings::burnSubtitle},
    {GadgetHideSubtitles, &JobSettings::hideSubtitles},
    {GadgetOnlyForcedSubs, &JobSettings::onlyForcedSubs},
    {GadgetPrepareOnly, &JobSettings::prepareOnly},
    {GadgetKeepTempNoMux, &JobSettings::keepTempNoMux},
    {GadgetDeleteTemp, &JobSettings::deleteTemp},
};

// What the dialogs and the settings files keep beside the controls: the
// output folder, the chapter editor, the preview's Tweak and end frame, the
// constant-quality dialog, the first track's SoundOut outputs, the external
// audio files and the external subtitles.
constexpr struct KeptSetting {
  // The address of the window's live string, not its content: the table can be constant while the
  // strings change, and KeptWindowValue can hand the string out for writing.
  std::string* value;
  // Also the search key of KeptWindowValue, which takes the first match, so a member should stand
  // in one row.
  std::string JobSettings::*setting;
} keptSettings[] = {
    {&outputDir, &JobSettings::outputDir},
    {&chapterFile, &JobSettings::chapterFile},
    {&chapterSaved, &JobSettings::chapterSaved},
    {&tweakEnabled, &JobSettings::tweakEnabled},
    {&tweakHue, &JobSettings::tweakHue},
    {&tweakSaturation, &JobSettings::tweakSaturation},
    {&tweakBrightness, &JobSettings::tweakBrightness},
    {&tweakContrast, &JobSettings::tweakContrast},
    {&cqGoUnlimited, &JobSettings::cqGoUnlimited},
    {&cqHitMediaSize, &JobSettings::cqHitMediaSize},
    {&cqQuantizer, &JobSettings::cqQuantizer},
    {&cqSplitSize, &JobSettings::cqSplitSize},
    {&sizeModeText, &JobSettings::sizeModeText},
    {&trimEndFrame, &JobSettings::trimEndFrame},
    {&soundOutOgg, &JobSettings::soundOutOgg},
    {&soundOutOggBitrate, &JobSettings::soundOutOggBitrate},
    {&soundOutFlac, &JobSettings::soundOutFlac},
    {&soundOutFlacCompression, &JobSettings::soundOutFlacCompression},
    {&soundOutWavExt, &JobSettings::soundOutWavExt},
    {&soundOutMp2, &JobSettings::soundOutMp2},
    {&soundOutMp2Bitrate, &JobSettings::soundOutMp2Bitrate},
    {&soundOutWave64, &JobSettings::soundOutWave64},
    {&externalAudio1, &JobSettings::externalAudio1},
    {&externalAudio2, &JobSettings::externalAudio2},
    {&externalAudioChosen, &JobSettings::externalAudioChosen},
    {&externalSubtitleList, &JobSettings::externalSubtitleList},
    {&externalSubtitlePath, &JobSettings::externalSubtitlePath},
};

// Positions of combos and values of spins.
constexpr SettingControl<int> stateSettings[] = {
    {GadgetDelayHandling, &JobSettings::delayHandling},
    {GadgetDvdPgc, &JobSettings::dvdPgcIndex},
    {GadgetThreads, &JobSettings::threads},
    {GadgetAqMode, &JobSettings::aqMode},
    {GadgetAqStrength, &JobSettings::aqStrength},
    {GadgetPsyRd, &JobSettings::psyRd},
    {GadgetDeblock, &JobSettings::deblock},
};

// The options of the Audio Options dialogs, each with the values that keep
// it for track 1 and track 2.
struct TrackOption {
  std::string AudioTrackChoice::*setting;
  // Index 0 belongs to track 1 and index 1 to track 2, in step with audioTrackControls. Entries
  // swapped within a row would still compile and give each track the other's option.
  const std::string* values[2];
};

const TrackOption trackOptions[] = {
    {&AudioTrackChoice::audioLanguage, {&audioLanguage1, &audioLanguage2}},
    {&AudioTrackChoice::audioTrackName, {&audioTrackName1, &audioTrackName2}},
    {&AudioTrackChoice::neroProfile, {&neroProfile1, &neroProfile2}},
    {&AudioTrackChoice::neroMode, {&neroMode1, &neroMode2}},
    {&AudioTrackChoice::neroTwoPass, {&neroTwoPass1, &neroTwoPass2}},
    {&AudioTrackChoice::cctProfile, {&cctProfile1, &cctProfile2}},
    {&AudioTrackChoice::cctChannelOption, {&cctChannelOption1, &cctChannelOption2}},
    {&AudioTrackChoice::mp3Mode, {&mp3Mode1, &mp3Mode2}},
    {&AudioTrackChoice::normalizeAudio, {&normalizeAudio1, &normalizeAudio2}},
    {&AudioTrackChoice::audioFrequency, {&audioFrequency1, &audioFrequency2}},
    {&AudioTrackChoice::audioTempo, {&audioTempo1, &audioTempo2}},
    {&AudioTrackChoice::audioPitch, {&audioPitch1, &audioPitch2}},
    {&AudioTrackChoice::extraAudioLine, {&extraAudioLine1, &extraAudioLine2}},
};

// Reads the part of a track that has controls. The options of trackOptions still have their
// initial values in the result; TakeJobSettings adds them afterwards.
AudioTrackChoice TakeAudioTrack(const AudioTrackControls& c) {
  AudioTrackChoice t;
  t.track = gui::GetText(c.track);
  t.trackIndex = gui::GetState(c.track);
  t.codec = gui::GetText(c.codec);
  t.channelMode = gui::GetText(c.channelMode);
  t.bitrate = gui::GetText(c.bitrate);
  t.bitrateSlider = gui::GetState(c.bitrateSlider);
  return t;
}

}  // namespace

// The rows are filled by position, so their entries have to keep the member order of
// AudioTrackControls. ChangeAudioTrackChoice indexes the array with track - 1: track 2 is row 1.
const AudioTrackControls audioTrackControls[2] = {
    {GadgetAudioTrack1, GadgetAudioCodec1, GadgetChannelMode1, GadgetAudioBitrateValue1, GadgetAudioBitrateSlider1},
    {GadgetAudioTrack2, GadgetAudioCodec2, GadgetChannelMode2, GadgetAudioBitrateValue2, GadgetAudioBitrateSlider2},
};

// The result keeps no link to the window: a control or kept string changed afterwards does not
// reach settings already taken. The controls are read one after another, so the values belong
// together only if nothing changes them during the call.
JobSettings TakeJobSettings() {
  JobSettings s;
  // Texts are taken without parsing or checking, so a number such as "1500" stays text for its
  // reader to convert.
  for (const auto& [control, setting] : textSettings) s.*setting = gui::GetText(control);
  // State 1 alone counts as ticked; another state gives false. ChangeJobChoice uses the same 1 and
  // 0 when it sets a check box.
  for (const auto& [control, setting] : checkSettings) s.*setting = gui::GetState(control) == 1;
  // GadgetDvdPgc, GadgetAqMode, GadgetAqStrength and GadgetPsyRd stand in the text table too; text
  // and state land in separate members, such as aqModeText and aqMode.
  for (const auto& [control, setting] : stateSettings) s.*setting = gui::GetState(control);
  for (int i = 0; i < 2; ++i) {
    // This assignment replaces the whole track, so it has to come before the options: after them
    // it would put language, track name and the rest back to their initial values.
    s.audioTracks[i] = TakeAudioTrack(audioTrackControls[i]);
    // For i = 1, the neroMode row copies neroMode2 into audioTracks[1].neroMode.
    for (const TrackOption& option : trackOptions) s.audioTracks[i].*option.setting = *option.values[i];
  }
  s.subtitleTracks[0] = {gui::GetText(GadgetSubtitleTrack1), gui::GetState(GadgetSubtitleTrack1)};
  s.subtitleTracks[1] = {gui::GetText(GadgetSubtitleTrack2), gui::GetState(GadgetSubtitleTrack2)};
  // A count is neither a text nor a state, so it has no table; it belongs to the same list as
  // dvdPgc and dvdPgcIndex.
  s.dvdPgcCount = gui::CountItems(GadgetDvdPgc);
  // Copies the strings as they are now. When a job later calls ChangeKeptChoice, its copy changes
  // and these globals stay.
  for (const auto& [value, setting] : keptSettings) s.*setting = *value;
  // Copied by hand because it has no row in keptSettings, which also puts it out of
  // KeptWindowValue's reach.
  s.previewFps = previewFps;
  return s;
}

// Returns the window's global itself, so an assignment through the reference changes what the next
// TakeJobSettings copies; settings already taken stay as they are. With &JobSettings::chapterFile
// the search passes the outputDir row and stops at the second, giving chapterFile.
std::string& KeptWindowValue(std::string JobSettings::*setting) {
  for (const KeptSetting& kept : keptSettings)
    if (kept.setting == setting) return *kept.value;
  // Another text member, &JobSettings::encoder for example, compiles as an argument but ends the
  // whole program here, since there is no string to refer to.
  std::abort();  // only the settings of keptSettings have a value of the window's
}

}  // namespace tolvana
