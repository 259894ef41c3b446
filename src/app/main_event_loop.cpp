#include "app/main_event_loop.h"

#include "app/audio_codec_choices.h"
#include "app/audio_options_dialog.h"
#include "app/chapter_editor.h"
#include "app/constant_quality_dialog.h"
#include "app/container_codec_choice.h"
#include "app/control_reactions.h"
#include "app/job_queue.h"
#include "app/pending_procedures.h"
#include "app/preview_window.h"
#include "app/profile_editor.h"
#include "app/queue_files.h"
#include "app/queue_runner.h"
#include "app/settings_loaders.h"
#include "app/settings_writers.h"
#include "app/small_actions.h"
#include "app/source_output_selection.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/state/path_text.h"
#include "app/tool_progress_line.h"
#include "avisynth/avisynth_globals.h"
#include "job/dvd/dvd_structure_analysis.h"
#include "job/encoding_job.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/interlace/interlace_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/services/end_program.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "job/services/job_threads.h"
#include "job/work_folder.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/ini/settings_values.h"
#include "platform/system/system.h"
#include "video/pending_video_runners.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"

namespace tolvana {

namespace {

// The project's pages behind the three links of the Basic Settings tab.
constexpr const char* WikiPageAddress = "https://tolvana.example/wiki";
constexpr const char* EnglishThreadAddress = "https://tolvana.example/forum/english";
constexpr const char* ItalianThreadAddress = "https://tolvana.example/forum/italiano";

constexpr const char* HiddenOptionsTitle = "Tolvana - Hidden Options";

constexpr int Red = gui::Rgb(255, 0, 0);
constexpr int Blue = gui::Rgb(0, 153, 255);
constexpr int Green = gui::Rgb(0, 204, 51);

void DisableControls(std::initializer_list<int> controls, bool disable) {
  for (const int control : controls) gui::DisableControl(control, disable);
}

// ---- reactions of the dispatch table ----

void ReactManualCropResize() {
  DisableControls(
      {GadgetCropTop, GadgetCropBottom, GadgetCropLeft, GadgetCropRight, GadgetManualWidth, GadgetManualHeight},
      gui::GetState(GadgetManualCropResize) == 0);
  ToggleManualCropResize();
}

void ReactManualCrop() {
  DisableControls({GadgetCropTop, GadgetCropBottom, GadgetCropLeft, GadgetCropRight},
                  gui::GetState(GadgetManualCrop) == 0);
}

void ReactAnamorphic() { gui::SetText(GadgetOutputWidth, "AutoCrop Only"); }

// One job at a time: neither beside a running job nor beside the queue runner,
// whose jobs use the same output folders.
void ReactStartEncoding() {
  if (batchThread != 0 && ThreadRunning(batchThread) && !EncodingJobRunning()) {
    gui::SetText(StatusBarMain, QueueRunningText);
    return;
  }
  const int thread = StartEncodingJobThread();
  if (thread == 0) {
    gui::SetText(StatusBarMain, EncodingJobRunning()     ? JobAlreadyRunningText
                                : InterlaceTestRunning() ? InterlaceTestRunningText
                                                         : "The encoding job could not be started");
    return;
  }
  jobThread = thread;
  ShowToolProgressWhile(EncodingJobRunning);
}

void ReactAddToQueue() {
  AddJobToQueue();
  gui::DisableControl(GadgetStartEncoding, true);
  gui::DisableControl(GadgetStartQueue, false);
}

// One job at a time: the queue's jobs do not start beside a job of the window.
void ReactStartQueue() {
  if (EncodingJobRunning() || InterlaceTestRunning()) {
    gui::SetText(StatusBarMain, EncodingJobRunning() ? JobAlreadyRunningText : InterlaceTestRunningText);
    return;
  }
  const int thread = StartQueueRunnerThread();
  if (thread == 0) {
    gui::SetText(StatusBarMain, QueueRunning() ? QueueAlreadyRunningText : "The queue could not be started");
    return;
  }
  gui::DisableControl(GadgetStartQueue, true);
  gui::DisableControl(GadgetAddToQueue, true);
  batchThread = thread;
  ThreadRunning(batchThread);
}

void ReactClearJobs() {
  ClearJobList();
  gui::DisableControl(GadgetStartQueue, false);
  gui::DisableControl(GadgetAddToQueue, false);
}

void ReactAbout() { OpenWithDefaultProgram(appDir + "License.txt", ""); }

void ReactProfile() {
  gui::SetState(GadgetUseEditedProfile, 0);
  RefreshFirstTrackAudioChoices();
  RefreshSecondTrackAudioChoices();
  ApplySelectedProfile();
}

// The width and resizer choices: their reaction on a chosen item, then on
// every event the hint for the choice that keeps the source's shape.
void ShowHintWhen(int control, const char* text) {
  gui::SetText(StatusBarMain, "");
  if (gui::GetText(control) == text) gui::SetText(StatusBarMain, AnamorphicHintText);
}
void ReactOutputWidth() {
  if (eventType == gui::TypeItemChosen) UpdateForWidth();
  ShowHintWhen(GadgetOutputWidth, "Original");
}
void ReactResizer() {
  if (eventType == gui::TypeItemChosen) UpdateForResizer();
  ShowHintWhen(GadgetResizer, "NONE");
}

void ReactContainer() {
  UpdateForContainer();
  UpdateForEncoder();
}

void ReactLoadPreset() { LoadPresetSettings(gui::GetText(GadgetPresetList)); }

void ReactSavePreset() {
  sampleIniPath = gui::SaveFileRequester("Save Cofiguration", appDir + "Sample.ini", "Ini (*.ini)|*.ini");
  if (!sampleIniPath.empty()) SavePresetSettings(sampleIniPath);
}

void ReactCqTune() {
  const std::string codec = gui::GetText(GadgetEncoder);
  if (codec == "XviD" || codec == "X264" || codec == "DivX") RunConstantQualityDialog(codec);
}

void ReactFfmpegEncoding() {
  gui::SetText(GadgetAudioCodec1, "LAME");
  RefreshFirstTrackAudioChoices();
}

void ReactQmtrimHgavs() {
  UpdateQmtrimHgavsControls();
  gui::SetText(GadgetFilter, "NONE");
}

void ReactEditLvl() { OpenWithDefaultProgram(appDir + "exe/script/" + gui::GetText(GadgetQmtrimScript), appDir); }

void ReactAllProfiles() { LoadProfileList(gui::GetText(GadgetEncoder)); }

// The test writes into outputDir + "temp/": made as a job's work folder when
// it is missing, so that the next job takes it again. The loop looks once
// whether the new thread has already ended and goes on.
// The test and a job refuse each other: both work in the output folder's
// work folder and set the interlace verdicts.
void ReactTestDeint() {
  if (EncodingJobRunning() || QueueRunning()) {
    gui::SetText(StatusBarMain, TestDeintRefusedText);
    return;
  }
  MakeWorkFolderIfMissing(outputDir);
  const int thread = StartInterlaceTestThread(RunInterlaceTest);
  if (thread == 0) {
    gui::SetText(StatusBarMain, InterlaceTestRunning() ? InterlaceTestRunningText : TestDeintRefusedText);
    return;
  }
  helperThread = thread;
  ThreadRunning(helperThread);
}

void OpenWikiPage() { OpenWithDefaultProgram(WikiPageAddress, ""); }
void OpenEnglishThread() { OpenWithDefaultProgram(EnglishThreadAddress, ""); }
void OpenItalianThread() { OpenWithDefaultProgram(ItalianThreadAddress, ""); }

using DO = DispatchOn;

// A reaction that is not built yet is its stand-in (src/not_built/), which
// says so in the status bar.
constexpr DispatchRow dispatchTable[] = {
    {GadgetEncoder, DO::ItemChosen, UpdateForEncoder},
    {GadgetChooseSource, DO::AnyEvent, ChooseSourceFile},
    {GadgetManualCropResize, DO::AnyEvent, ReactManualCropResize},
    {GadgetManualCrop, DO::AnyEvent, ReactManualCrop},
    {GadgetCropTop, DO::AnyEvent, ColourCropFields},
    {GadgetCropBottom, DO::AnyEvent, ColourCropFields},
    {GadgetCropLeft, DO::AnyEvent, ColourCropFields},
    {GadgetCropRight, DO::AnyEvent, ColourCropFields},
    {GadgetAnamorphic, DO::AnyEvent, ReactAnamorphic},
    {GadgetManualWidth, DO::AnyEvent, CheckManualSizeDivisibility},
    {GadgetManualHeight, DO::AnyEvent, CheckManualSizeDivisibility},
    {GadgetCheckDvdDrive, DO::AnyEvent, AnalyseDvdDrive},
    {GadgetChooseOutput, DO::AnyEvent, ChooseOutputFolder},
    {GadgetStartEncoding, DO::AnyEvent, ReactStartEncoding},
    {GadgetAudioCodec1, DO::ItemChosen, RefreshFirstTrackAudioChoices},
    {GadgetAudioCodec2, DO::ItemChosen, RefreshSecondTrackAudioChoices},
    {GadgetAbout, DO::AnyEvent, ReactAbout},
    {GadgetUseCrfForAutoresize, DO::AnyEvent, ToggleCrfForAutoresize},
    {GadgetCustomCompCheck, DO::AnyEvent, ToggleCustomCompressionCheck},
    {GadgetSpecifyBitrate, DO::AnyEvent, ToggleSpecifyBitrate},
    {GadgetProfile, DO::ItemChosen, ReactProfile},
    {GadgetReloadProfile, DO::AnyEvent, ApplySelectedProfile},
    {GadgetSaveProfile, DO::AnyEvent, SaveEditedProfile},
    {GadgetSizePreset, DO::ItemChosen, UpdateSizeControls},
    {GadgetFileCount, DO::AnyEvent, UpdateSizeControls},
    {GadgetSaveSettings, DO::AnyEvent, SaveDefaultSettings},
    {GadgetAddToQueue, DO::AnyEvent, ReactAddToQueue},
    {GadgetStartQueue, DO::AnyEvent, ReactStartQueue},
    {GadgetClearJobs, DO::AnyEvent, ReactClearJobs},
    {GadgetOutputWidth, DO::AnyEvent, ReactOutputWidth},
    {GadgetResizer, DO::AnyEvent, ReactResizer},
    {GadgetCustomOptions, DO::AnyEvent, ShowCommandLinePreview},
    {GadgetUseEditedProfile, DO::AnyEvent, SaveProfileEdits},
    {GadgetContainer, DO::ItemChosen, ReactContainer},
    {GadgetBurnSubtitle, DO::AnyEvent, ToggleBurnSubtitle},
    {GadgetDvdPgc, DO::ItemChosen, ListPgcTracks},
    {GadgetUseLastAvsLine, DO::AnyEvent, ToggleLastAvsLine},
    {GadgetAutoAdjustCrf, DO::AnyEvent, ToggleAutoAdjustCrf},
    {GadgetMatrix, DO::AnyEvent, ShowCommandLinePreview},
    {GadgetUseProjectX, DO::AnyEvent, UpdateDelayForProjectX},
    {GadgetDonate, DO::AnyEvent, OpenDonationPage},
    {GadgetClearLog, DO::AnyEvent, ClearLogWindow},
    {GadgetDeleteJob, DO::AnyEvent, DeleteQueuedJob},
    {GadgetJobList, DO::AnyEvent, UpdateQueuedJobButtons},  // a job selected or not
    {GadgetAudioOptions1, DO::AnyEvent, RunFirstTrackAudioOptions},
    {GadgetAudioOptions2, DO::AnyEvent, RunSecondTrackAudioOptions},
    {GadgetSaveLog, DO::AnyEvent, SaveLogToFile},
    {GadgetAudioBitrateSlider1, DO::AnyEvent, RefreshFirstTrackAudioChoices},
    {GadgetAudioBitrateSlider2, DO::AnyEvent, RefreshSecondTrackAudioChoices},
    {GadgetSpecifyQuality, DO::AnyEvent, ToggleSpecifyQuality},
    {GadgetExternalSubtitle, DO::AnyEvent, ChooseExternalSubtitle},
    {GadgetLoadPreset, DO::AnyEvent, ReactLoadPreset},
    {GadgetSavePreset, DO::AnyEvent, ReactSavePreset},
    {GadgetWikiLink, DO::AnyEvent, OpenWikiPage},
    {GadgetForumLinkEnglish, DO::AnyEvent, OpenEnglishThread},
    {GadgetForumLinkItalian, DO::AnyEvent, OpenItalianThread},
    {GadgetEditJob, DO::AnyEvent, EditQueuedJob},
    {GadgetResaveJob, DO::AnyEvent, ResaveQueuedJob},
    {GadgetMuxHeight, DO::AnyEvent, UpdateMuxAspectControl},
    {GadgetMuxWidth, DO::AnyEvent, UpdateMuxAspectControl},
    {GadgetFfmpegEncoding, DO::ItemChosen, ReactFfmpegEncoding},
    {GadgetTestDeint, DO::AnyEvent, ReactTestDeint},
    {GadgetPreview, DO::AnyEvent, StartPreviewWindow},  // the thread to helperThread
    {GadgetUseQmtrim, DO::AnyEvent, ReactQmtrimHgavs},
    {GadgetUseHgavs, DO::AnyEvent, ReactQmtrimHgavs},
    {GadgetEditLvl, DO::AnyEvent, ReactEditLvl},
    {GadgetFullCompressionTest, DO::AnyEvent, ToggleFullCompressionTest},
    {GadgetChapter, DO::AnyEvent, StartChapterEditor},  // the thread to helperThread
    {GadgetAllProfiles, DO::AnyEvent, ReactAllProfiles},
    {GadgetExternalAudio, DO::AnyEvent, ResetExternalAudio},
    {GadgetCqTune, DO::AnyEvent, ReactCqTune},
    {GadgetAqStrength, DO::AnyEvent, ShowCommandLinePreview},
    {GadgetAqMode, DO::AnyEvent, ShowCommandLinePreview},
};

void DispatchControlEvent(const gui::Event& event) {
  eventType = event.type;
  for (const DispatchRow& row : dispatchTable) {
    if (row.control != event.control) continue;
    if (row.reaction && (row.on == DispatchOn::AnyEvent || eventType == gui::TypeItemChosen)) row.reaction();
    return;
  }
}

void RegisterShortcuts() {
  gui::AddKeyboardShortcut(WindowMain, gui::ShortcutControl | gui::ShortcutF(9), ShortcutHiddenVfw);
  gui::AddKeyboardShortcut(WindowMain, gui::ShortcutControl | gui::ShortcutF(10), ShortcutHiddenHcenc);
}

// A hidden option goes on ("s") when its encoder is there, and says so either
// way; once on, the container's codec list offers the encoder.
void SwitchHiddenOption(std::string& option, bool encoderPresent, const std::string& missingText,
                        const std::string& addedText) {
  option = std::string(encoderPresent ? "s" : "");
  if (encoderPresent) UpdateForContainer();
  gui::MessageBox(HiddenOptionsTitle, encoderPresent ? addedText : missingText, gui::MessageOk | gui::IconInfo);
}

void ColourManualSize(int colour, const char* text) {
  gui::SetControlColour(GadgetManualWidth, gui::ColourPart::Back, colour);
  gui::SetControlColour(GadgetManualHeight, gui::ColourPart::Back, colour);
  gui::SetText(GadgetTrimOrModText, text);
  gui::SetControlColour(GadgetTrimOrModText, gui::ColourPart::Back, colour);
}

}  // namespace

std::span<const DispatchRow> MainWindowDispatchTable() { return dispatchTable; }

void CheckManualSizeDivisibility() {
  const int width = ReadWholeNumber(gui::GetText(GadgetManualWidth));
  const int height = ReadWholeNumber(gui::GetText(GadgetManualHeight));
  // Each test overrides the one before; a negative odd value passes none.
  const auto multiples = [&](int step) { return width % step == 0 && height % step == 0; };
  int colour = gui::DefaultColour;
  const char* text = nullptr;
  if (width % 2 == 1 || height % 2 == 1) colour = Red, text = "NO!";
  if (multiples(2)) colour = Blue, text = "MOD2";
  if (multiples(4)) colour = Blue, text = "MOD4";
  if (multiples(8)) colour = Blue, text = "MOD8";
  if (multiples(16)) colour = Green, text = "MOD16";
  if (text) ColourManualSize(colour, text);
}

void TakeDroppedSource(const std::string& droppedFiles) {
  const std::string path = droppedFiles.substr(0, droppedFiles.find('\n'));
  if (path.empty() || !AcceptPathText(path, "source file")) return;
  droppedFilePath = path;
  gui::SetText(GadgetSourceFile, droppedFilePath);
  ThisJob().source.sourcePath = droppedFilePath;
  const std::string folder = FolderOfPath(droppedFilePath);
  gui::SetText(GadgetOutputFolder, folder);
  gui::SetText(GadgetOutputName, NameWithoutExtension(droppedFilePath));
  ThisJob().workDir = folder;
  outputDir = folder;
  AnalyseSource();
  if (ThisJob().source.sourcePath.empty()) {
    gui::SetText(GadgetSourceFile, SourcePlaceholder);
    ThisJob().source.sourcePath = SourcePlaceholder;
  }
}

void EnableHiddenVfw() {
  if (vfwEnabled == "s") return;
  SwitchHiddenOption(vfwEnabled, FileExists(HiddenCodecProgram("VFW 1Pass")),
                     "Warning avs2avi.exe is missing in " + toolsDir + "encoder folder. Removed VFW Support",
                     "Added VFW Support");
}

void EnableHiddenHcenc() {
  if (hcencEnabled == "s") return;
  const std::string encoderFolder = toolsDir + "encoder/";
  // A rename onto an HCenc.exe that exists fails and leaves both files.
  for (const char* release : {"HCenc_021.exe", "HCenc_022.exe"}) {
    if (FileExists(encoderFolder + release)) RenameFile(encoderFolder + release, encoderFolder + "HCenc.exe");
  }
  SwitchHiddenOption(hcencEnabled, FileExists(HiddenCodecProgram("HCenc")),
                     "Warning Hcenc.exe is missing in " + toolsDir + "encoder folder. Removed HCenc Support",
                     "Added HCEnc Support");
}

bool HandleMainWindowEvent(const gui::Event& event) {
  windowEvent = event.kind;
  // A window that is gone can send nothing more: that ends the program as a close does.
  if (event.kind == gui::EventNone && !gui::IsWindow(WindowMain)) windowEvent = gui::EventCloseWindow;
  if (windowEvent == gui::EventCloseWindow) return false;
  if (event.kind == gui::EventMenu && event.menuId == ShortcutHiddenVfw) EnableHiddenVfw();
  if (event.kind == gui::EventMenu && event.menuId == ShortcutHiddenHcenc) EnableHiddenHcenc();
  if (event.kind == gui::EventDrop && !event.files.empty()) TakeDroppedSource(event.files);
  if (event.kind == gui::EventGadget) DispatchControlEvent(event);
  return true;
}

int RunMainEventLoop() {
  for (;;) {
    RegisterShortcuts();
    if (!HandleMainWindowEvent(gui::WaitEvent(WindowMain))) break;
  }
  // Closing the window ends the program at once, whatever thread runs; the
  // outside programs of a running job run on.
  if (EncodingJobRunning() || RunningThreadCount() > 0) EndProgram(0);
  gui::ShutdownGui();
  return 0;
}

}  // namespace tolvana
