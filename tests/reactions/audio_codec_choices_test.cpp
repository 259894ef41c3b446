// The audio codec choices of both tracks: channel lists, the value each track
// bar position stands for, and the delay handling tied to "Copy Original".
#include "app/audio_codec_choices.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "platform/gui/gui.h"
#include "settings/main_window_fixture.h"

namespace tolvana {
namespace {

using testing::Items;
using testing::MainWindowTest;

// The value texts for track bar positions 0 to 20: Nero in Quality mode,
// Nero in another mode and Coding Tech. AAC, AC3, Ogg Vorbis, Lame VBR, Lame
// CBR/ABR, WMV.
struct ValueRow {
  // Position on the track bar, put into the slider by `ValueAt`. The rows run from 0 to 20 without
  // a gap, so each position is checked once.
  int s;
  const char *neroQuality, *neroOther, *ac3, *ogg, *lameVbr, *lameAbr, *wmv;
};
// The numeric columns follow simple steps: position times 0.05 for Nero quality, times 16 for the
// other AAC modes, times 32 for AC3, and half the position, rounded down, for Ogg. Row 7 therefore
// reads 0.35, 112, 224 and 3. The Lame and WMV columns move in uneven groups, so several positions
// share one text; 8 and 9 both give 128 in the ABR column.
const ValueRow kValues[] = {
    {0, "0.00", "0", "0", "0", "-V 8", "32", "10"},        {1, "0.05", "16", "32", "0", "-V 8", "40", "10"},
    {2, "0.10", "32", "64", "1", "-V 8", "48", "10"},      {3, "0.15", "48", "96", "1", "-V 6", "56", "10"},
    {4, "0.20", "64", "128", "2", "-V 6", "64", "10"},     {5, "0.25", "80", "160", "2", "-V 6", "80", "25"},
    {6, "0.30", "96", "192", "3", "-V 5", "96", "25"},     {7, "0.35", "112", "224", "3", "-V 5", "112", "25"},
    {8, "0.40", "128", "256", "4", "-V 5", "128", "25"},   {9, "0.45", "144", "288", "4", "-V 4", "128", "25"},
    {10, "0.50", "160", "320", "5", "-V 4", "160", "50"},  {11, "0.55", "176", "352", "5", "-V 4", "160", "50"},
    {12, "0.60", "192", "384", "6", "-V 3", "192", "50"},  {13, "0.65", "208", "416", "6", "-V 3", "192", "50"},
    {14, "0.70", "224", "448", "7", "-V 3", "224", "50"},  {15, "0.75", "240", "480", "7", "-V 2", "224", "75"},
    {16, "0.80", "256", "512", "8", "-V 2", "256", "75"},  {17, "0.85", "272", "544", "8", "-V 2", "256", "75"},
    {18, "0.90", "288", "576", "9", "-V 1", "320", "90"},  {19, "0.95", "304", "608", "9", "-V 1", "320", "90"},
    {20, "1.00", "320", "640", "10", "-V 1", "320", "98"},
};

// Bundles one track's controls, mode settings and refresh function so that a single test body
// serves both tracks. The modes are pointers to the program's globals, because `refresh` takes no
// arguments and has to find the values the test stored. Nothing here is owned.
struct Track {
  int number, codec, channel, slider, value;
  std::string* neroMode;
  std::string* mp3Mode;
  void (*refresh)();
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `Track`. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const Track& c, std::ostream* out) { *out << "track " << c.number; }
const Track kTracks[] = {
    {1, GadgetAudioCodec1, GadgetChannelMode1, GadgetAudioBitrateSlider1, GadgetAudioBitrateValue1, &neroMode1,
     &mp3Mode1, RefreshFirstTrackAudioChoices},
    {2, GadgetAudioCodec2, GadgetChannelMode2, GadgetAudioBitrateSlider2, GadgetAudioBitrateValue2, &neroMode2,
     &mp3Mode2, RefreshSecondTrackAudioChoices},
};

class AudioChoicesTest : public MainWindowTest, public ::testing::WithParamInterface<Track> {
 protected:
  // Sets everything the refresh depends on, runs it and returns the resulting value text. The
  // defaults let callers leave out modes that do not matter to their codec. Both modes are written
  // on each call, so nothing carries over from the call before.
  std::string ValueAt(const std::string& codec, int s, const std::string& nero = "Quality",
                      const std::string& mp3 = "ABR") {
    const Track& t = GetParam();
    *t.neroMode = nero;
    *t.mp3Mode = mp3;
    gui::SetText(t.codec, codec);
    gui::SetState(t.slider, s);
    // A marker no codec produces. If it is still there after the refresh, the value field was not
    // written, which a leftover value could not show.
    gui::SetText(t.value, "untouched");
    t.refresh();
    return gui::GetText(t.value);
  }
};

TEST_P(AudioChoicesTest, EveryTrackBarPositionGivesTheCodecsValue) {
  for (const ValueRow& row : kValues) {
    // Adds the position to each failure message below, since the expectations themselves do not
    // name it.
    SCOPED_TRACE("position " + std::to_string(row.s));
    EXPECT_EQ(ValueAt("Nero AAC", row.s, "Quality"), row.neroQuality);
    EXPECT_EQ(ValueAt("Nero AAC", row.s, "Bitrate"), row.neroOther);
    EXPECT_EQ(ValueAt("Coding Tech. AAC", row.s), row.neroOther);
    EXPECT_EQ(ValueAt("AC3", row.s), row.ac3);
    EXPECT_EQ(ValueAt("Ogg Vorbis", row.s), row.ogg);
    EXPECT_EQ(ValueAt("Lame", row.s, "Quality", "VBR"), row.lameVbr);
    EXPECT_EQ(ValueAt("Lame", row.s, "Quality", "ABR"), row.lameAbr);
    // CBR shares the ABR column; only VBR switches Lame to the "-V" texts.
    EXPECT_EQ(ValueAt("Lame", row.s, "Quality", "CBR"), row.lameAbr);
    EXPECT_EQ(ValueAt("WMV", row.s), row.wmv);
    // These two codecs have no value of their own, so the refresh must leave the field as it was.
    EXPECT_EQ(ValueAt("Copy Original", row.s), "untouched");
    EXPECT_EQ(ValueAt("Custom BAT", row.s), "untouched");
  }
}

TEST_P(AudioChoicesTest, ChannelListFollowsTheCodec) {
  const Track& t = GetParam();
  // The order counts, since the lists are compared item by item. Lame's list lacks "Original" and
  // starts with "DPL", yet "Stereo" is still the choice when none is remembered.
  const std::vector<std::string> full = {"Original", "Stereo", "DPL", "DPL II", "Mono"};
  const std::vector<std::string> lame = {"DPL", "DPL II", "Stereo", "Mono"};
  struct {
    const char* codec;
    const std::vector<std::string>* items;
  } cases[] = {{"Nero AAC", &full}, {"Coding Tech. AAC", &full}, {"Ogg Vorbis", &full}, {"AC3", &full},
               {"Lame", &lame},     {"Copy Original", &full},    {"Custom BAT", &full}};
  for (const auto& c : cases) {
    gui::SetText(t.codec, c.codec);
    gui::ClearItems(t.channel);  // nothing remembered: "Stereo"
    t.refresh();
    EXPECT_EQ(Items(t.channel), *c.items) << c.codec;
    EXPECT_EQ(gui::GetText(t.channel), "Stereo") << c.codec;
  }
}

// The refresh rebuilds the list but keeps the current choice if the new list has it. "DPL II" is
// in both lists and survives the change from Lame to AC3; "Original" is missing from Lame's list,
// so the choice falls back to "Stereo".
TEST_P(AudioChoicesTest, ChannelChoiceSurvivesWhereTheNewListHoldsIt) {
  const Track& t = GetParam();
  gui::SetText(t.codec, "Lame");
  t.refresh();
  gui::SetText(t.channel, "DPL II");
  gui::SetText(t.codec, "AC3");
  t.refresh();
  EXPECT_EQ(gui::GetText(t.channel), "DPL II");
  gui::SetText(t.channel, "Original");
  gui::SetText(t.codec, "Lame");
  t.refresh();
  EXPECT_EQ(gui::GetText(t.channel), "Stereo") << "Lame has no Original";
}

// Goes into "Copy Original" and out again, because leaving it must undo both effects: the channel
// list is enabled again and the delay handling returns from 2 to 1.
TEST_P(AudioChoicesTest, CopyOriginalDisablesTheChannelAndFixesDelayInMux) {
  const Track& t = GetParam();
  gui::SetText(t.codec, "Copy Original");
  t.refresh();
  EXPECT_TRUE(gui::IsControlDisabled(t.channel));
  EXPECT_EQ(gui::GetState(GadgetDelayHandling), 2);
  gui::SetText(t.codec, "Lame");
  t.refresh();
  EXPECT_FALSE(gui::IsControlDisabled(t.channel));
  EXPECT_EQ(gui::GetState(GadgetDelayHandling), 1);
}

// Test names must be unique and may not hold spaces, so the suffix comes from the track number,
// giving Track1 and Track2.
INSTANTIATE_TEST_SUITE_P(Tracks, AudioChoicesTest, ::testing::ValuesIn(kTracks),
                         [](const auto& info) { return "Track" + std::to_string(info.param.number); });

class AudioTracksTest : public MainWindowTest {};

// The delay handling is one control shared by both tracks. Choosing Lame on the second track would
// normally set it to 1, as the parameterized test above shows, but a copied first track has to
// keep it at 2.
TEST_F(AudioTracksTest, SecondTrackLeavesTheDelayOfACopiedFirstTrack) {
  gui::SetText(GadgetAudioCodec1, "Copy Original");
  RefreshFirstTrackAudioChoices();
  gui::SetText(GadgetAudioCodec2, "Lame");
  RefreshSecondTrackAudioChoices();
  EXPECT_EQ(gui::GetState(GadgetDelayHandling), 2);
}

TEST_F(AudioTracksTest, RefreshKeepsTheOtherTracksChannel) {
  gui::SetText(GadgetChannelMode2, "Mono");
  gui::SetText(GadgetAudioCodec1, "Lame");
  RefreshFirstTrackAudioChoices();
  EXPECT_EQ(gui::GetText(GadgetChannelMode2), "Mono");
}

// Both tracks write to the same status bar, so the first text has to be read before the second
// refresh replaces it. Only the first track's text has the remark about quality%.
TEST_F(AudioTracksTest, WmvShowsEachTracksStatusText) {
  gui::SetText(GadgetAudioCodec1, "WMV");
  RefreshFirstTrackAudioChoices();
  EXPECT_EQ(gui::GetText(StatusBarMain), "Use ORIGINAL only for 5.1 audio tracks!!! (value is expressed in quality%)");
  gui::SetText(GadgetAudioCodec2, "WMV");
  RefreshSecondTrackAudioChoices();
  EXPECT_EQ(gui::GetText(StatusBarMain), "Use ORIGINAL only for 5.1 audio tracks!!!");
}

// Calls the lookup directly, with positions the table above does not cover. The result tells
// whether a value was written to the last argument.
TEST(AudioValueText, PositionsOutsideTheTrackBarRange) {
  std::string value = "kept";
  EXPECT_TRUE(AudioValueText("Lame", "Quality", "VBR", 21, value));
  // Past the end, the last group is not continued: position 20 gives "-V 1", but 21 gives "-V 4".
  // WMV behaves alike below, with 98 at position 20 and 50 at 30.
  EXPECT_EQ(value, "-V 4");
  value = "kept";
  // With no value for the position, the call returns false and must leave the caller's text alone.
  EXPECT_FALSE(AudioValueText("Lame", "Quality", "ABR", -1, value));
  EXPECT_EQ(value, "kept");
  EXPECT_TRUE(AudioValueText("WMV", "Quality", "ABR", 30, value));
  EXPECT_EQ(value, "50");
  EXPECT_TRUE(AudioValueText("AC3", "Quality", "ABR", 25, value));
  // AC3 is computed without an upper limit: 25 times 32 is 800, above the 640 of the last track
  // bar position.
  EXPECT_EQ(value, "800");
}

}  // namespace
}  // namespace tolvana
