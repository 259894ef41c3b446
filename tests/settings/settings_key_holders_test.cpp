// Each key of the settings files holds the control or global the file
// format names: changing only that one changes only its key's line.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

#include "app/profile_editor.h"
#include "app/settings_writers.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "avisynth/avisynth_globals.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/mux/mux_globals.h"
#include "platform/gui/gui.h"
#include "settings/main_window_fixture.h"
#include "video/pending_video_runners.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"

namespace tolvana {
namespace {

using testing::MainWindowTest;
using testing::ReadWholeFile;

// Key, the control whose text or state it holds (-1: a global), and the global.
struct HeldBy {
  // Spelled as in the key table of the format; the test itself maps the one key that tolvana.ini
  // writes in another letter case.
  const char* key;
  // Looked at only when global is null.
  int control;
  // True when the file holds the number from GetState, false when it holds the text from GetText.
  // The test has to change and read the same side that the writer saves.
  bool state;
  // Points at the variable itself, so the test changes the program's state through it. A row has
  // either this or a control.
  std::string* global;
};
// Goes by what is stored and not by likeness of names: "Audio Track Name 1" is held by
// audioLanguage1 and "Audio Track Desc 1" by audioTrackName1. Keys without a row, such as "FPS",
// the two mux sizes and the SoundOut keys, are not probed, but they still must not change when
// another key is.
const HeldBy kHolders[] = {
    {"Audio Track 1", GadgetAudioTrack1, false, nullptr},
    {"Audio Track 2", GadgetAudioTrack2, false, nullptr},
    {"Hit Media/Go Unlimited", -1, false, &sizeModeText},
    {"Movie Title Name", GadgetMovieTitle, false, nullptr},
    {"Sub Track 1", GadgetSubtitleTrack1, false, nullptr},
    {"Sub Track 2", GadgetSubtitleTrack2, false, nullptr},
    {"Trim from", -1, false, &trimEndFrame},
    {"Source on DVD", GadgetDvdDrive, true, nullptr},
    {"Container", GadgetContainer, false, nullptr},
    {"Movie Name", GadgetOutputName, false, nullptr},
    {"Size", GadgetSizePreset, false, nullptr},
    {"Slice", GadgetFileCount, false, nullptr},
    {"Resizer", GadgetResizer, true, nullptr},
    {"Width", GadgetOutputWidth, false, nullptr},
    {"Set encoding mode", GadgetEncoder, false, nullptr},
    {"Allow Expert Profile", GadgetAllProfiles, true, nullptr},
    {"Audio Codec 1", GadgetAudioCodec1, false, nullptr},
    {"Audio Bit 1", GadgetAudioBitrateSlider1, true, nullptr},
    {"Audio Bitrate 1", GadgetAudioBitrateValue1, false, nullptr},
    {"Audio Channel 1", GadgetChannelMode1, false, nullptr},
    {"Audio Codec 2", GadgetAudioCodec2, false, nullptr},
    {"Audio Bit 2", GadgetAudioBitrateSlider2, true, nullptr},
    {"Audio Bitrate 2", GadgetAudioBitrateValue2, false, nullptr},
    {"Audio Channel 2", GadgetChannelMode2, false, nullptr},
    {"Encoding Profiles", GadgetProfile, false, nullptr},
    {"Bitrate Encoding", GadgetSpecifyBitrate, true, nullptr},
    {"Bitrate Value", GadgetBitrate, false, nullptr},
    {"Quality Encoding", GadgetSpecifyQuality, true, nullptr},
    {"Quality Value", GadgetQuality, false, nullptr},
    {"External Sub", -1, false, &externalSubtitleList},
    {"Delete temporary files", GadgetDeleteTemp, true, nullptr},
    {"Encrust/Burn Subtitles", GadgetBurnSubtitle, true, nullptr},
    {"Enable Shutdown", GadgetEndAction, true, nullptr},
    {"Allow AVS check", GadgetAllowAvsCheck, true, nullptr},
    {"Process this IFO", GadgetProcessThisIfo, true, nullptr},
    {"PGC to Process", GadgetDvdPgc, true, nullptr},
    {"Force ITU Resizing", GadgetForceItu, true, nullptr},
    {"Anamorphic Encoding", GadgetAnamorphic, true, nullptr},
    {"Force Mux AR", GadgetMuxAspect, true, nullptr},
    {"High Quality First Pass", GadgetHqFirstPass, true, nullptr},
    {"Do the Third Pass", GadgetThirdPass, true, nullptr},
    {"Filter", GadgetFilter, false, nullptr},
    {"Enable Last Line AVS Script", GadgetUseLastAvsLine, true, nullptr},
    {"Last Line AVS Script", GadgetLastAvsLine, false, nullptr},
    {"Deinterlacer", GadgetDeinterlacer, false, nullptr},
    {"Field Order", GadgetFieldOrder, false, nullptr},
    {"HQ Deinterlacer", GadgetHqDeinterlace, true, nullptr},
    {"Allow Hybrid Order/Pattern", GadgetHybridOrder, true, nullptr},
    {"Language", GadgetLanguage, false, nullptr},
    {"Use CRF/CQ for AutoResize", GadgetUseCrfForAutoresize, true, nullptr},
    {"AQ Strenght (x10)", GadgetAqStrength, true, nullptr},
    {"AQ Mode", GadgetAqMode, true, nullptr},
    {"xcrfsplitvalue", -1, false, &cqSplitSize},
    {"xcrfgounlimited", -1, false, &cqGoUnlimited},
    {"xcrfhitmediasize", -1, false, &cqHitMediaSize},
    {"xcrfcrfquantitizer", -1, false, &cqQuantizer},
    {"CRF/CQ Value", GadgetCrfTestValue, false, nullptr},
    {"Auto adjust CRF", GadgetAutoAdjustCrf, true, nullptr},
    {"Use Last line AVS Script", GadgetUseLastAvsLine, true, nullptr},
    {"Use %Comp Check", GadgetCustomCompCheck, true, nullptr},
    {"Value of %Comp Check", GadgetCompCheckPercent, false, nullptr},
    {"Handle Delay using", GadgetDelayHandling, true, nullptr},
    {"Use ProjectX for TS files", GadgetUseProjectX, true, nullptr},
    {"Use custom X.ini", GadgetCustomProjectXIni, true, nullptr},
    {"Matrix", GadgetMatrix, false, nullptr},
    {"Chapter file", -1, false, &chapterFile},
    {"Save Temp Folder", GadgetKeepTempNoMux, true, nullptr},
    {"Specify AR input", GadgetInputAspect, false, nullptr},
    {"--sar", GadgetSar, false, nullptr},
    {"FFmpeg Encoding", GadgetFfmpegEncoding, false, nullptr},
    {"Use DirectShowSource for Audio/Video", GadgetDirectShowAudioVideo, true, nullptr},
    {"Use DirectShowSource for Audio", GadgetDirectShowAudioOnly, true, nullptr},
    {"No Colormatrix", GadgetNoColormatrix, true, nullptr},
    {"GreyScale", GadgetAvsGreyscale, true, nullptr},
    {"MVDenoise", GadgetMvDenoise, true, nullptr},
    {"X264 Psy-RDO", GadgetPsyRd, true, nullptr},
    {"MOD16 Crop", GadgetMod16Crop, true, nullptr},
    {"MVDegrain", GadgetMvDegrain, true, nullptr},
    {"Limiter", GadgetLimiter, true, nullptr},
    {"Use FFVideoSource", GadgetUseFfmpegSource, true, nullptr},
    {"DGDecode_Deblock(cpu=)", GadgetDeblock, true, nullptr},
    {"TFM PP value", GadgetTfmPp, false, nullptr},
    {"Enable QMtrim", GadgetUseQmtrim, true, nullptr},
    {"Enable HGAVS", GadgetUseHgavs, true, nullptr},
    {"Unsaw Frames", GadgetQmtrimUnsaw, false, nullptr},
    {"Motion Levels", GadgetQmtrimMotionLevels, false, nullptr},
    {"QMtrim Script", GadgetQmtrimScript, false, nullptr},
    {"Hide Subtitle", GadgetHideSubtitles, true, nullptr},
    {"Enable Manual Crop And Resize", GadgetManualCropResize, true, nullptr},
    {"Enable Manual Crop Only", GadgetManualCrop, true, nullptr},
    {"Use VobSub.dll (not vsrip)", GadgetUseVobSubDll, true, nullptr},
    {"Crop Top", GadgetCropTop, false, nullptr},
    {"Crop Left", GadgetCropLeft, false, nullptr},
    {"Crop Bottom", GadgetCropBottom, false, nullptr},
    {"Crop Right", GadgetCropRight, false, nullptr},
    {"Manual Width", GadgetManualWidth, false, nullptr},
    {"Manual Height", GadgetManualHeight, false, nullptr},
    {"Audio Track Name 1", -1, false, &audioLanguage1},
    {"Audio Track Desc 1", -1, false, &audioTrackName1},
    {"Nero Profiles 1", -1, false, &neroProfile1},
    {"Nero Encoding Mode 1", -1, false, &neroMode1},
    {"CCT Profiles 1", -1, false, &cctProfile1},
    {"Channel Options 1", -1, false, &cctChannelOption1},
    {"MP3 Settings 1", -1, false, &mp3Mode1},
    {"Windows Media Audio", -1, false, &wmaCodec},
    {"Windows Media Channel", -1, false, &wmaChannels},
    {"Normalize Audio 1", -1, false, &normalizeAudio1},
    {"Frequency 1", -1, false, &audioFrequency1},
    {"Tempo 1", -1, false, &audioTempo1},
    {"Pitch 1", -1, false, &audioPitch1},
    {"OtherADD 1", -1, false, &extraAudioLine1},
    {"Audio Track Name 2", -1, false, &audioLanguage2},
    {"Audio Track Desc 2", -1, false, &audioTrackName2},
    {"Nero Profiles 2", -1, false, &neroProfile2},
    {"Nero Encoding Mode 2", -1, false, &neroMode2},
    {"CCT Profiles 2", -1, false, &cctProfile2},
    {"Channel Options 2", -1, false, &cctChannelOption2},
    {"MP3 Settings 2", -1, false, &mp3Mode2},
    {"Normalize Audio 2", -1, false, &normalizeAudio2},
    {"Frequency 2", -1, false, &audioFrequency2},
    {"Tempo 2", -1, false, &audioTempo2},
    {"Pitch 2", -1, false, &audioPitch2},
    {"OtherADD 2", -1, false, &extraAudioLine2},
    {"Nero 2 Pass Encoding 1 track", -1, false, &neroTwoPass1},
    {"Nero 2 Pass Encoding 2 track", -1, false, &neroTwoPass2},
    {"Enable ChangeFps", GadgetChangeFpsMode, false, nullptr},
    {"Changed FPS Value", GadgetChangeFpsValue, false, nullptr},
    {"engage keep_bitstream_ar_info", GadgetKeepBitstreamAr, true, nullptr},
    {"Number of Threads to use", GadgetThreads, true, nullptr},
};

// Shows the key in failures in place of the bytes and pointers of the struct.
void PrintTo(const HeldBy& held, std::ostream* out) { *out << held.key; }

// Saves the present state first and then reads the file, so each call is a fresh snapshot. The
// path has to be that of tolvana.ini, the file SaveDefaultSettings writes. In a map the order is
// lost, and of repeated keys the last one wins.
std::map<std::string, std::string> SavedKeys(const std::string& path) {
  SaveDefaultSettings();
  std::map<std::string, std::string> keys;
  const std::string bytes = ReadWholeFile(path);
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find("\r\n", start);
    // A last line without an end is taken up to the end of the bytes, and the step of two below
    // then ends the loop.
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(start, end - start);
    const std::size_t eq = line.find(" = ");
    // The group line has no separator and falls out by itself. Cutting at the first separator
    // leaves a later " = " in the value.
    if (eq != std::string::npos && line[0] != ';') keys[line.substr(0, eq)] = line.substr(eq + 3);
    start = end + 2;
  }
  return keys;
}

// A value the control can hold that differs from its present one; returns
// what the file is to show for it.
std::string ChangeControl(int control, bool state, const std::string& key) {
  // The kind of control decides how it can be changed: lists need an item to choose, sliders and
  // spins have a range, and the rest is a box or an option that is on or off.
  const gui::Kind kind = gui::ControlKind(control);
  const bool selects = kind == gui::Kind::Combo || kind == gui::Kind::List;
  if (state) {
    // At least two items are needed, so that both index 0 and index 1 can be chosen.
    if (selects || kind == gui::Kind::EditableCombo) {
      while (gui::CountItems(control) < 2) gui::AddItem(control, -1, "probe item");
      // Goes to 0 from 1 and to 1 from anything else, no selection included, so the state differs
      // in each case.
      gui::SetState(control, gui::GetState(control) == 1 ? 0 : 1);
    } else if (kind == gui::Kind::TrackBar || kind == gui::Kind::Spin) {
      // The probe stays just above the minimum. With a minimum of 0, a state of 1 becomes 2 and
      // any other state becomes 1, so the new state differs from the old.
      const int low = gui::RangeMinimum(control);
      gui::SetState(control, gui::GetState(control) == low + 1 ? low + 2 : low + 1);
    } else {
      // Turns a box or an option over. For an option that is already on this means 0, otherwise 1.
      gui::SetState(control, gui::GetState(control) == 1 ? 0 : 1);
    }
    // Read back from the control and not taken from the number set, so the expectation is what the
    // control really holds.
    return std::to_string(gui::GetState(control));
  }
  // A spin gets digits, as its text is a number; elsewhere the key is part of the text, which
  // makes a value that landed under the wrong key easy to recognise.
  const std::string probe = kind == gui::Kind::Spin ? "42" : "probe " + key;
  // A plain combo or list can show only one of its items, so the probe is added before it is
  // chosen by its text. An editable combo takes the text without that.
  if (selects) gui::AddItem(control, -1, probe);
  gui::SetText(control, probe);
  return gui::GetText(control);
}

// Each row runs in a fresh window of its own, so a probe cannot leak into the next row.
class SettingsKeyHoldersTest : public MainWindowTest, public ::testing::WithParamInterface<HeldBy> {};

// Takes a snapshot, changes one holder and takes another. The row's own key must show the new
// value and the other keys their old one, which catches two keys that were swapped as well as one
// bound to the wrong holder.
TEST_P(SettingsKeyHoldersTest, KeyFollowsItsHolder) {
  const HeldBy& held = GetParam();
  const std::string path = Path("tolvana.ini");
  // Taken before the change and kept as a copy, because the second save overwrites the file.
  const std::map<std::string, std::string> before = SavedKeys(path);
  std::string expected;
  if (held.global) {
    // The Normalize Audio keys are integers in the file, so they get a digit in place of a text.
    const bool flag = std::string(held.key).rfind("Normalize Audio", 0) == 0;
    *held.global = flag ? "0" : "probe " + std::string(held.key);
    expected = *held.global;
  } else {
    // An assertion, since a control that was never built could not be changed or read.
    ASSERT_TRUE(gui::IsControl(held.control)) << held.key;
    expected = ChangeControl(held.control, held.state, held.key);
  }
  const std::map<std::string, std::string> after = SavedKeys(path);
  std::string name = held.key;
  // tolvana.ini has this line under the later of its two spellings, and the lookups below go by
  // exact text.
  if (name == "Last Line AVS Script") name = "Last line AVS Script";
  // Has to stop the test here, because at() throws for a key that is not in the map.
  ASSERT_TRUE(after.count(name)) << name;
  EXPECT_EQ(after.at(name), expected);
  // If the probe equalled the old value, the check above would pass even for a key that ignores
  // its holder.
  EXPECT_NE(before.at(name), expected) << "the probe must change the value";
  for (const auto& [key, value] : after) {
    if (key == name) continue;
    // Stays null for a key without a row; such a key gets no exception and must be unchanged.
    const HeldBy* other = nullptr;
    for (const HeldBy& row : kHolders)
      if (key == row.key) other = &row;
    // Two keys may share a control: "Enable Last Line AVS Script" and "Use Last line AVS Script"
    // both hold GadgetUseLastAvsLine and change together.
    const bool sameControl = other && held.global == nullptr && other->control == held.control;
    // Choosing one option button clears the others of its group, so their keys may change too. The
    // test does not know the groups and lets every pair of option controls pass.
    const bool optionGroup = other && held.global == nullptr && other->control >= 0 &&
                             gui::ControlKind(held.control) == gui::Kind::Option &&
                             gui::ControlKind(other->control) == gui::Kind::Option;
    // The old value is looked up with at(), which relies on both saves having the same keys. That
    // holds because no row touches a SoundOut switch, the one thing that adds keys to tolvana.ini.
    if (!sameControl && !optionGroup) EXPECT_EQ(value, before.at(key)) << key << " changed with " << held.key;
  }
}

// The rows are copied into the test parameters, but their pointers still lead to the program's own
// variables.
INSTANTIATE_TEST_SUITE_P(Keys, SettingsKeyHoldersTest, ::testing::ValuesIn(kHolders), [](const auto& info) {
  // GoogleTest allows only letters, digits and underscores in a test name, so the other characters
  // of the key are left out.
  std::string name;
  for (const char* c = info.param.key; *c; ++c)
    if ((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9')) name += *c;
  // The index keeps names apart if two keys become the same without their signs. "Hit Media/Go
  // Unlimited", the third row, gives "HitMediaGoUnlimited_2".
  return name + "_" + std::to_string(info.index);
});

}  // namespace
}  // namespace tolvana
