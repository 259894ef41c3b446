#pragma once
// The dump of the settings a job will use, written into the job log right
// after its start line.
namespace tolvana {

// Logs the settings rows in their fixed order, each only when its condition
// holds: files and folders, container, codec, size, profile, picture options,
// the switches that are on, both audio tracks with their advanced options,
// the subtitles, and the size mode text.
void LogSettingsDump();

}  // namespace tolvana
