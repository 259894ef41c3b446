// The "Advanced Audio Options" of both tracks: each option set in its dialog
// changes the line it should (the track's audio script, its encoder's
// command, its mux switches), and the line comes back after the job file
// is saved, the options reset and the file loaded again. Then the dialogs
// themselves: their controls, the "?" and "2 Pass" reactions, what "OK!"
// copies, and that opening and confirming a dialog changes nothing.
#include "app/audio_options_dialog.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <span>
#include <string>

#include "app/audio_codec_choices.h"
#include "app/language_codes.h"
#include "app/main_event_loop.h"
#include "app/settings_loaders.h"
#include "app/settings_writers.h"
#include "audio/audio_track_pipeline.h"
#include "job/mux/mux_switches.h"
#include "job/services/job_record.h"
#include "settings/main_window_fixture.h"

namespace tolvana {
namespace {

namespace stdfs = std::filesystem;
using testing::Items;

// Where an option shows.
enum class Place { Script, Log, Mux, CctBatch };

struct OptionCase {
  const char* name;
  int track;
  const char* codec;  // the track's audio codec ("" keeps Nero AAC)
  std::function<void()> inDialog;
  Place place;
  std::string expected;  // a text that the place holds only with the option
  bool appears = true;   // false: the place holds it only without the option
};
void PrintTo(const OptionCase& c, std::ostream* out) { *out << c.name; }

void Type(int control, const std::string& text) { ASSERT_TRUE(gui::SimulateTyping(control, text)) << control; }
void Choose(int control, const std::string& item) {
  for (int i = 0; i < gui::CountItems(control); ++i)
    if (gui::GetItemText(control, i) == item) {
      ASSERT_TRUE(gui::SimulateChoose(control, i));
      return;
    }
  FAIL() << "no item " << item << " in " << control;
}
void Click(int control) { ASSERT_TRUE(gui::SimulateClick(control)) << control; }

class AudioOptionsTest : public testing::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    FillLanguageCodeTable();
    stdfs::create_directories(Path("out"));
    outputDir = Path("out/");
    ThisJob().source.sourcePath = Path("movie.mpg");
    testing::WriteWholeFile(ThisJob().source.sourcePath, "not read");
    gui::SetText(GadgetSourceFile, ThisJob().source.sourcePath);
    gui::SetText(GadgetOutputFolder, outputDir);
    gui::SetText(GadgetOutputName, "movie");
    gui::SetText(GadgetContainer, "MKV");
    ThisJob().source.sourceType = 0;
    ThisJob().source.sourceExtension = "mpg";
    ThisJob().source.fpsText = "25";
    ChooseTracks();
  }

  // Both tracks of the source, as its analysis lists them.
  static void ChooseTracks() {
    for (const auto& [control, item] : {std::pair{GadgetAudioTrack1, "1 ac3 liba52 48000Hz 6ch"},
                                        {GadgetAudioTrack2, "2 ac3 liba52 48000Hz 2ch"}}) {
      if (gui::GetText(control) == item) continue;
      gui::AddItem(control, -1, item);
      gui::SetText(control, item);
    }
  }

  // What the place holds after the track is converted (and, for the mux,
  // the switches gathered) as a job would.
  std::string Produced(const OptionCase& c) {
    ThisJob().workDir = Path("work/");
    stdfs::remove_all(ThisJob().workDir);
    stdfs::create_directories(ThisJob().workDir);
    gui::ClearItems(GadgetLog);
    ThisJob().audioInput1 = "movie.ac3";
    ThisJob().audioInput2 = "second.ac3";
    ConvertAudioTrack(c.track);
    switch (c.place) {
      case Place::Script:
        return testing::ReadWholeFile(ThisJob().workDir + (c.track == 1 ? "mkvmaudio.avs" : "mkvmaudio2.avs"));
      case Place::CctBatch:
        return testing::ReadWholeFile(ThisJob().workDir + (c.track == 1 ? "mkvmaudio_aac1.bat" : "mkvmaudio_aac2.bat"));
      case Place::Log: {
        std::string log;
        for (const std::string& line : Items(GadgetLog)) log += line + "\n";
        return log;
      }
      case Place::Mux:
        ThisJob().audioOutput1 = "movie.mp4";
        ThisJob().audioOutput2 = "second.mp4";
        return c.track == 1 ? GatherMuxPieces().audioTrackArgs1 : GatherMuxPieces().audioTrackArgs2;
    }
    return "";
  }
};

