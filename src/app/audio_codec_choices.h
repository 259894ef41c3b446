#pragma once
// The audio codec choices of both tracks: the channel-mode list of each codec
// and the value that each track bar position stands for.
#include <string>
#include <vector>

namespace tolvana {

// Rebuild the track's channel list, write its value field from the track bar,
// keep both channel choices where possible and tie the delay handling to
// "Copy Original".
void RefreshFirstTrackAudioChoices();
void RefreshSecondTrackAudioChoices();

// What a loaded settings file set that the two refreshes overwrite: the
// delay handling, and each track's value field. Restoring puts back the
// delay handling, and the value of each track whose codec is still the one
// taken with it.
struct LoadedAudioValues {
  int delayHandling;
  std::string codec1, value1, codec2, value2;
};
LoadedAudioValues TakeLoadedAudioValues();
void RestoreLoadedAudioValues(const LoadedAudioValues& loaded);

// The channel-mode items of a codec for track 1 or 2, and the item selected
// after a rebuild (-1: none).
std::vector<std::string> ChannelModeItems(const std::string& codec, int track);
int ChannelModeSelection(const std::string& codec, int track);
// The text of the value field for the codec, the track's Nero and MP3 modes
// and track bar position s. False when the codec leaves the field unchanged.
bool AudioValueText(const std::string& codec, const std::string& neroMode, const std::string& mp3Mode, int s,
                    std::string& value);

}  // namespace tolvana
