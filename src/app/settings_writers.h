#pragma once
// The writers of the three kinds of settings file (tolvana.ini, presets,
// queue job files) and the preset list of the "Load Configuration" combo.
// A file is written beside the old one and put in its place only when it was
// written whole, so a failed save leaves the old file as it was.
#include <string>

namespace tolvana {

// "Save Setting": writes appDir + "tolvana.ini"; shows "Saved" only when the
// file was written, an error message otherwise.
void SaveDefaultSettings();
// "Save Configuration" with the path chosen in the save requester. "" writes
// nothing. A name whose extension is not "ini" gets ".ini" appended (in the
// folder chosen); tolvana.ini and queue<n>.ini are refused. Lists the presets
// again afterwards.
void SavePresetSettings(const std::string& presetPath);
// How a queue job file is put in place: a new job's file only where there is
// none (nothing is replaced), a resaved job's over its old file.
enum class QueueJobWrite { NewJob, Resave };
// Writes appDir + "queue" + jobNumber + ".ini". False, with a message, when
// the file could not be written (or, for a new job, the name is taken).
bool WriteQueueJobFile(int jobNumber, QueueJobWrite how = QueueJobWrite::Resave);
// Fills GadgetPresetList with "NONE" and the *.ini files of appDir.
void ListPresetFiles();

// The path a preset is written to for the path chosen in the requester: the
// chosen path, with ".ini" appended when its extension is not exactly "ini".
std::string PresetFilePath(const std::string& presetPath);
// True for the names a preset must not take: tolvana.ini and queue<n>.ini
// (compared without regard to case).
bool IsReservedSettingsName(const std::string& fileName);

}  // namespace tolvana