class OptionLineTest : public AudioOptionsTest, public ::testing::WithParamInterface<OptionCase> {
 protected:
  // The case's codec chosen on its track.
  void SetUp() override {
    AudioOptionsTest::SetUp();
    const OptionCase& c = GetParam();
    const int codecControl = c.track == 1 ? GadgetAudioCodec1 : GadgetAudioCodec2;
    if (*c.codec) gui::SetText(codecControl, c.codec);
    c.track == 1 ? RefreshFirstTrackAudioChoices() : RefreshSecondTrackAudioChoices();
  }
  // "" when the place holds the case's text as it should with or without
  // the option, else what it holds.
  std::string Holds(bool withOption) {
    const OptionCase& c = GetParam();
    const std::string produced = Produced(c);
    return (produced.find(c.expected) != std::string::npos) == (withOption == c.appears) ? std::string()
                                                                                         : "\n" + produced;
  }
  // The option set in its dialog, and "OK!".
  void SetInDialog() {
    const OptionCase& c = GetParam();
    OpenTrackAudioOptions(c.track);
    c.inDialog();
    Click(c.track == 1 ? GadgetAudioOptionsOk1 : GadgetAudioOptionsOk2);
    RunTrackAudioOptionsEvents(c.track);
  }
};

TEST_P(OptionLineTest, TheDialogChangesItsLineAndTheLineSurvivesTheJobFile) {
  const OptionCase& c = GetParam();
  EXPECT_EQ(Holds(false), "") << "before the dialog";

  SetInDialog();
  EXPECT_TRUE(gui::IsWindowHidden(c.track == 1 ? WindowAudioOptions1 : WindowAudioOptions2));
  EXPECT_EQ(Holds(true), "") << "after the dialog";

  ASSERT_TRUE(WriteQueueJobFile(1, QueueJobWrite::NewJob));
  SetGlobalStartValues();
  ResetNeighbourGlobals();
  FixToolFolders(Folder());
  EXPECT_EQ(Holds(false), "") << "after the options were reset";
  LoadJobSettings("queue1.ini");
  ChooseTracks();  // the job's source is analysed after its file is loaded
  EXPECT_EQ(Holds(true), "") << "after the job file was loaded";
}

// A job takes the options at its start: the dialog confirmed while it runs
// changes nothing of it, and the next job takes what the dialog confirmed.
TEST_P(OptionLineTest, TheDialogConfirmedDuringAJobChangesNothingOfThatJob) {
  const std::unique_ptr<JobRecord> running = NewJobRecord();
  SetInDialog();
  {
    const RunningJobScope job(*running);
    EXPECT_EQ(Holds(false), "") << "the job that was running";
  }
  const std::unique_ptr<JobRecord> next = NewJobRecord();
  const RunningJobScope job(*next);
  EXPECT_EQ(Holds(true), "") << "the next job";
}

