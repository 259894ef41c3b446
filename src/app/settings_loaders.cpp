#include "app/settings_loaders.h"

#include <optional>
#include <vector>

#include "app/audio_codec_choices.h"
#include "app/container_codec_choice.h"
#include "app/external_subtitle_list.h"
#include "app/pending_procedures.h"
#include "app/profile_editor.h"
#include "app/settings_keys.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/state/path_text.h"
#include "app/text_fields.h"
#include "app/tool_folders.h"
#include "avisynth/avisynth_globals.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/intake_track_items.h"
#include "job/intake/source_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "job/work_folder.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/ini/ini.h"
#include "platform/ini/settings_values.h"
#include "video/pending_video_runners.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"

namespace tolvana {
namespace {

enum class Loader { Defaults, Preset, Job };

// The values of one settings file, read whole before anything is applied, so
// that no file stays open while the loader calls other procedures.
struct SettingsValues {
  bool opened = false;
  bool anyKey = false;
  std::vector<std::optional<std::string>> values;  // by index of SettingsKeys()
};

SettingsValues ReadSettingsValues(const std::string& path) {
  SettingsValues file;
  const auto keys = SettingsKeys();
  file.values.resize(keys.size());
  if (!OpenSettingsFile(path)) return file;
  file.opened = true;
  SelectSettingsGroup("Tolvana");
  // A value never holds a line break, so this default marks a missing key.
  const std::string missing = "\n";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    std::string value = ReadSettingsString(keys[i].name, missing);
    if (value == missing) continue;
    file.values[i] = std::move(value);
    file.anyKey = true;
  }
  CloseSettingsFile();
  return file;
}

std::size_t IndexOf(const SettingsKey& key) { return static_cast<std::size_t>(&key - SettingsKeys().data()); }

// The text of a key: the file's value, or the key's default when it is missing.
std::string KeyText(const SettingsValues& s, const SettingsKey& key) {
  const std::optional<std::string>& value = s.values[IndexOf(key)];
  return value ? *value : std::string(key.fallback);
}
std::string KeyText(const SettingsValues& s, const char* name) { return KeyText(s, *FindSettingsKey(name)); }
// Likewise, with another default for keys whose default depends on the loader.
std::string KeyText(const SettingsValues& s, const char* name, const std::string& fallback) {
  const std::optional<std::string>& value = s.values[IndexOf(*FindSettingsKey(name))];
  return value ? *value : fallback;
}
std::int32_t KeyNumber(const SettingsValues& s, const SettingsKey& key) { return ReadWholeNumber(KeyText(s, key)); }
std::int32_t KeyNumber(const SettingsValues& s, const char* name) { return KeyNumber(s, *FindSettingsKey(name)); }

void ApplyKey(const SettingsValues& s, const SettingsKey& key) {
  const std::string text = KeyText(s, key);
  if ((key.flags & KeyKeepWhenEmpty) && text.empty()) return;
  switch (key.holder) {
    case KeyHolder::ControlText:
      gui::SetText(key.control, text);
      break;
    case KeyHolder::ControlState: {
      const std::int32_t n = KeyNumber(s, key);
      if ((key.flags & KeyOnlyOne) && n != 1) return;
      if ((key.flags & KeyNotNegative) && n < 0) return;
      gui::SetState(key.control, n);
      if ((key.flags & KeyEnableWhenSet) && n == 1) gui::DisableControl(key.control, false);
      break;
    }
    case KeyHolder::Global:
      *key.global = text;
      break;
    case KeyHolder::FlagNumber:
      *key.global = std::to_string(KeyNumber(s, key));
      break;
    case KeyHolder::Fps:
      previewFps = ReadDecimalNumber(text);
      break;
    default:
      break;  // applied by the loader's own rules, or never
  }
}

// Applies, in table order, every key that the given loader step applies as read.
void ApplyKeysOfStep(const SettingsValues& s, LoadStep step) {
  for (const SettingsKey& key : SettingsKeys())
    if (key.step == step) ApplyKey(s, key);
}

void ShowStatus(const std::string& text) { gui::SetText(StatusBarMain, text); }

// "Input File" and "Output Folder" into the source and output fields.
void ApplySourceAndOutputFields(const SettingsValues& s) {
  std::string source = KeyText(s, "Input File");
  if (!AcceptPathText(source, "source file")) source = SourcePlaceholder;
  ThisJob().source.sourcePath = source;
  gui::SetText(GadgetSourceFile, source);
  std::string output = FolderWithSeparator(KeyText(s, "Output Folder", FolderOfPath(source)));
  if (!AcceptPathText(output, "output folder")) output = FolderOfPath(source);
  gui::SetText(GadgetOutputFolder, output);
}

// A track text (it may name an audio file) that cannot go into the job's
// scripts is refused: the track becomes "NONE".
std::string SafeTrackText(const std::string& track) {
  return AcceptPathText(track, "audio track") ? track : std::string("NONE");
}

void ApplyDefaultsSource(const SettingsValues& s, const std::string& iniPath) {
  if (iniPath.find("queue") == std::string::npos) return;
  ApplySourceAndOutputFields(s);
  const int tracks[] = {GadgetAudioTrack1, GadgetAudioTrack2, GadgetSubtitleTrack1, GadgetSubtitleTrack2};
  const char* keys[] = {"Audio Track 1", "Audio Track 2", "Sub Track 1", "Sub Track 2"};
  for (int i = 0; i < 4; ++i) gui::SetText(tracks[i], SafeTrackText(KeyText(s, keys[i])));
  const std::string audio1 = SafeTrackText(KeyText(s, "Audio Track 1"));
  const std::string audio2 = SafeTrackText(KeyText(s, "Audio Track 2"));
  if (audio1 != "NONE") externalAudio1 = audio1;
  if (audio2 != "NONE") externalAudio2 = audio2;
}

// The number of "Dummy Insert" items that put a subtitle track at the index
// the job reads as its position: the second blank-separated word of the text
// before its first "(".
int SubtitleFillerCount(const std::string& track) {
  const std::string head = track.substr(0, track.find('('));
  const std::int32_t k = ReadWholeNumber(TextField(head, 2, ' '));
  if (k <= 0) return 0;
  return k > MaxSubtitleFillers ? MaxSubtitleFillers : k;
}

void FillSubtitleList(int combo, const std::string& track) {
  if (track == "NONE") return;
  for (int i = SubtitleFillerCount(track); i > 0; --i) gui::AddItem(combo, -1, "Dummy Insert");
  gui::SetState(combo, gui::AddItem(combo, -1, track));
}

void FillAudioList(int combo, const std::string& track, std::string& externalAudio) {
  if (track.find("PID") != std::string::npos || track.find(':') != std::string::npos) {
    gui::AddItem(combo, -1, track);
    gui::SetState(combo, 1);
  }
  // A path names an audio file; an ffmpeg track may hold a "/" of its own
  // ("mp4a / 0x6134706D") and is no file.
  const bool path = track.find('/') != std::string::npos && !FfmpegAudioItemStreamIndex(track);
  if (path || track.find("movie.dga") != std::string::npos) {
    gui::AddItem(combo, -1, track);
    gui::SetState(combo, 1);
    externalAudio = track;
  }
}

// "All Audio Tracks" is carried out on the track items before it: a list
// that the analysis of the job's own source made (its last item that
// choice) is kept with that item chosen, rather than replaced by the choice
// alone.
bool KeepsAnalysedTracks(const SettingsValues& s, const std::string& audio1) {
  const int count = gui::CountItems(GadgetAudioTrack1);
  return audio1 == AllAudioTracksItem && ThisJob().source.sourcePath == KeyText(s, "Input File") && count > 1 &&
         gui::GetItemText(GadgetAudioTrack1, count - 1) == audio1;
}

void ApplyJobSource(const SettingsValues& s) {
  const std::string audio1 = SafeTrackText(KeyText(s, "Audio Track 1"));
  const std::string audio2 = SafeTrackText(KeyText(s, "Audio Track 2"));
  const bool keepTracks = KeepsAnalysedTracks(s, audio1);
  ApplySourceAndOutputFields(s);
  for (int combo : {GadgetAudioTrack1, GadgetAudioTrack2, GadgetSubtitleTrack1, GadgetSubtitleTrack2})
    if (combo != GadgetAudioTrack1 || !keepTracks) gui::ClearItems(combo);
  if (keepTracks)
    gui::SetState(GadgetAudioTrack1, gui::CountItems(GadgetAudioTrack1) - 1);
  else
    gui::SetState(GadgetAudioTrack1, gui::AddItem(GadgetAudioTrack1, -1, audio1));
  gui::AddItem(GadgetAudioTrack2, -1, audio2);
  gui::SetState(GadgetAudioTrack2, 0);
  for (int combo : {GadgetSubtitleTrack1, GadgetSubtitleTrack2}) {
    gui::AddItem(combo, -1, "NONE");
    gui::SetState(combo, 0);
  }
  FillSubtitleList(GadgetSubtitleTrack1, SafeTrackText(KeyText(s, "Sub Track 1")));
  FillSubtitleList(GadgetSubtitleTrack2, SafeTrackText(KeyText(s, "Sub Track 2")));
  UpdateForContainer();
  FillAudioList(GadgetAudioTrack1, audio1, externalAudio1);
  FillAudioList(GadgetAudioTrack2, audio2, externalAudio2);
}

void ApplyProfile(const SettingsValues& s, Loader loader) {
  if (loader != Loader::Job && batchMode != "y")
    ApplySelectedProfile();
  else
    RefreshProfileView();
  const std::string profile = KeyText(s, "Encoding Profiles");
  gui::SetText(GadgetProfile, profile);
  if (profile.find("Constant_Quality") != std::string::npos || profile.find("_CQ_") != std::string::npos)
    gui::HideControl(GadgetCqTune, false);
}

void ApplyOutputFolder(const SettingsValues& s, Loader loader) {
  const std::string sourceFolder = FolderOfPath(ThisJob().source.sourcePath);
  std::string folder = FolderWithSeparator(KeyText(s, "Output Folder", sourceFolder));
  // A job reported an unusable folder when it set the output field.
  if (loader == Loader::Job ? !IsSafePathText(folder) : !AcceptPathText(folder, "output folder")) folder = sourceFolder;
  if (loader == Loader::Job) {
    outputDir = folder;
    return;
  }
  if (folder.empty()) folder = sourceFolder;
  outputDir = folder;
  if (loader == Loader::Defaults) {
    MakeWorkFolderIfMissing(outputDir);
    ThisJob().workDir = outputDir + WorkFolderName + "/";
  }
  gui::SetText(GadgetOutputFolder, outputDir);
}

void ApplyManualCrop(const SettingsValues& s) {
  const int crops[] = {GadgetCropTop, GadgetCropLeft, GadgetCropBottom, GadgetCropRight};
  const char* cropKeys[] = {"Crop Top", "Crop Left", "Crop Bottom", "Crop Right"};
  const auto readCrops = [&] {
    for (int i = 0; i < 4; ++i) gui::SetText(crops[i], KeyText(s, cropKeys[i]));
  };
  const int cropResize = KeyNumber(s, "Enable Manual Crop And Resize");
  gui::SetState(GadgetManualCropResize, cropResize);
  if (cropResize == 1) {
    gui::DisableControl(GadgetOutputWidth, true);
    readCrops();
    gui::SetText(GadgetManualWidth, KeyText(s, "Manual Width"));
    gui::SetText(GadgetManualHeight, KeyText(s, "Manual Height"));
  } else {
    gui::DisableControl(GadgetOutputWidth, false);
    for (int field : crops) gui::SetText(field, "");
    gui::SetText(GadgetManualWidth, "");
    gui::SetText(GadgetManualHeight, "");
  }
  const int cropOnly = KeyNumber(s, "Enable Manual Crop Only");
  gui::SetState(GadgetManualCrop, cropOnly);
  if (cropOnly == 1) readCrops();
}

void RunLoader(Loader loader, const SettingsValues& s, const std::string& name) {
  if (loader == Loader::Defaults) ApplyDefaultsSource(s, name);
  if (loader == Loader::Job) ApplyJobSource(s);

  EnableHiddenCodecOfSettings(KeyText(s, "Set encoding mode"));
  ApplyKeysOfStep(s, LoadStep::Container);
  UpdateForContainer();
  ApplyKeysOfStep(s, LoadStep::Encoder);
  UpdateForEncoder();
  ApplyKeysOfStep(s, LoadStep::AudioCodecs);
  ApplyKeysOfStep(s, LoadStep::FilterBoxes);
  ApplyKeysOfStep(s, LoadStep::TrimFpsQmtrim);
  // The script burns in the file picked last; a list read from a file names
  // it as its last file, as the requester would have left it.
  if (!KeyText(s, "External Sub").empty()) externalSubtitlePath = LastFileOfSubtitleList(externalSubtitleList);
  ApplyProfile(s, loader);
  ApplyKeysOfStep(s, LoadStep::Controls);
  ApplyKeysOfStep(s, LoadStep::ControlsLast);
  if (gui::GetState(GadgetUseLastAvsLine) == 1) gui::HideControl(GadgetLastAvsLine, false);
  if (loader == Loader::Preset) gui::SetText(GadgetProfile, KeyText(s, "Encoding Profiles"));
  ApplyKeysOfStep(s, LoadStep::ConstantQuality);
  inputFolder = KeyText(s, "Input Folder", FolderOfPath(ThisJob().source.sourcePath));
  ApplyOutputFolder(s, loader);
  ApplyKeysOfStep(s, LoadStep::Matrix);
  ApplyManualCrop(s);
  ApplyKeysOfStep(s, LoadStep::Extras);
  ApplyKeysOfStep(s, LoadStep::AudioOptions);
  ApplyKeysOfStep(s, LoadStep::Last);
}

}  // namespace

void LoadDefaultSettings(const std::string& iniPath) {
  ShowStatus("Loading custom parameters");
  RunLoader(Loader::Defaults, ReadSettingsValues(ProgramFolderPath(iniPath)), iniPath);
}

void LoadPresetSettings(const std::string& presetPath) {
  if (presetPath.empty() || presetPath == "NONE") {
    ShowStatus("No configuration chosen");
    return;
  }
  const SettingsValues values = ReadSettingsValues(ProgramFolderPath(presetPath));
  if (!values.opened || !values.anyKey) {
    gui::MessageBox("Load Configuration", "The configuration " + presetPath + " cannot be read. Nothing was changed.",
                    gui::MessageOk | gui::IconWarning);
    return;
  }
  ShowStatus("Loading custom parameters");
  RunLoader(Loader::Preset, values, presetPath);
}

void LoadJobSettings(const std::string& jobIniPath) {
  ShowStatus("Loading command line parameters");
  RunLoader(Loader::Job, ReadSettingsValues(ProgramFolderPath(jobIniPath)), jobIniPath);
}

}  // namespace tolvana
