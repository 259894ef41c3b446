#include "app/audio_codec_choices.h"

#include <cmath>
#include <cstdio>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "platform/gui/gui.h"

namespace tolvana {
namespace {

const std::vector<std::string> kFullChannelModes = {"Original", "Stereo", "DPL", "DPL II", "Mono"};
const std::vector<std::string> kLameChannelModes = {"DPL", "DPL II", "Stereo", "Mono"};

// Track bar position 0 to 20 to value, for the codecs whose values are not a
// plain multiple of the position.
const char* const kLameVbr[21] = {"-V 8", "-V 8", "-V 8", "-V 6", "-V 6", "-V 6", "-V 5",
                                  "-V 5", "-V 5", "-V 4", "-V 4", "-V 4", "-V 3", "-V 3",
                                  "-V 3", "-V 2", "-V 2", "-V 2", "-V 1", "-V 1", "-V 1"};
const char* const kLameBitrate[21] = {"32",  "40",  "48",  "56",  "64",  "80",  "96",  "112", "128", "128", "160",
                                      "160", "192", "192", "224", "224", "256", "256", "320", "320", "320"};
const char* const kWmvQuality[21] = {"10", "10", "10", "10", "10", "25", "25", "25", "25", "25", "50",
                                     "50", "50", "50", "50", "75", "75", "75", "90", "90", "98"};

bool InTable(int s) { return s >= 0 && s <= 20; }

struct TrackControls {
  int codec, channel, slider, value;
  const std::string* neroMode;
  const std::string* mp3Mode;
  const char* wmvStatus;
};

const TrackControls kTrack1 = {GadgetAudioCodec1,
                               GadgetChannelMode1,
                               GadgetAudioBitrateSlider1,
                               GadgetAudioBitrateValue1,
                               &neroMode1,
                               &mp3Mode1,
                               "Use ORIGINAL only for 5.1 audio tracks!!! (value is expressed in quality%)"};
const TrackControls kTrack2 = {GadgetAudioCodec2,
                               GadgetChannelMode2,
                               GadgetAudioBitrateSlider2,
                               GadgetAudioBitrateValue2,
                               &neroMode2,
                               &mp3Mode2,
                               "Use ORIGINAL only for 5.1 audio tracks!!!"};

std::string ChannelTextOrStereo(int combo) {
  const std::string text = gui::GetText(combo);
  return text.empty() ? std::string("Stereo") : text;
}

void RefreshTrack(const TrackControls& track, int number) {
  const std::string remembered1 = ChannelTextOrStereo(GadgetChannelMode1);
  const std::string remembered2 = ChannelTextOrStereo(GadgetChannelMode2);
  const std::string codec = gui::GetText(track.codec);

  gui::ClearItems(track.channel);
  for (const std::string& item : ChannelModeItems(codec, number)) gui::AddItem(track.channel, -1, item);
  gui::SetState(track.channel, ChannelModeSelection(codec, number));

  std::string value;
  if (AudioValueText(codec, *track.neroMode, *track.mp3Mode, gui::GetState(track.slider), value))
    gui::SetText(track.value, value);
  if (codec == "WMV") gui::SetText(StatusBarMain, track.wmvStatus);

  gui::SetText(GadgetChannelMode1, remembered1);
  gui::SetText(GadgetChannelMode2, remembered2);

  const bool copy = codec == "Copy Original";
  gui::DisableControl(track.channel, copy);
  if (copy)
    gui::SetState(GadgetDelayHandling, 2);  // "Fix in Mux"
  else if (number == 1 || gui::GetText(GadgetAudioCodec1) != "Copy Original")
    gui::SetState(GadgetDelayHandling, 1);  // "DelayAudio in SoundOut"
}

}  // namespace

std::vector<std::string> ChannelModeItems(const std::string& codec, int) {
  // "Copy Original" and "Custom BAT" get the full list on both tracks, so that
  // the channel text of either track is always one of the known modes.
  return codec == "Lame" ? kLameChannelModes : kFullChannelModes;
}

int ChannelModeSelection(const std::string& codec, int) { return codec == "Lame" ? 2 : 1; }

bool AudioValueText(const std::string& codec, const std::string& neroMode, const std::string& mp3Mode, int s,
                    std::string& value) {
  if (codec == "Nero AAC" && neroMode == "Quality") {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", s / 20.0);
    value = text;
  } else if (codec == "Nero AAC" || codec == "Coding Tech. AAC") {
    value = std::to_string(s * 16);
  } else if (codec == "AC3") {
    value = std::to_string(s * 32);
  } else if (codec == "Ogg Vorbis") {
    value = std::to_string(static_cast<int>(std::floor(s / 2.0)));
  } else if (codec == "Lame" && mp3Mode == "VBR") {
    value = InTable(s) ? kLameVbr[s] : "-V 4";
  } else if (codec == "Lame") {
    if (!InTable(s)) return false;
    value = kLameBitrate[s];
  } else if (codec == "WMV") {
    value = InTable(s) ? kWmvQuality[s] : "50";
  } else {
    return false;  // "Copy Original", "Custom BAT": the field keeps what it holds
  }
  return true;
}

LoadedAudioValues TakeLoadedAudioValues() {
  return {gui::GetState(GadgetDelayHandling), gui::GetText(GadgetAudioCodec1),
          gui::GetText(GadgetAudioBitrateValue1), gui::GetText(GadgetAudioCodec2),
          gui::GetText(GadgetAudioBitrateValue2)};
}

void RestoreLoadedAudioValues(const LoadedAudioValues& loaded) {
  gui::SetState(GadgetDelayHandling, loaded.delayHandling);
  if (gui::GetText(GadgetAudioCodec1) == loaded.codec1) gui::SetText(GadgetAudioBitrateValue1, loaded.value1);
  if (gui::GetText(GadgetAudioCodec2) == loaded.codec2) gui::SetText(GadgetAudioBitrateValue2, loaded.value2);
}

void RefreshFirstTrackAudioChoices() { RefreshTrack(kTrack1, 1); }
void RefreshSecondTrackAudioChoices() { RefreshTrack(kTrack2, 2); }

}  // namespace tolvana
