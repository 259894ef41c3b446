#include "app/settings_writers.h"

#include <algorithm>
#include <vector>

#include "app/profile_editor.h"
#include "app/replace_file.h"
#include "app/settings_keys.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/state/path_text.h"
#include "app/state/queue_job_names.h"
#include "avisynth/avisynth_globals.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_record.h"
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

void ShowStatus(const std::string& text) { gui::SetText(StatusBarMain, text); }

// The value a key is written with, from its control or global as it is now.
std::string KeyValueText(const SettingsKey& key) {
  switch (key.holder) {
    case KeyHolder::ControlText:
      return gui::GetText(key.control);
    case KeyHolder::ControlState:
      return FormatWholeNumber(gui::GetState(key.control));
    case KeyHolder::Global:
      return *key.global;
    case KeyHolder::FlagNumber:
      return FormatWholeNumber(ReadWholeNumber(*key.global));
    case KeyHolder::Version:
      return versionText;
    case KeyHolder::InputFolder:
      return FolderOfPath(ThisJob().source.sourcePath);
    case KeyHolder::OutputFolder:
      return outputDir;
    case KeyHolder::InputFile:
      return ThisJob().source.sourcePath;
    case KeyHolder::Fps:
      return FormatDecimalNumber(previewFps);
    case KeyHolder::AlwaysZero:
      return "0";
  }
  return std::string();
}

// The keys a kind carries, in the order of its lines.
std::vector<const SettingsKey*> KeysInOrder(SettingsKind kind) {
  std::vector<const SettingsKey*> keys;
  for (const SettingsKey& key : SettingsKeys())
    if (KeyPosition(key, kind) > 0) keys.push_back(&key);
  std::stable_sort(keys.begin(), keys.end(), [kind](const SettingsKey* a, const SettingsKey* b) {
    return KeyPosition(*a, kind) < KeyPosition(*b, kind);
  });
  return keys;
}

// Writes the comments and every key of the kind through the settings-file
// writer into a new file beside `path`, which then replaces the old one (or,
// with `replace` false, takes its name only when no file has it). False when
// anything failed (a value with a line break, a file that cannot be written,
// a name taken); the old file is then as it was.
bool WriteSettingsKind(SettingsKind kind, const std::string& path, const std::vector<std::string>& comments,
                       bool replace = true) {
  const std::string newPath = NewFileBeside(path);
  if (!CreateSettingsFile(newPath)) return false;
  bool written = true;
  for (const std::string& comment : comments) written = written && WriteSettingsComment(comment);
  SelectSettingsGroup("Tolvana");
  bool flagWritten = false;
  for (const SettingsKey* key : KeysInOrder(kind)) {
    if (!written) break;
    if ((key->flags & KeyPresetOnlyWhenSet) && kind == SettingsKind::Preset && key->global->empty()) continue;
    if (key->flags & KeyOnlyWhenS) {
      flagWritten = *key->global == "s";
      if (!flagWritten) continue;
    }
    if ((key->flags & KeyCompanion) && !flagWritten) continue;
    written = WriteSettingsString(KeySpelling(*key, kind), KeyValueText(*key));
  }
  if (!CloseSettingsFile() || !written) {
    DeleteFile(newPath);
    return false;
  }
  if (replace) return ReplaceWithNewFile(newPath, path);
  if (RenameFile(newPath, path)) return true;
  DeleteFile(newPath);
  return false;
}

bool IsAsciiDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

void SaveDefaultSettings() {
  ShowStatus("Saving Default Settings");
  const std::string path = appDir + "tolvana.ini";
  if (!WriteSettingsKind(
          SettingsKind::Defaults, path,
          {"Tolvana default parameters", "If Tolvana.ini is present then specified parameters will be loaded"})) {
    ShowStatus("Default Settings not saved");
    gui::MessageBox("Default Setting",
                    "The default settings could not be saved to " + path + "\nThe settings saved before are kept.",
                    gui::MessageOk | gui::IconError);
    return;
  }
  gui::MessageBox("Default Setting", "Saved", gui::MessageOk | gui::IconInfo);
}

std::string PresetFilePath(const std::string& presetPath) {
  if (ExtensionOfPath(presetPath) == "ini") return presetPath;
  return presetPath + ".ini";
}

bool IsReservedSettingsName(const std::string& fileName) {
  const std::string name = Lower(fileName);
  if (name == "tolvana.ini") return true;
  const std::size_t prefix = 5, suffix = 4;  // "queue", ".ini"
  return name.size() > prefix + suffix && name.compare(0, prefix, "queue") == 0 &&
         name.compare(name.size() - suffix, suffix, ".ini") == 0 &&
         IsAsciiDigits(name.substr(prefix, name.size() - prefix - suffix));
}

void SavePresetSettings(const std::string& presetPath) {
  if (presetPath.empty()) return;
  const std::string path = PresetFilePath(presetPath);
  if (IsReservedSettingsName(FileOfPath(path))) {
    gui::MessageBox(
        "Save Cofiguration",
        "The name " + FileOfPath(path) + " belongs to the program's own settings files. Please choose another name.",
        gui::MessageOk | gui::IconWarning);
    return;
  }
  if (!WriteSettingsKind(SettingsKind::Preset, path, {"Tolvana parameters"})) {
    ShowStatus("Personalized settings not saved");
    gui::MessageBox("Save Cofiguration", "The settings could not be saved to " + path, gui::MessageOk | gui::IconError);
    return;
  }
  ListPresetFiles();
  ShowStatus("Saved personalized settings");
}

bool WriteQueueJobFile(int jobNumber, QueueJobWrite how) {
  const std::string path = appDir + QueueJobFileName(jobNumber);
  if (WriteSettingsKind(SettingsKind::QueueJob, path, {"Tolvana queue parameters"}, how == QueueJobWrite::Resave))
    return true;
  gui::MessageBox("Queue", "The job file " + path + " could not be written.", gui::MessageOk | gui::IconError);
  return false;
}

void ListPresetFiles() {
  ShowStatus("Loading list of preset");
  gui::ClearItems(GadgetPresetList);
  gui::AddItem(GadgetPresetList, -1, "NONE");
  for (const DirectoryEntry& entry : ListDirectory(appDir, "*.ini"))
    if (!entry.isDirectory) gui::AddItem(GadgetPresetList, -1, entry.name);
  gui::SetState(GadgetPresetList, 0);
}

}  // namespace tolvana
