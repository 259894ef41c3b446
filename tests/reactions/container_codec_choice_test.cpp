// The container and codec choice: codec and audio lists per container, the
// selections kept or made, logos, default qualities and the hidden encoders.
#include "app/container_codec_choice.h"

#include <gtest/gtest.h>

#include <filesystem>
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

// One row holds a container, whether the Nero encoder is present, and the whole state expected
// after UpdateForContainer. The lists are compared element by element, so their order counts too:
// MKV has "XviD" second where MP4 has "DivXH264".
struct ContainerCase {
  const char* container;
  bool nero;
  std::vector<std::string> codecs;
  std::vector<std::string> audio;
  const char* codecAfter;  // with X264 shown before
  const char* audioAfter;  // with "Ogg Vorbis" chosen before on both tracks
  // When false, the test requires the control to be hidden and does not look at its text.
  bool muxToolShown;
};
// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// ContainerCase; otherwise a failing row is printed as raw bytes.
void PrintTo(const ContainerCase& c, std::ostream* out) {
  *out << c.container << (c.nero ? " with Nero" : " without Nero");
}

// MainWindowTest comes first so that the window fixture is shared with the plain tests, while
// WithParamInterface adds nothing but GetParam.
class ContainerTest : public MainWindowTest, public ::testing::WithParamInterface<ContainerCase> {};

TEST_P(ContainerTest, RebuildsTheListsForTheContainer) {
  const ContainerCase& c = GetParam();
  // Has to happen before UpdateForContainer, because the missing file is what takes "Nero AAC" out
  // of the expected lists.
  if (!c.nero) std::filesystem::remove(Path("exe/BeSweet/neroAacEnc.exe"));
  // The rows share these starting selections, so the result shows whether a choice was kept or
  // replaced. "Ogg Vorbis" survives in MKV. M2TS does not list it and moves to "Nero AAC", or to
  // "Lame" without Nero.
  gui::SetText(GadgetEncoder, "X264");
  gui::SetText(GadgetAudioCodec1, "Ogg Vorbis");
  gui::SetText(GadgetAudioCodec2, "Ogg Vorbis");
  gui::SetText(GadgetContainer, c.container);
  UpdateForContainer();
  EXPECT_EQ(Items(GadgetEncoder), c.codecs);
  EXPECT_EQ(Items(GadgetAudioCodec1), c.audio);
  EXPECT_EQ(Items(GadgetAudioCodec2), c.audio);
  EXPECT_EQ(gui::GetText(GadgetEncoder), c.codecAfter);
  EXPECT_EQ(gui::GetText(GadgetAudioCodec1), c.audioAfter);
  EXPECT_EQ(gui::GetText(GadgetAudioCodec2), c.audioAfter);
  EXPECT_EQ(gui::IsControlHidden(GadgetMuxTool), !c.muxToolShown);
  if (c.muxToolShown) EXPECT_EQ(gui::GetText(GadgetMuxTool), "VirtualDubMod");
  // WMV's audio refresh shows its own hint over the container's.
  if (std::string(c.container) != "WMV")
    EXPECT_EQ(gui::GetText(StatusBarMain),
              "Every container is good. But only MKV could guarantee perfect mux and splitting!");
}

// The order is that of the combo box, not alphabetical, and the MKV row compares against it
// exactly.
const std::vector<std::string> kMkvCodecs = {"X264", "XviD", "DivX", "DivXH264"};

