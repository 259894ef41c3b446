#include "app/audio_options_dialog.h"

#include <string>
#include <vector>

#include "app/audio_codec_choices.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "platform/gui/gui.h"
#include "platform/system/system.h"

namespace tolvana {

namespace {

// The kinds of the dialogs' controls. Labels are read-only fields without a border.
enum class Row { Label, Text, Frame, Combo, EditableCombo, Languages, String, Check, Button };

struct ControlRow {
  int number;  // gui::AnyNumber for the unit texts, which have none
  Row kind;
  const char* caption;  // caption, or the items separated by "|"
  int item;             // the item chosen at first; a check box's state
  int x, y, w, h;
};

constexpr int None = gui::AnyNumber;

constexpr const char* TwoPassTip = "To use only with -CBR or -BR encoding. Not for Quality";
constexpr const char* NeroProfiles = "AUTO|LC|HE|Hev2";
constexpr const char* NeroModes = "-BR|-CBR|Quality";
constexpr const char* CctProfiles = "AUTO|LC|HIGH";
constexpr const char* CctChannels = "AUTO|nops|is|dc";
constexpr const char* Mp3Modes = "ABR|CBR|VBR";
constexpr const char* Frequencies = "AUTO|48000|44100|EditME";
constexpr const char* NoneOrEdit = "NONE|EditMe";

const ControlRow firstTrackRows[] = {
    {GadgetTrackLanguageLabel1, Row::Label, "Track Language (eng,fin,jpn...)", 0, 10, 10, 140, 20},
    {GadgetTrackLanguage1, Row::Languages, "", 0, 160, 10, 160, 20},
    {GadgetTrackNameLabel1, Row::Label, "Track Name (Directors comment,Actor...)", 0, 340, 10, 140, 20},
    {GadgetTrackName1, Row::String, "", 0, 490, 10, 160, 20},
    {GadgetNeroFrame1, Row::Frame, "Nero Options", 0, 10, 40, 200, 80},
    {GadgetNeroProfileLabel1, Row::Label, "Profiles", 0, 20, 60, 50, 20},
    {GadgetNeroProfile1, Row::Combo, NeroProfiles, 0, 80, 60, 60, 20},
    {GadgetNeroTwoPass1, Row::Check, "2 Pass", 0, 150, 60, 50, 20},
    {GadgetNeroModeLabel1, Row::Label, "Encoding Mode", 0, 20, 90, 90, 20},
    {GadgetNeroMode1, Row::Combo, NeroModes, 2, 120, 90, 80, 20},
    {GadgetWmaFrame, Row::Frame, "Windows Media Audio Options", 0, 10, 120, 200, 80},
    {GadgetWmaCodecLabel, Row::Label, "Audio Codec", 0, 20, 140, 90, 20},
    {GadgetWmaCodec, Row::Combo, "AUTO|WMAPRO", 0, 120, 140, 80, 20},
    {GadgetCctFrame1, Row::Frame, "CCT Options", 0, 230, 40, 200, 80},
    {GadgetCctProfileLabel1, Row::Label, "Profiles", 0, 240, 60, 60, 20},
    {GadgetCctInfo1, Row::Button, "?", 0, 305, 60, 20, 20},
    {GadgetCctProfile1, Row::Combo, CctProfiles, 0, 340, 60, 80, 20},
    {GadgetCctChannelLabel1, Row::Label, "Channel Options", 0, 240, 90, 90, 20},
    {GadgetCctChannelOption1, Row::Combo, CctChannels, 0, 340, 90, 80, 20},
    {GadgetLameFrame1, Row::Frame, "Lame Options", 0, 450, 40, 200, 80},
    {GadgetMp3ModeLabel1, Row::Label, "MP3 Settings", 0, 460, 60, 90, 20},
    {GadgetMp3Mode1, Row::Combo, Mp3Modes, 0, 560, 60, 80, 20},
    {GadgetSoundOutFrame, Row::Frame, "SoundOut Options", 0, 230, 120, 420, 100},
    {GadgetSoundOutOgg, Row::Check, "Enable SoundOut OGG -> Specify Bitrate:", 0, 240, 140, 215, 20},
    {GadgetSoundOutWavExt, Row::Check, "Enable SoundOut Wave Ext", 0, 240, 160, 190, 20},
    {GadgetSoundOutWave64, Row::Check, "SoundForge WAVE64", 0, 450, 160, 120, 20},
    {GadgetSoundOutFlac, Row::Check, "Enable SoundOut FLAC -> Specify Compression:", 0, 240, 180, 260, 20},
    {GadgetSoundOutMp2, Row::Check, "Enable SoundOut MP2 -> Specify Bitrate:", 0, 240, 200, 215, 20},
    {GadgetSoundOutOggBitrate, Row::String, "", 0, 510, 140, 60, 17},
    {GadgetSoundOutFlacCompression, Row::String, "", 0, 510, 180, 60, 17},
    {GadgetSoundOutMp2Bitrate, Row::String, "", 0, 510, 200, 60, 17},
    {None, Row::Text, "Kbps (no less the 64)", 0, 575, 140, 60, 40},
    {None, Row::Text, "", 0, 575, 180, 40, 20},
    {None, Row::Text, "Kbps", 0, 575, 200, 40, 20},
    {GadgetGlobalAudioFrame1, Row::Frame, "Global Audio Options", 0, 10, 220, 640, 100},
    {GadgetNormalizeAudio1, Row::Check, "Normalize Audio", 1, 20, 240, 120, 20},
    {GadgetAudioFrequencyLabel1, Row::Label, "Frequency", 0, 20, 270, 70, 20},
    {GadgetAudioFrequency1, Row::EditableCombo, Frequencies, 0, 100, 270, 80, 20},
    {GadgetAudioTempoLabel1, Row::Label, "Tempo", 0, 190, 270, 50, 20},
    {GadgetAudioTempo1, Row::EditableCombo,
     "NONE|23.976 to 25|25 to 23.976|29.97 to 23.976|29.97 to 25|24 to 23.976|EditMe", 0, 250, 270, 100, 20},
    {GadgetAudioPitchLabel1, Row::Label, "Pitch", 0, 360, 270, 70, 20},
    {GadgetAudioPitch1, Row::EditableCombo, NoneOrEdit, 0, 440, 270, 80, 20},
    {GadgetExtraAudioLine1, Row::String, "", 0, 530, 270, 110, 20},
    {GadgetAudioOptionsOk1, Row::Button, "OK!", 0, 10, 340, 80, 20},
};

const ControlRow secondTrackRows[] = {
    {GadgetTrackLanguageLabel2, Row::Label, "Track Language (eng,fin,jpn..)", 0, 10, 10, 140, 20},
    {GadgetTrackLanguage2, Row::Languages, "", 0, 160, 10, 160, 20},
    {GadgetTrackNameLabel2, Row::Label, "Track Name (Directors comment,Actor...)", 0, 340, 10, 140, 20},
    {GadgetTrackName2, Row::String, "", 0, 490, 10, 160, 20},
    {GadgetNeroFrame2, Row::Frame, "Nero Options", 0, 10, 40, 200, 120},
    {GadgetNeroProfileLabel2, Row::Label, "Profiles", 0, 20, 60, 90, 20},
    {GadgetNeroProfile2, Row::Combo, NeroProfiles, 0, 120, 60, 80, 20},
    {GadgetNeroModeLabel2, Row::Label, "Encoding Mode", 0, 20, 90, 90, 20},
    {GadgetNeroMode2, Row::Combo, NeroModes, 2, 120, 90, 80, 20},
    {GadgetNeroTwoPass2, Row::Check, "2 Pass Encoding", 0, 20, 120, 120, 20},
    {GadgetCctFrame2, Row::Frame, "CCT Options", 0, 230, 40, 200, 120},
    {GadgetCctProfileLabel2, Row::Label, "Profiles", 0, 240, 60, 60, 20},
    {GadgetCctInfo2, Row::Button, "?", 0, 305, 60, 20, 20},
    {GadgetCctProfile2, Row::Combo, CctProfiles, 0, 340, 60, 80, 20},
    {GadgetCctChannelLabel2, Row::Label, "Channel Options", 0, 240, 90, 90, 20},
    {GadgetCctChannelOption2, Row::Combo, CctChannels, 0, 340, 90, 80, 20},
    {GadgetLameFrame2, Row::Frame, "Lame Options", 0, 450, 40, 200, 120},
    {GadgetMp3ModeLabel2, Row::Label, "MP3 Settings", 0, 460, 60, 90, 20},
    {GadgetMp3Mode2, Row::Combo, Mp3Modes, 0, 560, 60, 80, 20},
    {GadgetGlobalAudioFrame2, Row::Frame, "Global Audio Options", 0, 10, 170, 640, 100},
    {GadgetNormalizeAudio2, Row::Check, "Normalize Audio", 1, 20, 190, 120, 20},
    {GadgetAudioFrequencyLabel2, Row::Label, "Frequency", 0, 20, 220, 70, 20},
    {GadgetAudioFrequency2, Row::EditableCombo, Frequencies, 0, 100, 220, 80, 20},
    {GadgetAudioTempoLabel2, Row::Label, "Tempo", 0, 190, 220, 70, 20},
    {GadgetAudioTempo2, Row::EditableCombo, NoneOrEdit, 0, 270, 220, 80, 20},
    {GadgetAudioPitchLabel2, Row::Label, "Pitch", 0, 360, 220, 70, 20},
    {GadgetAudioPitch2, Row::EditableCombo, NoneOrEdit, 0, 440, 220, 80, 20},
    {GadgetExtraAudioLine2, Row::String, "", 0, 530, 220, 110, 20},
    {GadgetAudioOptionsOk2, Row::Button, "OK!", 0, 10, 290, 80, 20},
};

// The controls of one track's dialog and the options they stand for.
struct TrackDialog {
  int window;
  int audioTrack;  // the track's choice on the main window
  int ok, cctInfo, twoPass;
  int language, name, neroProfile, neroMode, cctProfile, cctChannel, mp3Mode, normalize, frequency, tempo, pitch,
      extraLine;
  std::string *languageOption, *nameOption, *neroProfileOption, *neroModeOption, *twoPassOption, *cctProfileOption,
      *cctChannelOption, *mp3ModeOption, *normalizeOption, *frequencyOption, *tempoOption, *pitchOption, *extraOption;
};

const TrackDialog trackDialogs[] = {
    {WindowAudioOptions1, GadgetAudioTrack1, GadgetAudioOptionsOk1, GadgetCctInfo1, GadgetNeroTwoPass1,
     GadgetTrackLanguage1, GadgetTrackName1, GadgetNeroProfile1, GadgetNeroMode1, GadgetCctProfile1,
     GadgetCctChannelOption1, GadgetMp3Mode1, GadgetNormalizeAudio1, GadgetAudioFrequency1, GadgetAudioTempo1,
     GadgetAudioPitch1, GadgetExtraAudioLine1, &audioLanguage1, &audioTrackName1, &neroProfile1, &neroMode1,
     &neroTwoPass1, &cctProfile1, &cctChannelOption1, &mp3Mode1, &normalizeAudio1, &audioFrequency1, &audioTempo1,
     &audioPitch1, &extraAudioLine1},
    {WindowAudioOptions2, GadgetAudioTrack2, GadgetAudioOptionsOk2, GadgetCctInfo2, GadgetNeroTwoPass2,
     GadgetTrackLanguage2, GadgetTrackName2, GadgetNeroProfile2, GadgetNeroMode2, GadgetCctProfile2,
     GadgetCctChannelOption2, GadgetMp3Mode2, GadgetNormalizeAudio2, GadgetAudioFrequency2, GadgetAudioTempo2,
     GadgetAudioPitch2, GadgetExtraAudioLine2, &audioLanguage2, &audioTrackName2, &neroProfile2, &neroMode2,
     &neroTwoPass2, &cctProfile2, &cctChannelOption2, &mp3Mode2, &normalizeAudio2, &audioFrequency2, &audioTempo2,
     &audioPitch2, &extraAudioLine2},
};

const TrackDialog& DialogOf(int track) { return trackDialogs[track == 2 ? 1 : 0]; }

// The SoundOut outputs of track 1: box, flag, and the field with its value (none for WAV EXT and WAVE64).
struct SoundOutRow {
  int box;
  std::string* flag;
  int field;
  std::string* value;
};
const SoundOutRow soundOutRows[] = {
    {GadgetSoundOutOgg, &soundOutOgg, GadgetSoundOutOggBitrate, &soundOutOggBitrate},
    {GadgetSoundOutFlac, &soundOutFlac, GadgetSoundOutFlacCompression, &soundOutFlacCompression},
    {GadgetSoundOutWavExt, &soundOutWavExt, 0, nullptr},
    {GadgetSoundOutWave64, &soundOutWave64, 0, nullptr},
    {GadgetSoundOutMp2, &soundOutMp2, GadgetSoundOutMp2Bitrate, &soundOutMp2Bitrate},
};

constexpr const char* CctInfoText =
    "2Ch AAC-HE PS has a range from 16 to 48Kbps\r2Ch AAC-HE has a range from 16 To 128Kbps\r"
    "2Ch AAC-HE High has a range from 129 To 256Kbps\r2Ch AAC-LC has a range from 96 To 256Kbps\r"
    "6Ch AAC-HE has a range from 96 To 224Kbps\r6Ch AAC-LC has a range from 160 To 256Kbps";

constexpr const char* TakeCareText = "Pay attention on Advanced Audio Settings. Use only if you know what doing!";

void AddItems(int control, const std::string& items) {
  std::size_t start = 0;
  for (std::size_t bar = items.find('|'); ; bar = items.find('|', start)) {
    gui::AddItem(control, -1, items.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
}

void CreateRow(int window, const ControlRow& row) {
  int control = row.number;
  switch (row.kind) {
    case Row::Label:
      control = gui::CreateString(row.number, window, row.x, row.y, row.w, row.h, row.caption,
                                  gui::StringReadOnly | gui::StringBorderless);
      break;
    case Row::Text:
      control = gui::CreateText(row.number, window, row.x, row.y, row.w, row.h, row.caption);
      break;
    case Row::Frame:
      control = gui::CreateFrame(row.number, window, row.x, row.y, row.w, row.h, row.caption);
      break;
    case Row::Combo:
    case Row::EditableCombo:
      control = row.kind == Row::Combo ? gui::CreateCombo(row.number, window, row.x, row.y, row.w, row.h)
                                       : gui::CreateEditableCombo(row.number, window, row.x, row.y, row.w, row.h);
      AddItems(control, row.caption);
      gui::SetState(control, row.item);
      break;
    case Row::Languages:
      control = gui::CreateCombo(row.number, window, row.x, row.y, row.w, row.h);
      for (int slot = 1; slot <= 447; ++slot) gui::AddItem(control, -1, languageCodes[slot]);
      gui::SetText(control, "und");
      break;
    case Row::String:
      control = gui::CreateString(row.number, window, row.x, row.y, row.w, row.h, row.caption);
      break;
    case Row::Check:
      control = gui::CreateCheckBox(row.number, window, row.x, row.y, row.w, row.h, row.caption);
      gui::SetState(control, row.item);
      break;
    case Row::Button:
      control = gui::CreateButton(row.number, window, row.x, row.y, row.w, row.h, row.caption);
      break;
  }
  gui::SetControlFont(control, guiFont);
}

template <std::size_t N>
void BuildWindow(int window, const ControlRow (&rows)[N], int twoPass) {
  gui::OpenWindow(window, 0, 0, 670, 370, "Advanced Audio Options", gui::WindowParentCentred, WindowMain);
  for (const ControlRow& row : rows) CreateRow(window, row);
  gui::SetToolTip(twoPass, TwoPassTip);
}

// The window shows the track's options as they are: opening and confirming
// it changes nothing.
void ShowTrackOptions(int track) {
  const TrackDialog& d = DialogOf(track);
  if (!d.languageOption->empty()) gui::SetText(d.language, *d.languageOption);
  if (gui::GetText(d.audioTrack) == "NONE") gui::SetText(d.language, "und");
  gui::SetText(d.name, *d.nameOption);
  for (const auto& [control, option] : {std::pair{d.neroProfile, d.neroProfileOption}, {d.neroMode, d.neroModeOption},
                                        {d.cctProfile, d.cctProfileOption}, {d.cctChannel, d.cctChannelOption},
                                        {d.mp3Mode, d.mp3ModeOption}, {d.frequency, d.frequencyOption},
                                        {d.tempo, d.tempoOption}, {d.pitch, d.pitchOption}})
    if (!option->empty()) gui::SetText(control, *option);
  gui::SetText(d.extraLine, *d.extraOption);
  gui::SetState(d.normalize, *d.normalizeOption == "0" ? 0 : 1);
  gui::SetState(d.twoPass, *d.twoPassOption == "s" ? 1 : 0);
  if (track != 1) return;
  if (!wmaCodec.empty()) gui::SetText(GadgetWmaCodec, wmaCodec);
  for (const SoundOutRow& row : soundOutRows) {
    gui::SetState(row.box, *row.flag == "s" ? 1 : 0);
    if (row.field) gui::SetText(row.field, *row.value);
  }
}

// "2 Pass": Nero's two passes need a bitrate mode.
void ToggleNeroTwoPass(const TrackDialog& d) {
  const bool on = gui::GetState(d.twoPass) == 1;
  gui::SetState(d.neroMode, on ? 0 : 2);
  *d.twoPassOption = on ? "s" : "";
}

void CopyIntoOptions(int track) {
  const TrackDialog& d = DialogOf(track);
  *d.languageOption = gui::GetText(d.language);
  *d.neroProfileOption = gui::GetText(d.neroProfile);
  *d.neroModeOption = gui::GetText(d.neroMode);
  *d.cctProfileOption = gui::GetText(d.cctProfile);
  *d.cctChannelOption = gui::GetText(d.cctChannel);
  *d.mp3ModeOption = gui::GetText(d.mp3Mode);
  *d.normalizeOption = gui::GetState(d.normalize) == 1 ? "1" : "0";
  *d.frequencyOption = gui::GetText(d.frequency);
  *d.tempoOption = gui::GetText(d.tempo);
  *d.pitchOption = gui::GetText(d.pitch);
  *d.extraOption = gui::GetText(d.extraLine);
  *d.nameOption = gui::GetText(d.name);
  if (track == 2) {
    if (gui::GetState(d.twoPass) == 1) *d.twoPassOption = "s";
    return;
  }
  wmaCodec = gui::GetText(GadgetWmaCodec);
  for (const SoundOutRow& row : soundOutRows) {
    *row.flag = "";
    if (gui::GetState(row.box) != 1) continue;
    *row.flag = "s";
    if (row.field) *row.value = gui::GetText(row.field);
  }
}

void RunTrackDialog(int track) {
  OpenTrackAudioOptions(track);
  if (gui::IsHeadless()) gui::SimulateClick(DialogOf(track).ok);
  RunTrackAudioOptionsEvents(track);
}

}  // namespace

void OpenFirstTrackAudioOptionsWindow() { BuildWindow(WindowAudioOptions1, firstTrackRows, GadgetNeroTwoPass1); }
void OpenSecondTrackAudioOptionsWindow() { BuildWindow(WindowAudioOptions2, secondTrackRows, GadgetNeroTwoPass2); }

void OpenTrackAudioOptions(int track) {
  if (track == 2)
    OpenSecondTrackAudioOptionsWindow();
  else
    OpenFirstTrackAudioOptionsWindow();
  ShowTrackOptions(track);
}

void RunTrackAudioOptionsEvents(int track) {
  const TrackDialog& d = DialogOf(track);
  while (gui::IsWindow(d.window)) {
    SleepMilliseconds(1);
    const gui::Event event = gui::WaitModalEvent(d.window);
    if (event.kind == gui::EventCloseWindow) break;
    if (event.kind != gui::EventGadget) continue;
    if (event.control == d.cctInfo) gui::MessageBox("Info CCT AAC", CctInfoText, gui::MessageOk);
    if (event.control == d.twoPass) ToggleNeroTwoPass(d);
    if (event.control == d.ok) {
      gui::HideWindow(d.window, true);
      break;
    }
  }
  // A window that is gone holds nothing to take.
  if (!gui::IsWindow(d.window)) return;
  CopyIntoOptions(track);
  // The value fields follow the Nero and MP3 modes of each track.
  if (track == 2)
    RefreshSecondTrackAudioChoices();
  else
    RefreshFirstTrackAudioChoices();
  gui::SetText(StatusBarMain, TakeCareText);
}

void RunFirstTrackAudioOptions() { RunTrackDialog(1); }
void RunSecondTrackAudioOptions() { RunTrackDialog(2); }

}  // namespace tolvana
