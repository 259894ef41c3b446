// wmvprofile.prx: the video bitrate of the size and the sound, the output
// size read back from the scripts, every replacement of the template's
// placeholders, and the UTF-16LE file written from a template.
#include "video/wmv_profile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/services/job_record.h"
#include "platform/gui/gui.h"
#include "video/video_globals.h"
#include "video/video_neighbours.h"
#include "video/video_test_window.h"

namespace tolvana {
namespace {

// Most tests here set job fields and controls, call WriteWmvProfile() and compare ThisJob() or the
// files left in dir_. The replacement cases need no job state and hand WmvProfileLine() a copy of
// values_.
class WmvProfileTest : public testing::VideoTest {
 protected:
  // The base set-up comes first because the controls are created in the window it makes. Track 1
  // starts as NONE, which keeps the sound out of the bitrate until a test names a track.
  void SetUp() override {
    VideoTest::SetUp();
    for (const int control : {GadgetAudioTrack1, GadgetChannelMode1, GadgetProfileEditor})
      gui::CreateString(control, WindowMain, 500, control, 100, 20, "");
    gui::CreateCheckBox(GadgetUseEditedProfile, WindowMain, 600, 0, 100, 20, "");
    gui::SetText(GadgetAudioTrack1, "NONE");
  }
  // Reads a UTF-16LE file back as plain text, demanding the byte order mark and a zero high byte
  // in every unit, so it fits ASCII content only. The checks do not stop the test: an absent file
  // fails them and yields an empty string.
  std::string Text(const std::string& name) const {
    std::ifstream in(dir_ + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string text;
    const std::string b = bytes.str();
    EXPECT_GE(b.size(), 2u);
    EXPECT_EQ(b.substr(0, 2), "\xFF\xFE");
    for (std::size_t i = 2; i + 1 < b.size(); i += 2) {
      EXPECT_EQ(b[i + 1], '\0');
      text.push_back(b[i]);
    }
    return text;
  }
  // Starting point of the replacement cases: audio quality 50, CQ quality 75, bitrate 1053498,
  // size 640x352, not film. The initialiser is positional, so it depends on the field order of
  // WmvLineValues.
  WmvLineValues values_{"1_Pass_WMV9.xml", "50", "75", "Stereo", "1053498", "640", "352", false};
};

// 734003200 / (5400 x 0.126 / 1000) / 1024 is 1053497.94, so the expected text shows rounding to
// the nearest whole number, not truncation.
TEST_F(WmvProfileTest, VideoBitrateOfTheSizeAndTheSound) {
  ThisJob().size.targetSizeBytes = 734003200;
  ThisJob().source.durationSeconds = 5400;
  WriteWmvProfile();
  EXPECT_EQ(ThisJob().videoBitrate, "1053498");
  gui::SetText(GadgetAudioTrack1, "movie 1");
  gui::SetText(GadgetAudioBitrateValue1, "50");
  WriteWmvProfile();
  // (T - 50 x 3250 x D x 0.126) / (D x 0.126 / 1000) / 1024
  EXPECT_NEAR(std::stod(ThisJob().videoBitrate), (734003200 - 50 * 3250 * 5400 * 0.126) / (5400 * 0.126 / 1000) / 1024,
              2);
  ThisJob().size.targetSizeBytes = 10000000;
  ThisJob().source.durationSeconds = 100;
  WriteWmvProfile();
  // (T - 50 x 3250 x 100 x 0.126) / (100 x 0.126 / 1000) / 1024
  EXPECT_NEAR(std::stod(ThisJob().videoBitrate), (10000000 - 50 * 3250 * 100 * 0.126) / (100 * 0.126 / 1000) / 1024, 2);
  // A bitrate given by hand replaces the calculation: 700 x 1024 = 716800, whatever size, length
  // and sound are still set from above.
  gui::SetState(GadgetSpecifyBitrate, 1);
  gui::SetText(GadgetBitrate, "700");
  WriteWmvProfile();
  EXPECT_EQ(ThisJob().videoBitrate, "716800");
}

// Placeholders are told apart by attribute and exact digits: vbrquality 00 takes the audio quality
// and 000 the CQ quality, bitrate 000001 takes the audio rate and 000000 the video rate. In the
// peak case the maxima are 2 x 192000 = 384000 for the sound and 1.5 x 1053498 = 1580247 for the
// video. The film time per frame is 10000000 / 23.976 = 417083.75, cut to 417083.
TEST_F(WmvProfileTest, Replacements) {
  const struct {
    const char* what;
    std::string line;
    std::string profile, audio, channels;
    bool film;
    std::string expected;
  } cases[] = {
      {"audio quality", "vbrquality=\"00\" x", "1_Pass_WMV9.xml", "50", "Stereo", false, "vbrquality=\"50\" x"},
      {"CQ quality 75", "<v quality=\"60\"/> vbrquality=\"000\"", "1_Pass_CQ_WMV9.xml", "50", "Stereo", false,
       "<v quality=\"60\"/> vbrquality=\"75\""},
      {"peak", "a bitrate=\"000001\" bitratemax=\"000001\" v bitrate=\"000000\" bitratemax=\"000000\"",
       "1_Pass_Peak_WMV9.xml", "75", "Stereo", false,
       "a bitrate=\"192000\" bitratemax=\"384000\" v bitrate=\"1053498\" bitratemax=\"1580247\""},
      {"film", "<videoinfoheader avgtimeperframe=\"400000\">", "1_Pass_WMV9.xml", "50", "Stereo", true,
       "<videoinfoheader avgtimeperframe=\"417083\">"},
      {"six channels", "nChannels=\"2\" codecdata=\"1800030000000000000000000000E0000000\"/>", "1_Pass_WMV9.xml", "50",
       "Original", false, "nChannels=\"6\" codecdata=\"18003F0000000000000000000000E0000000\"/>"},
      {"audio set 10", "nBlockAlign=\"000000\" lsamplesize=\"000000\" nAvgBytesPerSec=\"000000\" codecdata=\"1800030000000000000000000000E0000000\"/>",
       "1_Pass_WMV9.xml", "10", "Stereo", false,
       "nBlockAlign=\"2731\" lsamplesize=\"2731\" nAvgBytesPerSec=\"2147483402\" codecdata=\"1800030000000000000000000000E00042C0\"/>"},
      {"audio set peak 90", "nBlockAlign=\"000000\" nAvgBytesPerSec=\"000000\"", "2_Pass_Peak.xml", "90", "Stereo", false,
       "nBlockAlign=\"10923\" nAvgBytesPerSec=\"32001\""},
      {"audio set six other", "nBlockAlign=\"000000\" nAvgBytesPerSec=\"000000\"", "1_Pass_WMV9.xml", "64", "Original",
       false, "nBlockAlign=\"10923\" nAvgBytesPerSec=\"2147483442\""},
      {"video and two placeholders", "dwbitrate=\"000000\" bitrate=\"000000\"", "1_Pass_WMV9.xml", "50", "Stereo",
       false, "dwbitrate=\"1053498\" bitrate=\"1053498\""},
      {"rectangles and header",
       "right=\"000\" bottom=\"000\" right=\"001\" bottom=\"001\" biwidth=\"000\" biheight=\"000\"", "1_Pass_WMV9.xml",
       "50", "Stereo", false, "right=\"640\" bottom=\"352\" right=\"640\" bottom=\"352\" biwidth=\"640\" biheight=\"352\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WmvLineValues v = values_;
    v.profile = c.profile;
    v.audio = c.audio;
    v.channels = c.channels;
    v.film = c.film;
    EXPECT_EQ(WmvProfileLine(c.line, v), c.expected);
  }
  // The quality attribute and vbrquality behave differently: at 75 the first stays at the lower
  // step 60, while the table above expects vbrquality to become 75.
  WmvLineValues cq = values_;
  cq.profile = "1_Pass_CQ_WMV9.xml";
  EXPECT_EQ(WmvProfileLine("<v quality=\"60\"/>", cq), "<v quality=\"60\"/>") << "75 rounded down to 60";
  cq.quality = "100";
  EXPECT_EQ(WmvProfileLine("<v quality=\"60\"/>", cq), "<v quality=\"100\"/>");
}

TEST_F(WmvProfileTest, WritesTheProfileFromTheTemplateAndTheScripts) {
  ThisJob().size.targetSizeBytes = 1048576;
  ThisJob().source.durationSeconds = 10;
  // This frame rate text is what brings the film frame time of 417083 into the output.
  ThisJob().source.fpsText = "23.976";
  WriteLines("resmovie.avs", {"out_width = 320", "out_height = 176"});
  // Both scripts name a size, and the stray spaces around 640 and 352 must be gone in the job
  // fields.
  WriteLines("movie.avs", {"out_width = 640 ", "out_height =  352"});
  gui::SetText(GadgetProfile, "1_Pass_WMV9.xml");
  WriteLines("profiles/WMV-profiles/1_Pass_WMV9.xml",
             {"<videoinfoheader dwbitrate=\"000000\" avgtimeperframe=\"400000\">", "<bi biwidth=\"000\" biheight=\"000\"/>"});
  WriteWmvProfile();
  EXPECT_EQ(ThisJob().avsOutputWidth, "640") << "movie.avs wins";
  EXPECT_EQ(ThisJob().avsOutputHeight, "352");
  EXPECT_EQ(Text("wmvprofile.prx"), "<videoinfoheader dwbitrate=\"" + ThisJob().videoBitrate +
                                        "\" avgtimeperframe=\"417083\">\r\n<bi biwidth=\"640\" biheight=\"352\"/>\r\n");
  // "Use this Profile": the editor's text, as personalized.prx, is the template.
  gui::SetState(GadgetUseEditedProfile, 1);
  gui::SetText(GadgetProfileEditor, "<bi biwidth=\"000\"/>");
  WriteWmvProfile();
  EXPECT_EQ(Text("personalized.prx"), "<bi biwidth=\"000\"/>\r\n");
  EXPECT_EQ(Text("wmvprofile.prx"), "<bi biwidth=\"640\"/>\r\n");
  // A missing template gives an empty profile and creates nothing in the library.
  gui::SetState(GadgetUseEditedProfile, 0);
  gui::SetText(GadgetProfile, "Gone_Pass.xml");
  WriteWmvProfile();
  // Text() still demands the byte order mark, so an empty profile means a file that holds just the
  // mark, not an absent one.
  EXPECT_EQ(Text("wmvprofile.prx"), "");
  EXPECT_FALSE(std::ifstream(dir_ + "profiles/WMV-profiles/Gone_Pass.xml").good());
}

}  // namespace
}  // namespace tolvana