// MP4 and M2TS appear twice because their audio choice depends on Nero: MP4 leaves "Ogg Vorbis"
// for "Nero AAC" when it is there and keeps it otherwise. The name suffix keeps such pairs apart,
// as in MP4Nero and MP4NoNero, since GoogleTest requires unique names.
INSTANTIATE_TEST_SUITE_P(
    Containers, ContainerTest,
    ::testing::Values(
        ContainerCase{"MKV",
                      true,
                      kMkvCodecs,
                      {"Copy Original", "Nero AAC", "Coding Tech. AAC", "Ogg Vorbis", "Lame", "AC3", "Custom BAT"},
                      "X264",
                      "Ogg Vorbis",
                      false},
        ContainerCase{"MP4",
                      true,
                      {"X264", "DivXH264", "XviD", "DivX"},
                      {"Copy Original", "Nero AAC", "Coding Tech. AAC", "Ogg Vorbis", "Lame", "Custom BAT"},
                      "X264",
                      "Nero AAC",
                      false},
        ContainerCase{"MP4",
                      false,
                      {"X264", "DivXH264", "XviD", "DivX"},
                      {"Copy Original", "Coding Tech. AAC", "Ogg Vorbis", "Lame", "Custom BAT"},
                      "X264",
                      "Ogg Vorbis",
                      false},
        ContainerCase{"M2TS",
                      true,
                      {"X264", "DivXH264"},
                      {"Copy Original", "Nero AAC", "Coding Tech. AAC", "Lame", "AC3", "Custom BAT"},
                      "X264",
                      "Nero AAC",
                      false},
        ContainerCase{"M2TS",
                      false,
                      {"X264", "DivXH264"},
                      {"Copy Original", "Coding Tech. AAC", "Lame", "AC3", "Custom BAT"},
                      "X264",
                      "Lame",
                      false},
        ContainerCase{
            "AVI", true, {"XviD", "DivX"}, {"Copy Original", "Lame", "AC3", "Custom BAT"}, "XviD", "Lame", true},
        ContainerCase{"WMV", true, {"WMV"}, {"WMV", "Custom BAT"}, "WMV", "WMV", false}),
    [](const auto& info) { return std::string(info.param.container) + (info.param.nero ? "Nero" : "NoNero"); });

class ContainerChoiceTest : public MainWindowTest {
 protected:
  // The text has to be set first, because UpdateForContainer takes the container from the control.
  void Choose(const char* container) {
    gui::SetText(GadgetContainer, container);
    UpdateForContainer();
  }
};

// The two tracks get different codecs from the AVI list, so each must be kept on its own. The
// replaced "Ogg Vorbis" is covered by the AVI row of ContainerTest, which ends on "Lame".
TEST_F(ContainerChoiceTest, AviKeepsLameButNotOggVorbis) {
  gui::SetText(GadgetAudioCodec1, "Lame");
  gui::SetText(GadgetAudioCodec2, "AC3");
  Choose("AVI");
  EXPECT_EQ(gui::GetText(GadgetAudioCodec1), "Lame");
  EXPECT_EQ(gui::GetText(GadgetAudioCodec2), "AC3");
}

// "DivX" is also in the MP4 list, so keeping whatever is still listed would not be enough here:
// the selection has to move to "X264".
TEST_F(ContainerChoiceTest, Mp4AlwaysSelectsX264) {
  gui::SetText(GadgetEncoder, "DivX");
  Choose("MP4");
  EXPECT_EQ(gui::GetText(GadgetEncoder), "X264");
}

// A codec from the MKV list stays. Passing through WMV leaves "WMV" as the codec, which MKV does
// not offer, so the way back ends on "X264" and not on the earlier "DivXH264".
TEST_F(ContainerChoiceTest, MkvKeepsTheCodecUnlessItWasWmv) {
  gui::SetText(GadgetEncoder, "DivXH264");
  Choose("MKV");
  EXPECT_EQ(gui::GetText(GadgetEncoder), "DivXH264");
  Choose("WMV");
  // Just track 1 is changed, so the return to MKV shows both outcomes: "Custom BAT" is in both
  // containers' lists and stays, while the "WMV" left on track 2 is replaced.
  gui::SetText(GadgetAudioCodec1, "Custom BAT");
  Choose("MKV");
  EXPECT_EQ(gui::GetText(GadgetEncoder), "X264");
  EXPECT_EQ(gui::GetText(GadgetAudioCodec1), "Custom BAT");
  EXPECT_EQ(gui::GetText(GadgetAudioCodec2), "Nero AAC") << "WMV is not carried back";
}