const OptionCase optionCases[] = {
    {"language", 1, "", [] { Choose(GadgetTrackLanguage1, "fin"); }, Place::Mux, "--language -1:fin"},
    {"name", 1, "", [] { Type(GadgetTrackName1, "Director"); }, Place::Mux, "--track-name -1:\"Director\""},
    {"language of track 2", 2, "", [] { Choose(GadgetTrackLanguage2, "jpn"); }, Place::Mux, "--language -1:jpn"},
    {"name of track 2", 2, "", [] { Type(GadgetTrackName2, "Actor"); }, Place::Mux, "--track-name -1:\"Actor\""},
    {"Nero profile and mode", 1, "",
     [] {
       Choose(GadgetNeroProfile1, "HE");
       Choose(GadgetNeroMode1, "-CBR");
     },
     Place::Script, "-ignorelength -he -cbr "},
    {"Nero two passes", 1, "", [] { Click(GadgetNeroTwoPass1); }, Place::Log, "-ignorelength -2pass -if audio.wav"},
    {"Nero two passes of track 2", 2, "", [] { Click(GadgetNeroTwoPass2); }, Place::Log,
     "2 Pass encoding Audio 2' track"},
    {"MP3 mode", 1, "Lame", [] { Choose(GadgetMp3Mode1, "CBR"); }, Place::Script, "--cbr - audio.mp3"},
    {"MP3 mode of track 2", 2, "Lame", [] { Choose(GadgetMp3Mode2, "VBR"); }, Place::Script,
     "prefilename=\" -V "},
    {"CCT profile and channels", 1, "Coding Tech. AAC",
     [] {
       Choose(GadgetCctProfile1, "HIGH");
       Choose(GadgetCctChannelOption1, "is");
     },
     Place::CctBatch, "--high --is "},
    {"normalize off", 1, "", [] { Click(GadgetNormalizeAudio1); }, Place::Script, "Normalize()", false},
    {"frequency typed", 1, "", [] { Type(GadgetAudioFrequency1, "96000"); }, Place::Script, "SSRC(96000)"},
    {"frequency chosen on track 2", 2, "", [] { Choose(GadgetAudioFrequency2, "44100"); }, Place::Script,
     "SSRC(44100)"},
    {"tempo preset", 1, "", [] { Choose(GadgetAudioTempo1, "25 to 23.976"); }, Place::Script,
     "TimeStretch(tempo = (100.0*24000.0/1001.0)/25.0)"},
    {"tempo typed on track 2", 2, "", [] { Type(GadgetAudioTempo2, "104.5"); }, Place::Script,
     "TimeStretch(tempo=104.5)"},
    {"pitch", 1, "", [] { Type(GadgetAudioPitch1, "98"); }, Place::Script, "TimeStretch(pitch=98)"},
    {"extra line", 1, "", [] { Type(GadgetExtraAudioLine1, "Amplify(0.5)"); }, Place::Script, "\r\nAmplify(0.5)\r\n"},
    {"extra line of track 2", 2, "", [] { Type(GadgetExtraAudioLine2, "Amplify(0.7)"); }, Place::Script,
     "\r\nAmplify(0.7)\r\n"},
    {"SoundOut OGG", 1, "",
     [] {
       Click(GadgetSoundOutOgg);
       Type(GadgetSoundOutOggBitrate, "96");
     },
     Place::Script, "Soundout(output=\"ogg\",type=1,format=1,autoclose=true,vbrbitrate=96,"},
};

