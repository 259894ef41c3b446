#include "app/container_codec_choice.h"

#include "app/audio_codec_choices.h"
#include "app/pending_procedures.h"
#include "app/profile_editor.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "avisynth/avisynth_globals.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/services/not_on_this_system.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "video/pending_video_runners.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"

namespace tolvana {
namespace {

struct LogoRow {
  const char* text;
  int picture;
};
const LogoRow kCodecLogos[] = {
    {"XviD", PictureXvid}, {"DivX", PictureDivx}, {"DivXH264", PictureDivxH264},
    {"X264", PictureX264}, {"WMV", PictureWmv},
};
const LogoRow kContainerLogos[] = {
    {"MKV", PictureMkv}, {"MP4", PictureMp4}, {"AVI", PictureAvi}, {"WMV", PictureWmv}, {"M2TS", PictureM2ts},
};

struct QualityRow {
  const char* codec;
  const char* value;
};
const QualityRow kDefaultQualities[] = {{"XviD", "2.5"}, {"DivX", "3"}, {"X264", "20"}, {"WMV", "90"}};

// The codecs whose choice resets the hidden encoders' configuration and loads
// the codec's profile list.
const char* const kRegularCodecs[] = {"XviD", "DivX", "DivXH264", "WMV", "X264"};

int LogoOf(const LogoRow* rows, std::size_t count, const std::string& text) {
  for (std::size_t i = 0; i < count; ++i)
    if (text == rows[i].text) return rows[i].picture;
  return -1;
}

void Fill(int combo, const std::vector<std::string>& items) {
  gui::ClearItems(combo);
  for (const std::string& item : items) gui::AddItem(combo, -1, item);
}

void SelectNeroOrThird(int combo, bool withNero) {
  if (withNero)
    gui::SetText(combo, "Nero AAC");
  else
    gui::SetState(combo, 2);
}

void ShowLogo(int control, int picture) {
  if (picture >= 0) gui::SetControlPicture(control, picture);
}

// The VFW codecs of the system this program was made for have no counterpart
// here: the choice stays in the list, and choosing it says so instead of
// exporting a codec configuration.
void ReportVfwUnavailable(int passes, const char* title) {
  if (vfwPassesConfigured == passes) return;
  vfwPassesConfigured = passes;
  hcencDialogShown = 0;
  gui::MessageBox(title, std::string(VfwNotOnThisSystemText) + ": no codec settings were exported.",
                  gui::MessageOk | gui::IconWarning);
}

}  // namespace

bool NeroEncoderPresent() { return FileSize(beSweetDir + "neroAacEnc.exe") >= 0; }

std::string HiddenCodecProgram(const std::string& codec) {
  if (codec == "VFW 1Pass" || codec == "VFW 2Pass") return toolsDir + "encoder/avs2avi.exe";
  if (codec == "HCenc") return toolsDir + "encoder/hcenc.exe";
  return "";
}

void EnableHiddenCodecOfSettings(const std::string& codec) {
  const std::string program = HiddenCodecProgram(codec);
  if (program.empty() || !FileExists(program)) return;
  std::string& option = codec == "HCenc" ? hcencEnabled : vfwEnabled;
  option = "s";
}

namespace {

// Which codec is selected after the lists are rebuilt.
enum class CodecAfter { First, X264, KeepUnlessWmv };
// Which audio codec each track gets after the lists are rebuilt.
enum class AudioAfter {
  FirstThenKeepWmvOrBat,         // item 0, then the codec before when it was "WMV" or "Custom BAT"
  NeroOrThird,                   // "Nero AAC" when present, else item 2
  SecondThenKeep,                // item 1, then the codec before when the list holds it
  NeroOrThirdThenKeepUnlessWmv,  // as NeroOrThird, then the codec before unless it was "WMV"
};

struct ContainerRow {
  const char* container;  // nullptr: every other container (MKV)
  std::vector<std::string> codecs;
  bool hiddenEncoders;  // VFW and HCenc join the list when enabled
  std::vector<std::string> audioCodecs;
  bool nero;  // "Nero AAC" goes in at position 1 when its encoder is present
  CodecAfter codecAfter;
  AudioAfter audioAfter;
  bool stereoMonoChannels;
  bool muxTool;  // the AVI muxer choice is shown
};

const ContainerRow kContainers[] = {
    {"WMV",
     {"WMV"},
     false,
     {"WMV", "Custom BAT"},
     false,
     CodecAfter::First,
     AudioAfter::FirstThenKeepWmvOrBat,
     true,
     false},
    {"MP4",
     {"X264", "DivXH264", "XviD", "DivX"},
     true,
     {"Copy Original", "Coding Tech. AAC", "Ogg Vorbis", "Lame", "Custom BAT"},
     true,
     CodecAfter::X264,
     AudioAfter::NeroOrThird,
     false,
     false},
    {"M2TS",
     {"X264", "DivXH264"},
     true,
     {"Copy Original", "Coding Tech. AAC", "Lame", "AC3", "Custom BAT"},
     true,
     CodecAfter::X264,
     AudioAfter::NeroOrThird,
     false,
     false},
    {"AVI",
     {"XviD", "DivX"},
     true,
     {"Copy Original", "Lame", "AC3", "Custom BAT"},
     false,
     CodecAfter::First,
     AudioAfter::SecondThenKeep,
     false,
     true},
    {nullptr,
     {"X264", "XviD", "DivX", "DivXH264"},
     true,
     {"Copy Original", "Coding Tech. AAC", "Ogg Vorbis", "Lame", "AC3", "Custom BAT"},
     true,
     CodecAfter::KeepUnlessWmv,
     AudioAfter::NeroOrThirdThenKeepUnlessWmv,
     false,
     false},
};

const ContainerRow& RowOf(const std::string& container) {
  for (const ContainerRow& row : kContainers)
    if (row.container && container == row.container) return row;
  return kContainers[std::size(kContainers) - 1];
}

void SelectAudioAfter(int combo, AudioAfter rule, const std::string& before, bool withNero) {
  switch (rule) {
    case AudioAfter::FirstThenKeepWmvOrBat:
      gui::SetState(combo, 0);
      if (before == "WMV" || before == "Custom BAT") gui::SetText(combo, before);
      break;
    case AudioAfter::NeroOrThird:
      SelectNeroOrThird(combo, withNero);
      break;
    case AudioAfter::SecondThenKeep:
      gui::SetState(combo, 1);
      gui::SetText(combo, before);
      break;
    case AudioAfter::NeroOrThirdThenKeepUnlessWmv:
      SelectNeroOrThird(combo, withNero);
      if (before != "WMV") gui::SetText(combo, before);
      break;
  }
}

}  // namespace

std::vector<std::string> CodecItemsForContainer(const std::string& container, bool withVfw, bool withHcenc) {
  const ContainerRow& row = RowOf(container);
  std::vector<std::string> items = row.codecs;
  if (row.hiddenEncoders && withVfw) {
    items.push_back("VFW 1Pass");
    items.push_back("VFW 2Pass");
  }
  if (row.hiddenEncoders && withHcenc) items.push_back("HCenc");
  return items;
}

std::vector<std::string> AudioCodecItemsForContainer(const std::string& container, bool withNero) {
  const ContainerRow& row = RowOf(container);
  std::vector<std::string> items = row.audioCodecs;
  if (row.nero && withNero) items.insert(items.begin() + 1, "Nero AAC");
  return items;
}

int CodecLogoPicture(const std::string& codec) { return LogoOf(kCodecLogos, std::size(kCodecLogos), codec); }

int ContainerLogoPicture(const std::string& container) {
  return LogoOf(kContainerLogos, std::size(kContainerLogos), container);
}

std::string DefaultQualityValue(const std::string& codec) {
  for (const QualityRow& row : kDefaultQualities)
    if (codec == row.codec) return row.value;
  return std::string();
}

void UpdateForContainer() {
  gui::SetText(StatusBarMain, "Every container is good. But only MKV could guarantee perfect mux and splitting!");
  const std::string container = gui::GetText(GadgetContainer);
  const std::string codecBefore = gui::GetText(GadgetEncoder);
  const std::string audioBefore1 = gui::GetText(GadgetAudioCodec1);
  const std::string audioBefore2 = gui::GetText(GadgetAudioCodec2);
  const bool withNero = NeroEncoderPresent();
  const ContainerRow& row = RowOf(container);

  Fill(GadgetEncoder, CodecItemsForContainer(container, vfwEnabled == "s", hcencEnabled == "s"));
  const std::vector<std::string> audioItems = AudioCodecItemsForContainer(container, withNero);
  Fill(GadgetAudioCodec1, audioItems);
  Fill(GadgetAudioCodec2, audioItems);

  gui::SetState(GadgetEncoder, 0);
  if (row.codecAfter == CodecAfter::X264) gui::SetText(GadgetEncoder, "X264");
  if (row.codecAfter == CodecAfter::KeepUnlessWmv && codecBefore != "WMV") gui::SetText(GadgetEncoder, codecBefore);
  SelectAudioAfter(GadgetAudioCodec1, row.audioAfter, audioBefore1, withNero);
  SelectAudioAfter(GadgetAudioCodec2, row.audioAfter, audioBefore2, withNero);
  if (row.stereoMonoChannels)
    for (int channel : {GadgetChannelMode1, GadgetChannelMode2}) {
      Fill(channel, {"Stereo", "Mono"});
      gui::SetText(channel, "Stereo");
    }
  gui::HideControl(GadgetMuxTool, !row.muxTool);
  if (row.muxTool) gui::SetText(GadgetMuxTool, "VirtualDubMod");

  RefreshFirstTrackAudioChoices();
  RefreshSecondTrackAudioChoices();
}

void UpdateForEncoder() {
  const std::string codec = gui::GetText(GadgetEncoder);
  for (const char* regular : kRegularCodecs) {
    if (codec != regular) continue;
    gui::DisableControl(GadgetKeepBitstreamAr, codec != "X264");
    if (codec != "WMV") ShowLogo(GadgetCodecLogo, CodecLogoPicture(codec));
    vfwPassesConfigured = 0;
    hcencDialogShown = 0;
    if (codec == "WMV") {
      gui::SetText(GadgetContainer, "WMV");
      gui::SetText(GadgetAudioCodec1, "WMV");
    }
    LoadProfileList(codec);
  }
  if (codec == "HCenc" && hcencDialogShown != 1) {
    hcencDialogShown = 1;
    RunHcencSettingsDialog();
  }
  if (codec == "VFW 1Pass") ReportVfwUnavailable(1, "1 Pass Manual VFW");
  if (codec == "VFW 2Pass") ReportVfwUnavailable(2, "2 Pass Manual VFW");

  ShowLogo(GadgetContainerLogo, ContainerLogoPicture(gui::GetText(GadgetContainer)));
  if (codec == "WMV") ShowLogo(GadgetCodecLogo, PictureWmv);

  const std::string quality = DefaultQualityValue(codec);
  if (!quality.empty()) gui::SetText(GadgetCrfTestValue, quality);

  if (codec == "WMV") {
    gui::SetState(GadgetAudioBitrateSlider1, 10);
    gui::SetState(GadgetAudioBitrateSlider2, 10);
    RefreshFirstTrackAudioChoices();
    RefreshSecondTrackAudioChoices();
  }
  if (batchMode != "y")
    ApplySelectedProfile();
  else
    RefreshProfileView();
}

}  // namespace tolvana