TEST_F(ContainerChoiceTest, WmvKeepsCustomBatAndStereo) {
  gui::SetText(GadgetAudioCodec2, "Custom BAT");
  Choose("WMV");
  EXPECT_EQ(gui::GetText(GadgetAudioCodec1), "WMV");
  EXPECT_EQ(gui::GetText(GadgetAudioCodec2), "Custom BAT");
  EXPECT_EQ(gui::GetText(GadgetChannelMode1), "Stereo");
}

// The additions follow the container's own codecs: AVI's two, then the two VFW entries, then
// HCenc, five in all. WMV stays at a single entry although both switches are still on.
TEST_F(ContainerChoiceTest, HiddenEncodersJoinEveryListButWmv) {
  vfwEnabled = "s";
  hcencEnabled = "s";
  Choose("AVI");
  EXPECT_EQ(Items(GadgetEncoder), (std::vector<std::string>{"XviD", "DivX", "VFW 1Pass", "VFW 2Pass", "HCenc"}));
  Choose("WMV");
  EXPECT_EQ(Items(GadgetEncoder), std::vector<std::string>{"WMV"});
  // The switch is read when the list is rebuilt, so HCenc disappears at the next container choice
  // while the VFW entries remain.
  hcencEnabled = "";
  Choose("M2TS");
  EXPECT_EQ(Items(GadgetEncoder), (std::vector<std::string>{"X264", "DivXH264", "VFW 1Pass", "VFW 2Pass"}));
}

// ------------------------------------------------------------- the codec

struct CodecCase {
  const char* codec;
  // Works because the test sets the picture to -1 before the reaction runs.
  int codecLogo;        // -1: unchanged
  const char* quality;  // "": unchanged
  bool keepBitstreamEnabled;
};
void PrintTo(const CodecCase& c, std::ostream* out) { *out << c.codec; }

class EncoderTest : public MainWindowTest, public ::testing::WithParamInterface<CodecCase> {};

TEST_P(EncoderTest, SetsLogoQualityAndBitstreamBox) {
  const CodecCase& c = GetParam();
  // Must precede UpdateForContainer, which builds the codec list; without it "HCenc" and "VFW
  // 1Pass" could not be selected.
  vfwEnabled = hcencEnabled = "s";
  gui::SetText(GadgetContainer, "MKV");
  UpdateForContainer();
  // The three controls get known marks first, so an untouched one can be told from a changed one.
  // HCenc, for example, must leave both -1 and "unchanged" in place.
  gui::SetControlPicture(GadgetCodecLogo, -1);
  gui::SetText(GadgetCrfTestValue, "unchanged");
  gui::DisableControl(GadgetKeepBitstreamAr, true);
  gui::SetText(GadgetEncoder, c.codec);
  // Stops the test if the codec is not in the list, since the checks below would then judge
  // another codec.
  ASSERT_EQ(gui::GetText(GadgetEncoder), c.codec);
  UpdateForEncoder();
  EXPECT_EQ(gui::GetControlPicture(GadgetCodecLogo), c.codecLogo);
  EXPECT_EQ(gui::GetText(GadgetCrfTestValue), *c.quality ? c.quality : "unchanged");
  EXPECT_EQ(gui::IsControlDisabled(GadgetKeepBitstreamAr), !c.keepBitstreamEnabled);
}

INSTANTIATE_TEST_SUITE_P(Codecs, EncoderTest,
                         ::testing::Values(CodecCase{"X264", PictureX264, "20", true},
                                           CodecCase{"XviD", PictureXvid, "2.5", false},
                                           CodecCase{"DivX", PictureDivx, "3", false},
                                           CodecCase{"DivXH264", PictureDivxH264, "", false},
                                           CodecCase{"HCenc", -1, "", false}, CodecCase{"VFW 1Pass", -1, "", false}),
                         [](const auto& info) {
                           // GoogleTest does not accept spaces in parameter names, so "VFW 1Pass"
                           // becomes "VFW1Pass".
                           std::string name = info.param.codec;
                           std::erase(name, ' ');
                           return name;
                         });