INSTANTIATE_TEST_SUITE_P(Options, OptionLineTest, ::testing::ValuesIn(optionCases), [](const auto& info) {
  std::string name;
  for (char ch : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
});

// ---- the dialogs themselves ----

class AudioOptionsDialogTest : public AudioOptionsTest {
 protected:
  static void Confirm(int track) {
    Click(track == 1 ? GadgetAudioOptionsOk1 : GadgetAudioOptionsOk2);
    RunTrackAudioOptionsEvents(track);
  }
};

struct DefaultCase {
  int control;
  gui::Kind kind;
  const char* text;  // the text shown at first
  int state;         // check boxes: 0/1; combos: the item chosen
  int x, y, w, h;
};

TEST_F(AudioOptionsDialogTest, WindowsOpenWithTheirControlsAtTheirDefaults) {
  const DefaultCase firstTrack[] = {
      {GadgetTrackLanguageLabel1, gui::Kind::String, "Track Language (eng,fin,jpn...)", -2, 10, 10, 140, 20},
      {GadgetTrackLanguage1, gui::Kind::Combo, "und", 421, 160, 10, 160, 20},
      {GadgetTrackName1, gui::Kind::String, "", -2, 490, 10, 160, 20},
      {GadgetNeroFrame1, gui::Kind::Frame, "Nero Options", -2, 10, 40, 200, 80},
      {GadgetNeroProfile1, gui::Kind::Combo, "AUTO", 0, 80, 60, 60, 20},
      {GadgetNeroTwoPass1, gui::Kind::CheckBox, "2 Pass", 0, 150, 60, 50, 20},
      {GadgetNeroMode1, gui::Kind::Combo, "Quality", 2, 120, 90, 80, 20},
      {GadgetWmaCodec, gui::Kind::Combo, "AUTO", 0, 120, 140, 80, 20},
      {GadgetCctInfo1, gui::Kind::Button, "?", -2, 305, 60, 20, 20},
      {GadgetCctProfile1, gui::Kind::Combo, "AUTO", 0, 340, 60, 80, 20},
      {GadgetCctChannelOption1, gui::Kind::Combo, "AUTO", 0, 340, 90, 80, 20},
      {GadgetMp3Mode1, gui::Kind::Combo, "ABR", 0, 560, 60, 80, 20},
      {GadgetSoundOutOgg, gui::Kind::CheckBox, "Enable SoundOut OGG -> Specify Bitrate:", 0, 240, 140, 215, 20},
      {GadgetSoundOutWave64, gui::Kind::CheckBox, "SoundForge WAVE64", 0, 450, 160, 120, 20},
      {GadgetSoundOutMp2Bitrate, gui::Kind::String, "", -2, 510, 200, 60, 17},
      {GadgetNormalizeAudio1, gui::Kind::CheckBox, "Normalize Audio", 1, 20, 240, 120, 20},
      {GadgetAudioFrequency1, gui::Kind::EditableCombo, "AUTO", 0, 100, 270, 80, 20},
      {GadgetAudioTempo1, gui::Kind::EditableCombo, "NONE", 0, 250, 270, 100, 20},
      {GadgetAudioPitch1, gui::Kind::EditableCombo, "NONE", 0, 440, 270, 80, 20},
      {GadgetExtraAudioLine1, gui::Kind::String, "", -2, 530, 270, 110, 20},
      {GadgetAudioOptionsOk1, gui::Kind::Button, "OK!", -2, 10, 340, 80, 20},
  };
  const DefaultCase secondTrack[] = {
      {GadgetTrackLanguageLabel2, gui::Kind::String, "Track Language (eng,fin,jpn..)", -2, 10, 10, 140, 20},
      {GadgetTrackLanguage2, gui::Kind::Combo, "und", 421, 160, 10, 160, 20},
      {GadgetNeroFrame2, gui::Kind::Frame, "Nero Options", -2, 10, 40, 200, 120},
      {GadgetNeroMode2, gui::Kind::Combo, "Quality", 2, 120, 90, 80, 20},
      {GadgetNeroTwoPass2, gui::Kind::CheckBox, "2 Pass Encoding", 0, 20, 120, 120, 20},
      {GadgetCctInfo2, gui::Kind::Button, "?", -2, 305, 60, 20, 20},
      {GadgetNormalizeAudio2, gui::Kind::CheckBox, "Normalize Audio", 1, 20, 190, 120, 20},
      {GadgetAudioTempo2, gui::Kind::EditableCombo, "NONE", 0, 270, 220, 80, 20},
      {GadgetExtraAudioLine2, gui::Kind::String, "", -2, 530, 220, 110, 20},
      {GadgetAudioOptionsOk2, gui::Kind::Button, "OK!", -2, 10, 290, 80, 20},
  };
  for (int track : {1, 2}) {
    OpenTrackAudioOptions(track);
    const int window = track == 1 ? WindowAudioOptions1 : WindowAudioOptions2;
    EXPECT_EQ(gui::GetWindowTitle(window), "Advanced Audio Options");
    EXPECT_EQ(gui::WindowWidth(window), 670);
    EXPECT_EQ(gui::WindowHeight(window), 370);
    for (const DefaultCase& c : track == 1 ? std::span<const DefaultCase>(firstTrack)
                                           : std::span<const DefaultCase>(secondTrack)) {
      SCOPED_TRACE(c.control);
      EXPECT_EQ(gui::ControlWindow(c.control), window);
      EXPECT_EQ(gui::ControlKind(c.control), c.kind);
      EXPECT_EQ(gui::GetText(c.control), c.text);
      if (c.state != -2) EXPECT_EQ(gui::GetState(c.control), c.state);
      EXPECT_EQ((std::array{gui::ControlX(c.control), gui::ControlY(c.control), gui::ControlWidth(c.control),
                            gui::ControlHeight(c.control)}),
                (std::array{c.x, c.y, c.w, c.h}));
    }
  }
  EXPECT_EQ(gui::CountItems(GadgetTrackLanguage1), 447);
  EXPECT_EQ(Items(GadgetAudioTempo1),
            (std::vector<std::string>{"NONE", "23.976 to 25", "25 to 23.976", "29.97 to 23.976", "29.97 to 25",
                                      "24 to 23.976", "EditMe"}));
  EXPECT_EQ(Items(GadgetAudioTempo2), (std::vector<std::string>{"NONE", "EditMe"}));
  EXPECT_EQ(Items(GadgetAudioFrequency2), (std::vector<std::string>{"AUTO", "48000", "44100", "EditME"}));
  EXPECT_EQ(Items(GadgetCctChannelOption2), (std::vector<std::string>{"AUTO", "nops", "is", "dc"}));
  for (int box : {GadgetNeroTwoPass1, GadgetNeroTwoPass2})
    EXPECT_EQ(gui::GetToolTip(box), "To use only with -CBR or -BR encoding. Not for Quality");
}

TEST_F(AudioOptionsDialogTest, TheQuestionMarkTellsTheCctRanges) {
  OpenTrackAudioOptions(2);
  Click(GadgetCctInfo2);
  Confirm(2);
  ASSERT_EQ(gui::ShownMessages().size(), 1u);
  EXPECT_EQ(gui::ShownMessages()[0],
            "Info CCT AAC\n2Ch AAC-HE PS has a range from 16 to 48Kbps\r2Ch AAC-HE has a range from 16 To 128Kbps\r"
            "2Ch AAC-HE High has a range from 129 To 256Kbps\r2Ch AAC-LC has a range from 96 To 256Kbps\r"
            "6Ch AAC-HE has a range from 96 To 224Kbps\r6Ch AAC-LC has a range from 160 To 256Kbps");
}

TEST_F(AudioOptionsDialogTest, TwoPassesSwitchTheNeroModeAndKeepTheirFlag) {
  OpenTrackAudioOptions(1);
  Click(GadgetNeroTwoPass1);
  Confirm(1);
  EXPECT_EQ(neroMode1, "-BR");
  EXPECT_EQ(neroTwoPass1, "s");
  OpenTrackAudioOptions(1);
  EXPECT_EQ(gui::GetState(GadgetNeroTwoPass1), 1);
  Click(GadgetNeroTwoPass1);
  Confirm(1);
  EXPECT_EQ(neroMode1, "Quality");
  EXPECT_EQ(neroTwoPass1, "");

  OpenTrackAudioOptions(1);
  Click(GadgetNeroTwoPass1);
  Confirm(1);
  OpenTrackAudioOptions(1);
  Choose(GadgetNeroMode1, "-CBR");
  Confirm(1);
  EXPECT_EQ(neroMode1, "-CBR");
  EXPECT_EQ(neroTwoPass1, "s") << "choosing -CBR keeps the two passes";
}

TEST_F(AudioOptionsDialogTest, ATrackOfNoneShowsUnd) {
  audioLanguage1 = "fin";
  gui::SetText(GadgetAudioTrack1, "NONE");
  ASSERT_EQ(gui::GetText(GadgetAudioTrack1), "NONE");
  OpenTrackAudioOptions(1);
  EXPECT_EQ(gui::GetText(GadgetTrackLanguage1), "und");
}

TEST_F(AudioOptionsDialogTest, AnOggOutputWithoutItsBitrateIsKeptAsTyped) {
  soundOutOggBitrate = "128";
  OpenTrackAudioOptions(1);
  Click(GadgetSoundOutOgg);
  Type(GadgetSoundOutOggBitrate, "");
  Click(GadgetSoundOutMp2);
  Type(GadgetSoundOutMp2Bitrate, "192");
  Confirm(1);
  EXPECT_EQ(soundOutOgg, "s");
  EXPECT_EQ(soundOutOggBitrate, "");
  EXPECT_EQ(soundOutMp2, "s");
  EXPECT_EQ(soundOutMp2Bitrate, "192");
  EXPECT_EQ(soundOutFlac, "");
  OpenTrackAudioOptions(1);
  Click(GadgetSoundOutMp2);
  Type(GadgetSoundOutMp2Bitrate, "224");
  Confirm(1);
  EXPECT_EQ(soundOutMp2, "");
  EXPECT_EQ(soundOutMp2Bitrate, "192") << "a field is taken only with its box";
}

// The options as a loaded job file might hold them.
void SetTrackOptions() {
  audioLanguage1 = "ita";
  audioTrackName1 = "Commento";
  neroProfile1 = "HE";
  neroMode1 = "-BR";
  neroTwoPass1 = "s";
  cctProfile1 = "LC";
  cctChannelOption1 = "dc";
  mp3Mode1 = "VBR";
  normalizeAudio1 = "0";
  audioFrequency1 = "32000";
  audioTempo1 = "29.97 to 25";
  audioPitch1 = "101";
  extraAudioLine1 = "Amplify(2)";
  wmaCodec = "WMAPRO";
  soundOutFlac = "s";
  soundOutFlacCompression = "8";
  audioLanguage2 = "ger";
  neroMode2 = "-CBR";
  audioTempo2 = "96";
}

std::vector<std::string> TrackOptions() {
  return {audioLanguage1, audioTrackName1, neroProfile1, neroMode1,       neroTwoPass1,    cctProfile1,
          cctChannelOption1, mp3Mode1,    normalizeAudio1, audioFrequency1, audioTempo1,     audioPitch1,
          extraAudioLine1,   wmaCodec,    soundOutOgg,     soundOutFlac,    soundOutFlacCompression, soundOutWavExt,
          soundOutWave64,    soundOutMp2, audioLanguage2,  neroMode2,       audioTempo2,     neroTwoPass2};
}

TEST_F(AudioOptionsDialogTest, OpeningAndConfirmingChangesNothing) {
  SetTrackOptions();
  const std::vector<std::string> before = TrackOptions();
  for (int track : {1, 2}) {
    OpenTrackAudioOptions(track);
    Confirm(track);
    EXPECT_EQ(TrackOptions(), before) << "track " << track;
  }
  EXPECT_EQ(gui::GetText(StatusBarMain),
            "Pay attention on Advanced Audio Settings. Use only if you know what doing!");
}

TEST_F(AudioOptionsDialogTest, AWindowThatIsGoneChangesNothing) {
  SetTrackOptions();
  const std::vector<std::string> before = TrackOptions();
  OpenTrackAudioOptions(1);
  gui::CloseWindow(WindowAudioOptions1);
  RunTrackAudioOptionsEvents(1);
  EXPECT_EQ(TrackOptions(), before);
}

TEST_F(AudioOptionsDialogTest, TheSecondTrackLeavesTheFirstAlone) {
  SetTrackOptions();
  const std::vector<std::string> before = TrackOptions();
  OpenTrackAudioOptions(2);
  Choose(GadgetTrackLanguage2, "spa");
  Click(GadgetNormalizeAudio2);
  Confirm(2);
  std::vector<std::string> expected = before;
  expected[20] = "spa";
  EXPECT_EQ(TrackOptions(), expected);
  EXPECT_EQ(normalizeAudio2, "0");
}

TEST_F(AudioOptionsDialogTest, TheValueFieldFollowsTheNeroModeOfEitherTrack) {
  gui::SetState(GadgetAudioBitrateSlider2, 8);
  RefreshSecondTrackAudioChoices();
  const std::string quality = gui::GetText(GadgetAudioBitrateValue2);
  OpenTrackAudioOptions(2);
  Choose(GadgetNeroMode2, "-CBR");
  Confirm(2);
  EXPECT_NE(gui::GetText(GadgetAudioBitrateValue2), quality) << "a quality is no bitrate";
  EXPECT_EQ(gui::GetText(GadgetAudioBitrateValue2).find('.'), std::string::npos);
}

TEST_F(AudioOptionsDialogTest, TheButtonsOfTheMainWindowRunTheDialogs) {
  SetTrackOptions();
  const std::vector<std::string> before = TrackOptions();
  for (const auto& [button, window] :
       {std::pair{GadgetAudioOptions1, WindowAudioOptions1}, std::pair{GadgetAudioOptions2, WindowAudioOptions2}}) {
    gui::SetText(StatusBarMain, "");
    ASSERT_TRUE(gui::SimulateClick(button));
    ASSERT_TRUE(HandleMainWindowEvent(gui::WaitEvent(WindowMain, 0)));
    // Without a window the dialog is confirmed as it opened.
    EXPECT_TRUE(gui::IsWindowHidden(window));
    EXPECT_EQ(gui::GetText(StatusBarMain),
              "Pay attention on Advanced Audio Settings. Use only if you know what doing!");
  }
  EXPECT_EQ(TrackOptions(), before);
}

}  // namespace
}  // namespace tolvana
