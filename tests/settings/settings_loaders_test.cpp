// The loaders: the rules of each one, and files that are damaged or strange.
#include "app/settings_loaders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/profile_editor.h"
#include "app/settings_writers.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "avisynth/avisynth_globals.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "platform/gui/gui.h"
#include "settings/main_window_fixture.h"
#include "video/pending_video_runners.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"

namespace tolvana {
namespace {

using testing::Items;
using testing::MainWindowTest;
using testing::WriteWholeFile;

// Each test puts gadgets, the job record or shared globals into a known state, writes a small key
// file into the fixture's folder, runs a loader on it by bare file name and checks what changed.
// The state set before a load matters as much as the file, because it tells a value that was reset
// or overwritten from one that was left alone. WriteSettings makes well-formed files; damaged or
// foreign ones are written whole with WriteWholeFile. Jobs take source and tracks from the file,
// presets leave them alone, and defaults take them just when the file is named like a queue job.
class SettingsLoadersTest : public MainWindowTest {
 protected:
  // A settings file of the given key lines, CR LF ended, in the program folder.
  void WriteSettings(const std::string& name, const std::vector<std::string>& keyLines) {
    // The group line is what makes the text count as settings: a preset holding only an [Other]
    // group is refused with a message, as the foreign.ini case shows.
    std::string text = "; Tolvana parameters\r\n[Tolvana]\r\n";
    for (const std::string& line : keyLines) text += line + "\r\n";
    WriteWholeFile(Path(name), text);
  }
};

// ---------------------------------------------------------------- presets

TEST_F(SettingsLoadersTest, PresetResetsWhatPresetsDoNotCarry) {
  // Saved before the values below are changed, so the file cannot contain the changed ones and
  // each expected value after the load is a reset.
  SavePresetSettings(Path("plain.ini"));
  gui::SetState(GadgetLimiter, 1);
  gui::SetState(GadgetUseFfmpegSource, 1);
  gui::SetState(GadgetMod16Crop, 1);
  gui::SetText(GadgetFfmpegEncoding, "flv");
  gui::SetState(GadgetUseQmtrim, 1);
  gui::SetText(GadgetQmtrimUnsaw, "5");
  soundOutOgg = "s";
  soundOutOggBitrate = "160";
  // Loaders take the bare name and find the file in the program folder, while the preset writer is
  // given the full path.
  LoadPresetSettings("plain.ini");
  EXPECT_EQ(gui::GetState(GadgetLimiter), 0);
  EXPECT_EQ(gui::GetState(GadgetUseFfmpegSource), 0);
  EXPECT_EQ(gui::GetState(GadgetMod16Crop), 0);
  EXPECT_EQ(gui::GetText(GadgetFfmpegEncoding), "NONE");
  EXPECT_EQ(gui::GetState(GadgetUseQmtrim), 0);
  // The reset value is the text 25, not an empty field or zero.
  EXPECT_EQ(gui::GetText(GadgetQmtrimUnsaw), "25");
  EXPECT_EQ(soundOutOgg, "");
  EXPECT_EQ(soundOutOggBitrate, "");
}

TEST_F(SettingsLoadersTest, PresetNeverChangesTheSource) {
  ThisJob().source.sourcePath = Path("clip.mkv");
  gui::SetText(GadgetSourceFile, ThisJob().source.sourcePath);
  // A job load does take these two keys, so the file would replace the source and the first audio
  // track if a preset treated them the same way.
  WriteSettings("other.ini", {"Input File = /elsewhere/film.avi", "Audio Track 1 = /elsewhere/a.ac3"});
  LoadPresetSettings("other.ini");
  EXPECT_EQ(ThisJob().source.sourcePath, Path("clip.mkv"));
  EXPECT_EQ(gui::GetText(GadgetSourceFile), Path("clip.mkv"));
  EXPECT_EQ(Items(GadgetAudioTrack1), std::vector<std::string>{"NONE"});
  EXPECT_EQ(externalAudio1, "");
}

struct UnusablePreset {
  const char* name;
  const char* content;  // nullptr: no such file
  // True expects exactly one message, false expects none.
  bool reported;
};
void PrintTo(const UnusablePreset& c, std::ostream* out) { *out << "\"" << c.name << "\""; }

class UnusablePresetTest : public SettingsLoadersTest, public ::testing::WithParamInterface<UnusablePreset> {};

// AVI, "kept" and the checked limiter all differ from what a load would reset them to, so a loader
// that began resetting before it had accepted the file would fail here.
TEST_P(UnusablePresetTest, ChangesNothing) {
  const UnusablePreset& c = GetParam();
  if (c.content) WriteWholeFile(Path(c.name), c.content);
  gui::SetText(GadgetContainer, "AVI");
  gui::SetText(GadgetOutputName, "kept");
  gui::SetState(GadgetLimiter, 1);
  outputDir = Path("out/");
  // Only messages from the load itself may be counted below.
  gui::ClearShownMessages();
  LoadPresetSettings(c.name);
  EXPECT_EQ(gui::GetText(GadgetContainer), "AVI");
  EXPECT_EQ(gui::GetText(GadgetOutputName), "kept");
  EXPECT_EQ(gui::GetState(GadgetLimiter), 1);
  EXPECT_EQ(outputDir, Path("out/"));
  EXPECT_EQ(gui::ShownMessages().size(), c.reported ? 1u : 0u);
}

// NONE and the empty name mean that no preset is chosen, so they pass silently. A named file that
// is absent, has no [Tolvana] group or is plain noise gets a message.
INSTANTIATE_TEST_SUITE_P(Cases, UnusablePresetTest,
                         ::testing::Values(UnusablePreset{"NONE", nullptr, false}, UnusablePreset{"", nullptr, false},
                                           UnusablePreset{"missing.ini", nullptr, true},
                                           UnusablePreset{"foreign.ini", "[Other]\r\nContainer = MP4\r\n", true},
                                           UnusablePreset{"noise.ini", "\x01\x02garbage\xff\r\n", true}),
                         [](const auto& info) { return std::to_string(info.index); });

// ------------------------------------------------------------------- jobs

struct SubtitleCase {
  const char* track;
  // Number of "Dummy Insert" items expected between NONE and the track.
  int fillers;
};
void PrintTo(const SubtitleCase& c, std::ostream* out) { *out << c.track; }

class SubtitleFillerTest : public SettingsLoadersTest, public ::testing::WithParamInterface<SubtitleCase> {};

// The number after "Sub" decides the position. "Sub 3 eng (VobSub)" gives NONE, three fillers and
// then the track, so the track sits at index 3 + 1 = 4 and is selected there. The second list must
// stay untouched by the first track's key.
TEST_P(SubtitleFillerTest, PutsTheTrackAtItsIndex) {
  const SubtitleCase& c = GetParam();
  WriteSettings("queue4.ini", {std::string("Sub Track 1 = ") + c.track});
  LoadJobSettings("queue4.ini");
  std::vector<std::string> expected = {"NONE"};
  expected.insert(expected.end(), c.fillers, "Dummy Insert");
  expected.push_back(c.track);
  EXPECT_EQ(Items(GadgetSubtitleTrack1), expected);
  EXPECT_EQ(gui::GetState(GadgetSubtitleTrack1), c.fillers + 1);
  EXPECT_EQ(Items(GadgetSubtitleTrack2), std::vector<std::string>{"NONE"});
  EXPECT_EQ(gui::GetState(GadgetSubtitleTrack2), 0);
}

// A missing, negative or non-numeric number counts as 0, which puts the track right behind NONE.
// The digit in "Sub x (3)" is not picked up, because it does not follow "Sub" directly. A huge
// number is capped at MaxSubtitleFillers, so a damaged file cannot grow the list without bound.
INSTANTIATE_TEST_SUITE_P(Tracks, SubtitleFillerTest,
                         ::testing::Values(SubtitleCase{"Sub 3 eng (VobSub)", 3}, SubtitleCase{"Sub 0 eng", 0},
                                           SubtitleCase{"Subtitle", 0}, SubtitleCase{"Sub -2 (x)", 0},
                                           SubtitleCase{"Sub x (3)", 0},
                                           SubtitleCase{"Sub 99999999999999 (huge)", MaxSubtitleFillers}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(SettingsLoadersTest, JobAudioTracksFillTheirLists) {
  const std::string file = Path("a.ac3");
  WriteSettings("queue1.ini",
                {"Audio Track 1 = " + file, "Audio Track 2 = 2: AC3 2.0 ger", "Input File = " + Path("m.mkv")});
  LoadJobSettings("queue1.ini");
  // The loaded track takes the place of NONE and is also added as a second item, which is the one
  // selected.
  EXPECT_EQ(Items(GadgetAudioTrack1), (std::vector<std::string>{file, file}));
  EXPECT_EQ(gui::GetState(GadgetAudioTrack1), 1);
  // A track that is a file path also goes into the external audio global. "2: AC3 2.0 ger" names a
  // stream inside the source, so externalAudio2 stays empty.
  EXPECT_EQ(externalAudio1, file);
  EXPECT_EQ(Items(GadgetAudioTrack2), (std::vector<std::string>{"2: AC3 2.0 ger", "2: AC3 2.0 ger"}));
  EXPECT_EQ(gui::GetState(GadgetAudioTrack2), 1);
  EXPECT_EQ(externalAudio2, "");
  EXPECT_EQ(ThisJob().source.sourcePath, Path("m.mkv"));
  EXPECT_EQ(gui::GetText(GadgetOutputFolder), Folder() + "/") << "default: the folder of the source";
  EXPECT_EQ(outputDir, Folder() + "/");
}

// The stream ffmpeg copies out is the one the item names, not the first.
TEST_F(SettingsLoadersTest, JobFfmpegTrackWithASlashIsNoAudioFile) {
  // The slash in "mp4a / 0x6134706D" is the trap: a check that took a slash as the sign of a path
  // would store this stream description as an external audio file.
  const std::string item = "Stream #0:2[0x3]: Audio: libfaad (LC) (mp4a / 0x6134706D)";
  WriteSettings("queue5.ini", {"Audio Track 1 = " + item, "Input File = " + Path("m.mov")});
  LoadJobSettings("queue5.ini");
  EXPECT_EQ(Items(GadgetAudioTrack1), (std::vector<std::string>{item, item}));
  EXPECT_EQ(gui::GetState(GadgetAudioTrack1), 1);
  EXPECT_EQ(externalAudio1, "");
}

// A job file saved with a hidden codec keeps it when the codec's program is
// in the tools folder (the queued job's instance never had the shortcut
// pressed); without the program the codec list cannot offer it.
TEST_F(SettingsLoadersTest, JobKeepsTheHiddenCodecItNamesWhenItsProgramIsThere) {
  struct Case {
    const char* codec;
    const char* program;  // under exe/encoder
    // Global switch of the hidden codec, expected to be "s" when on and empty when off.
    const std::string* option;
  };
  const Case cases[] = {{"HCenc", "hcenc.exe", &hcencEnabled},
                        {"VFW 2Pass", "avs2avi.exe", &vfwEnabled},
                        {"VFW 1Pass", "avs2avi.exe", &vfwEnabled}};
  for (const Case& c : cases) {
    // The present pass comes first, so the missing pass also shows that nothing of the enabled
    // codec carries over.
    for (const bool present : {true, false}) {
      SCOPED_TRACE(std::string(c.codec) + (present ? " present" : " missing"));
      // A fresh instance for each pass, since the option globals and the codec list would
      // otherwise keep what the previous load switched on.
      StartInstance();
      std::filesystem::create_directories(Path("exe/encoder"));
      // Removing a file that does not exist is no error, so this works on the first pass too. A
      // program left in the folder would make a missing pass look like a present one.
      std::filesystem::remove(Path(std::string("exe/encoder/") + c.program));
      if (present) WriteWholeFile(Path(std::string("exe/encoder/") + c.program), "stand-in encoder");
      WriteSettings("queue6.ini", {"Container = MKV", std::string("Set encoding mode = ") + c.codec});
      LoadJobSettings("queue6.ini");
      // Without the program the encoder ends up as X264, the same codec a missing defaults file
      // gives.
      EXPECT_EQ(gui::GetText(GadgetEncoder), present ? c.codec : "X264");
      EXPECT_EQ(*c.option, present ? "s" : "");
      // A queued job has nobody to tell that the option went on (VFW tells
      // that its codecs are not on this system, as its choice always does).
      for (const std::string& message : gui::ShownMessages())
        EXPECT_EQ(message.find("Support"), std::string::npos) << message;
    }
  }
}

TEST_F(SettingsLoadersTest, JobWithoutTracksHasNoneEverywhere) {
  // The file has its group line but no keys, which is a valid job: it loads with each track list
  // reset to NONE and an empty source path.
  WriteSettings("queue2.ini", {});
  LoadJobSettings("queue2.ini");
  for (int combo : {GadgetAudioTrack1, GadgetAudioTrack2, GadgetSubtitleTrack1, GadgetSubtitleTrack2}) {
    EXPECT_EQ(Items(combo), std::vector<std::string>{"NONE"});
    EXPECT_EQ(gui::GetState(combo), 0);
  }
  EXPECT_EQ(ThisJob().source.sourcePath, "");
}

struct UnsafeCase {
  const char* key;
  const char* value;
};
void PrintTo(const UnsafeCase& c, std::ostream* out) { *out << c.key; }

class UnsafeJobPathTest : public SettingsLoadersTest, public ::testing::WithParamInterface<UnsafeCase> {};

// The value is dropped, not repaired: after one message, no double quote may remain in any of the
// places the three keys can reach. All five are checked for each case, because one key can fill
// two of them, such as the audio track's list and externalAudio1.
TEST_P(UnsafeJobPathTest, IsRefusedWithAMessage) {
  WriteSettings("queue3.ini", {std::string(GetParam().key) + " = " + GetParam().value});
  LoadJobSettings("queue3.ini");
  EXPECT_EQ(gui::ShownMessages().size(), 1u);
  EXPECT_NE(ThisJob().source.sourcePath.find('"'), 0u);
  for (const std::string& text : {ThisJob().source.sourcePath, gui::GetText(GadgetOutputFolder),
                                  gui::GetText(GadgetAudioTrack1), externalAudio1, outputDir})
    EXPECT_EQ(text.find('"'), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Paths, UnsafeJobPathTest,
                         ::testing::Values(UnsafeCase{"Input File", "/films/a\"b.mkv"},
                                           UnsafeCase{"Output Folder", "/out\"put/"},
                                           UnsafeCase{"Audio Track 1", "/films/x\".ac3"}),
                         [](const auto& info) { return std::to_string(info.index); });

// The file name decides how the defaults loader treats the source. The same Input File key is
// taken from queue9.ini but ignored in tolvana.ini, where the placeholder stays.
TEST_F(SettingsLoadersTest, DefaultsNamedAfterAQueueTakeTheSource) {
  WriteSettings("queue9.ini",
                {"Input File = " + Path("v.avi"), "Audio Track 1 = " + Path("x.ac3"), "Sub Track 1 = Sub 1"});
  LoadDefaultSettings("queue9.ini");
  EXPECT_EQ(ThisJob().source.sourcePath, Path("v.avi"));
  EXPECT_EQ(gui::GetText(GadgetSourceFile), Path("v.avi"));
  EXPECT_EQ(externalAudio1, Path("x.ac3"));
  EXPECT_EQ(externalAudio2, "");

  // Starts over so that the source from queue9.ini cannot be mistaken for one read from
  // tolvana.ini.
  StartInstance();
  WriteSettings("tolvana.ini", {"Input File = " + Path("v.avi")});
  LoadDefaultSettings("tolvana.ini");
  EXPECT_EQ(ThisJob().source.sourcePath, SourcePlaceholder);
}

// ------------------------------------------------------ the common steps

TEST_F(SettingsLoadersTest, EmptyTextsKeepTrimFpsAndSubtitles) {
  trimEndFrame = "900";
  previewFps = 25;
  externalSubtitleList = "\"/s.srt\"";
  // The keys are present but empty, which must not be read as zero frames, zero frames per second
  // or an empty list.
  WriteSettings("keep.ini", {"Trim from = ", "FPS = ", "External Sub = "});
  LoadPresetSettings("keep.ini");
  EXPECT_EQ(trimEndFrame, "900");
  EXPECT_FLOAT_EQ(previewFps, 25);
  EXPECT_EQ(externalSubtitleList, "\"/s.srt\"");

  // The same keys with values do overwrite, so the first half does not pass merely because the
  // keys are ignored.
  WriteSettings("set.ini", {"Trim from = 1200", "FPS = 29.970000", "External Sub = \"/t.srt\""});
  LoadPresetSettings("set.ini");
  EXPECT_EQ(trimEndFrame, "1200");
  EXPECT_FLOAT_EQ(previewFps, 29.97f);
  EXPECT_EQ(externalSubtitleList, "\"/t.srt\"");
}

// The script burns in the file picked last: a list read from a file names it
// as its last file, for every loader; an empty key keeps the file too.
TEST_F(SettingsLoadersTest, TheSubtitleListsLastFileIsTheOneBurntIn) {
  // The list holds quoted paths separated by spaces. The last quoted one wins, and a space inside
  // the quotes belongs to the path, as in "/subs/b b.ass". Text without quotes names no file and
  // gives an empty path.
  struct Case {
    const char* list;
    const char* burnt;
  };
  const Case cases[] = {
      {"\"/subs/film.srt\"", "/subs/film.srt"},
      {"\"/subs/a.srt\" \"/subs/b b.ass\"", "/subs/b b.ass"},
      {"no quotes", ""},
  };
  for (const Case& c : cases) {
    // The three loaders share one signature, so a single loop runs the same file through each of
    // them.
    for (void (*load)(const std::string&) : {LoadJobSettings, LoadPresetSettings, LoadDefaultSettings}) {
      // Cleared before each load, or the path found by the previous loader would hide one that
      // sets nothing.
      externalSubtitlePath.clear();
      WriteSettings("subs.ini", {std::string("External Sub = ") + c.list});
      load("subs.ini");
      EXPECT_EQ(externalSubtitlePath, c.burnt) << c.list;
    }
  }
  externalSubtitlePath = "/picked/last.srt";
  WriteSettings("none.ini", {"External Sub = "});
  LoadJobSettings("none.ini");
  EXPECT_EQ(externalSubtitlePath, "/picked/last.srt");
}

TEST_F(SettingsLoadersTest, DefaultsWithoutOutputFolderUseTheSourceFolder) {
  std::filesystem::create_directories(Path("films"));
  ThisJob().source.sourcePath = Path("films/clip.mkv");
  // An empty folder key counts as no folder, so the output goes next to the source.
  WriteSettings("tolvana.ini", {"Output Folder = "});
  LoadDefaultSettings("tolvana.ini");
  EXPECT_EQ(outputDir, Path("films/"));
  EXPECT_EQ(gui::GetText(GadgetOutputFolder), Path("films/"));
  // The work folder follows the output folder, as its temp subfolder, and the load creates it on
  // disk.
  EXPECT_EQ(ThisJob().workDir, Path("films/temp/"));
  EXPECT_TRUE(std::filesystem::is_directory(Path("films/temp")));
}

TEST_F(SettingsLoadersTest, PresetWithAnUnusableOutputFolderFallsBackToTheSourceFolder) {
  ThisJob().source.sourcePath = Path("films/clip.mkv");
  // The double quote makes the folder unusable. The name after it shows that one refused value
  // does not end the load.
  WriteSettings("bad.ini", {"Output Folder = /out\"put/", "Movie Name = kept"});
  LoadPresetSettings("bad.ini");
  EXPECT_EQ(outputDir, Path("films/"));
  EXPECT_EQ(gui::GetText(GadgetOutputFolder), Path("films/"));
  EXPECT_EQ(gui::GetText(GadgetOutputName), "kept") << "the rest of the preset is applied";
  EXPECT_EQ(gui::ShownMessages().size(), 1u);
}

TEST_F(SettingsLoadersTest, CqTuneIsShownForConstantQualityProfilesAndNeverHiddenAgain) {
  ASSERT_TRUE(gui::IsControlHidden(GadgetCqTune));
  // This profile is the constant quality case, and loading it has to reveal the button that the
  // assertion above found hidden.
  WriteSettings("cq.ini", {"Encoding Profiles = HQ-Slow_CQ_.xml"});
  LoadPresetSettings("cq.ini");
  EXPECT_FALSE(gui::IsControlHidden(GadgetCqTune));
  // In batch mode the loader refreshes the profile view instead of applying
  // the chosen profile (which hides the button for a profile of another
  // kind), so what remains is the loader's own rule.
  const std::string batch = batchMode;
  batchMode = "y";
  WriteSettings("plain.ini", {"Encoding Profiles = default.xml"});
  LoadPresetSettings("plain.ini");
  // Put back right after the load, so that batch mode covers this one load and nothing later.
  batchMode = batch;
  EXPECT_EQ(gui::GetText(GadgetProfile), "default.xml");
  EXPECT_FALSE(gui::IsControlHidden(GadgetCqTune));
}

// A guard here means that a value outside the allowed range leaves the gadget as it was. For the
// AQ strength the border lies between -1, which is skipped, and 0, which is applied.
TEST_F(SettingsLoadersTest, GuardedNumbersAreAppliedOnlyWhenAllowed) {
  gui::SetState(GadgetAllProfiles, 1);
  gui::SetState(GadgetAqStrength, 5);
  gui::SetState(GadgetAqMode, 1);
  WriteSettings("guard.ini", {"Allow Expert Profile = 0", "AQ Strenght (x10) = -1", "AQ Mode = -3"});
  LoadJobSettings("guard.ini");
  // The expert box can be switched on by a file but not off: a 0 leaves the earlier 1 standing.
  EXPECT_EQ(gui::GetState(GadgetAllProfiles), 1);
  EXPECT_EQ(gui::GetState(GadgetAqStrength), 5);
  EXPECT_EQ(gui::GetState(GadgetAqMode), 1);
  WriteSettings("guard.ini", {"Allow Expert Profile = 1", "AQ Strenght (x10) = 0", "AQ Mode = 2"});
  // Cleared first, so that the 1 expected below can only come from the file.
  gui::SetState(GadgetAllProfiles, 0);
  LoadJobSettings("guard.ini");
  EXPECT_EQ(gui::GetState(GadgetAllProfiles), 1);
  EXPECT_EQ(gui::GetState(GadgetAqStrength), 0);
  EXPECT_EQ(gui::GetState(GadgetAqMode), 2);
}

TEST_F(SettingsLoadersTest, ManualCropFieldsFollowTheirBoxes) {
  // The file gives no sizes or margins, so the fields get their fallbacks: 0 for each margin and
  // 720 by 576 for the size. Manual resize takes over the size, which is why the normal width
  // field is disabled.
  WriteSettings("crop.ini", {"Enable Manual Crop And Resize = 1"});
  LoadPresetSettings("crop.ini");
  for (int field : {GadgetCropTop, GadgetCropLeft, GadgetCropBottom, GadgetCropRight})
    EXPECT_EQ(gui::GetText(field), "0");
  EXPECT_EQ(gui::GetText(GadgetManualWidth), "720");
  EXPECT_EQ(gui::GetText(GadgetManualHeight), "576");
  EXPECT_TRUE(gui::IsControlDisabled(GadgetOutputWidth));

  // With crop only, the given top margin of 10 is used and the left one falls back to 0. The width
  // of 640 is discarded although the file names it, and the normal width field is enabled again.
  WriteSettings("crop.ini", {"Enable Manual Crop And Resize = 0", "Enable Manual Crop Only = 1", "Crop Top = 10",
                             "Manual Width = 640"});
  LoadPresetSettings("crop.ini");
  EXPECT_EQ(gui::GetText(GadgetCropTop), "10");
  EXPECT_EQ(gui::GetText(GadgetCropLeft), "0");
  EXPECT_EQ(gui::GetText(GadgetManualWidth), "") << "emptied without manual resize";
  EXPECT_FALSE(gui::IsControlDisabled(GadgetOutputWidth));
}

TEST_F(SettingsLoadersTest, LastLineOfTheScriptIsShownWhenItsBoxIsChecked) {
  ASSERT_TRUE(gui::IsControlHidden(GadgetLastAvsLine));
  // Two differently spelled keys set the same box, here with opposite values, and the text has a
  // key of its own. The field starts hidden, so the load has to show it as well as fill it.
  WriteSettings("last.ini", {"Use Last line AVS Script = 0", "Enable Last Line AVS Script = 1",
                             "Last Line AVS Script = Sharpen(0.3)"});
  LoadPresetSettings("last.ini");
  EXPECT_EQ(gui::GetState(GadgetUseLastAvsLine), 1) << "the later of the two keys wins";
  EXPECT_EQ(gui::GetText(GadgetLastAvsLine), "Sharpen(0.3)");
  EXPECT_FALSE(gui::IsControlHidden(GadgetLastAvsLine));
}

TEST_F(SettingsLoadersTest, KeyWithAnEqualsSignReadsBack) {
  // The first key contains an equals sign itself. Splitting at the first one would give the key
  // "DGDecode_Deblock(cpu" and the value ") = 4", and the 4 would be lost.
  WriteSettings("deblock.ini", {"DGDecode_Deblock(cpu=) = 4", "Normalize Audio 1 = 0", "Normalize Audio 2 = 7x"});
  LoadPresetSettings("deblock.ini");
  EXPECT_EQ(gui::GetState(GadgetDeblock), 4);
  // Zero is stored as the text "0", not as empty, and for the second track the letter after the
  // number is cut off, so "7x" gives "7".
  EXPECT_EQ(normalizeAudio1, "0");
  EXPECT_EQ(normalizeAudio2, "7");
}

TEST_F(SettingsLoadersTest, KeepBitstreamBoxIsEnabledOnlyWhenChecked) {
  // The box must start disabled, or finding it enabled after the load would prove nothing.
  ASSERT_TRUE(gui::IsControlDisabled(GadgetKeepBitstreamAr));
  WriteSettings("ar.ini", {"Set encoding mode = XviD", "engage keep_bitstream_ar_info = 1"});
  LoadPresetSettings("ar.ini");
  EXPECT_EQ(gui::GetState(GadgetKeepBitstreamAr), 1);
  EXPECT_FALSE(gui::IsControlDisabled(GadgetKeepBitstreamAr));
}

// ------------------------------------------------------------- bad input

TEST_F(SettingsLoadersTest, MissingFileGivesTheDefaults) {
  // No file is written in this test. These three values differ from the defaults, so the load has
  // to set them even though there is nothing to read.
  gui::SetText(GadgetOutputName, "changed");
  gui::SetState(GadgetResizer, 0);
  gui::SetText(GadgetContainer, "AVI");
  LoadDefaultSettings("tolvana.ini");
  EXPECT_EQ(gui::GetText(GadgetOutputName), "movie");
  EXPECT_EQ(gui::GetState(GadgetResizer), 4);
  EXPECT_EQ(gui::GetText(GadgetContainer), "MKV");
  EXPECT_EQ(gui::GetText(GadgetEncoder), "X264");
  EXPECT_EQ(gui::GetText(GadgetAudioCodec1), "Nero AAC");
  EXPECT_EQ(gui::GetText(GadgetAudioBitrateValue1), "0.35");
  EXPECT_EQ(gui::GetState(GadgetDelayHandling), 1);
  EXPECT_EQ(audioLanguage1, "und");
  EXPECT_TRUE(gui::ShownMessages().empty()) << "a missing defaults file is not reported";
}

// Each bad line is skipped or limited on its own and the rest still counts. The file also has a
// byte order mark, bare LF line ends and spaces around key and value, none of which may keep the
// container from being read.
TEST_F(SettingsLoadersTest, DamagedFileLoadsWhatItCan) {
  WriteWholeFile(Path("damaged.ini"),
                 "\xEF\xBB\xBF; Tolvana parameters\n"
                 "[Tolvana]\n"
                 "garbage without equals\n"
                 "   Container   =   AVI   \n"
                 "Audio Bit 1 = 99999999999999999999\n"
                 "Number of Threads to use = -99999999999999\n"
                 "Resizer = 77\n"
                 "Unknown Key = 5\n"
                 "= value without key\n"
                 "Slice = \xff\xfe\x01\n"
                 "Set encoding mode = NoSuchCodec\n"
                 "[Other]\n"
                 "Movie Name = from another group\n");
  // Set to a value other than the default of 4, so an ignored index of 77 can be told from a
  // reset.
  gui::SetState(GadgetResizer, 3);
  LoadPresetSettings("damaged.ini");
  EXPECT_EQ(gui::GetText(GadgetContainer), "AVI");
  EXPECT_EQ(gui::GetText(GadgetEncoder), "XviD") << "an unknown codec changes nothing";
  // The number is too large even for 64 bits. The slider must end at 20 and the thread count,
  // given a huge negative number, at 0, with no wrapped value in either.
  EXPECT_EQ(gui::GetState(GadgetAudioBitrateSlider1), 20);
  EXPECT_EQ(gui::GetState(GadgetThreads), 0);
  EXPECT_EQ(gui::GetState(GadgetResizer), 3) << "an index past the list changes nothing";
  // The name in the file stands under [Other], so it is not read and the default remains.
  EXPECT_EQ(gui::GetText(GadgetOutputName), "movie");
  // Bytes that are not valid UTF-8 pass through unchanged.
  EXPECT_EQ(gui::GetText(GadgetFileCount), "\xff\xfe\x01");
  EXPECT_TRUE(gui::ShownMessages().empty());
}

}  // namespace
}  // namespace tolvana