// Needs no window, as both functions map a name to a picture number. An unlisted name such as
// "OGM" gives -1, and WMV shares one picture between container and codec.
TEST(ContainerLogo, EachContainerHasItsPicture) {
  EXPECT_EQ(ContainerLogoPicture("MKV"), PictureMkv);
  EXPECT_EQ(ContainerLogoPicture("MP4"), PictureMp4);
  EXPECT_EQ(ContainerLogoPicture("AVI"), PictureAvi);
  EXPECT_EQ(ContainerLogoPicture("WMV"), PictureWmv);
  EXPECT_EQ(ContainerLogoPicture("M2TS"), PictureM2ts);
  EXPECT_EQ(ContainerLogoPicture("OGM"), -1);
  EXPECT_EQ(CodecLogoPicture("WMV"), PictureWmv);
}

class EncoderChoiceTest : public MainWindowTest {};

// The first update leaves "WMV" as the codec. Changing the container text without its reaction
// makes the two disagree, and UpdateForEncoder must settle this in favour of the codec.
TEST_F(EncoderChoiceTest, WmvSetsContainerAudioAndSliders) {
  gui::SetText(GadgetContainer, "WMV");
  UpdateForContainer();
  gui::SetText(GadgetContainer, "MKV");  // the codec choice puts WMV back
  UpdateForEncoder();
  EXPECT_EQ(gui::GetText(GadgetContainer), "WMV");
  EXPECT_EQ(gui::GetText(GadgetAudioCodec1), "WMV");
  EXPECT_EQ(gui::GetControlPicture(GadgetContainerLogo), PictureWmv);
  EXPECT_EQ(gui::GetControlPicture(GadgetCodecLogo), PictureWmv);
  EXPECT_EQ(gui::GetText(GadgetCrfTestValue), "90");
  // Slider position and displayed bitrate are different numbers: position 10 goes with "50".
  EXPECT_EQ(gui::GetState(GadgetAudioBitrateSlider1), 10);
  EXPECT_EQ(gui::GetState(GadgetAudioBitrateSlider2), 10);
  EXPECT_EQ(gui::GetText(GadgetAudioBitrateValue1), "50");
}

// vfwPassesConfigured remembers the pass count already handled. The first choice sets it to 2 and
// reports, the repeat stays silent, "X264" resets it to 0, and the next VFW choice reports again,
// which makes two messages.
TEST_F(EncoderChoiceTest, VfwIsReportedOnceUntilARegularCodecIsChosen) {
  vfwEnabled = "s";
  UpdateForContainer();
  const auto choose = [](const char* codec) {
    gui::SetText(GadgetEncoder, codec);
    UpdateForEncoder();
  };
  choose("VFW 2Pass");
  choose("VFW 2Pass");
  EXPECT_EQ(gui::ShownMessages().size(), 1u);
  EXPECT_EQ(vfwPassesConfigured, 2);
  choose("X264");
  EXPECT_EQ(vfwPassesConfigured, 0);
  choose("VFW 2Pass");
  EXPECT_EQ(gui::ShownMessages().size(), 2u);
  EXPECT_NE(gui::ShownMessages()[0].find("not available"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(Path("conf.avs")));
}

// The flag goes to 1 with HCenc and back to 0 with a regular codec, in the same way as
// vfwPassesConfigured for VFW.
TEST_F(EncoderChoiceTest, HcencDialogOnlyOnceForTheSameChoice) {
  hcencEnabled = "s";
  UpdateForContainer();
  gui::SetText(GadgetEncoder, "HCenc");
  UpdateForEncoder();
  EXPECT_EQ(hcencDialogShown, 1);
  gui::SetText(GadgetEncoder, "XviD");
  UpdateForEncoder();
  EXPECT_EQ(hcencDialogShown, 0);
}

}  // namespace
}  // namespace tolvana
