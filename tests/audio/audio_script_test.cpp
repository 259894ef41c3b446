// The whole audio script of a track, the downmix sections and the
// processing chain, as golden texts.
#include <gtest/gtest.h>

#include "app/profile_editor.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "audio/audio_test_window.h"
#include "audio/audio_track_pipeline.h"
#include "avisynth/avisynth_globals.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "platform/gui/gui.h"
#include "video/pending_video_runners.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"

namespace tolvana::testing {
namespace {

using Lines = std::vector<std::string>;

// The four weights add up to 2 * 0.2071 + 2 * 0.2929 = 1.0, so six channels at full scale still
// fit without clipping. The last line calls the function only for six-channel sound. The case
// tables below copy these lines while they are initialised, so this constant has to stand above
// them.
const Lines stereoSection = {
    "function stereo(clip a)",
    "{",
    "flr = GetChannel(a, 1, 2)",
    "fcc = GetChannel(a, 3)",
    "lfe = GetChannel(a, 4)",
    "lfc = MixAudio(fcc, lfe, 0.2071, 0.2071)",
    "mix = MergeChannels(lfc, lfc)",
    "lrc = MixAudio(flr, mix, 0.2929, 1.0)",
    "blr = GetChannel(a, 5, 6)",
    "Return MixAudio(lrc, blr, 1.0, 0.2929)",
    "}",
    "#",
    "6==Audiochannels() ? stereo() : last",
};

// The blank clip runs at 100 fps, so one video frame is a hundredth of a second and Trim can count
// in hundredths: 2 s of sound give 200 frames. The function is written in each script, but the
// chain calls addvideo() only when it trims.
const Lines addVideo = {
    "function addvideo(clip c) {",
    "blankclip(length = Int(100 * AudioLengthF(c) / float(audiorate(c))), fps=100)",
    "Return audiodub(last,c)",
    "}",
};

// An empty part adds nothing, while a part holding one empty string adds an empty line. The tables
// rely on that difference between {} and {""}.
Lines Join(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST_F(AudioTrackTest, TheCommonestTrackGivesTheWholeScript) {
  ConvertAudioTrack(1);
  // The delay of -80 ms is written in seconds with four decimals, and the 0.35 from the bitrate
  // control becomes the encoder's -q value. The empty string after Normalize() is a real empty
  // line, which track 1 has when no tempo is set.
  const Lines expected = Join({
      {Expand("LoadPlugin(\"{filter}NicAudio.dll\")"), Expand("LoadPlugin(\"{filter}SoundOut.dll\")"),
       Expand("LoadPlugin(\"{besweet}BassAudio.dll\")"), Expand("LoadPlugin(\"{filter}FFMS2.dll\")"),
       Expand("NicAC3Source(\"{work}movie delay -80ms.ac3\")"), "DelayAudio(-0.0800)",
       "#Applying STEREO downmixing routines"},
      stereoSection,
      addVideo,
      {"Normalize()", "",
       "Soundout(output=\"cmd\",type=1,format=3,autoclose=true,executable=\"" + toolsDir +
           "besweet/neroaacenc.exe\",prefilename=\" -ignorelength -q 0.35 -if - -of audio.mp4\",postfilename=\"\","
           "nofilename=true,showoutput=false)"},
  });
  // ScriptLines breaks the text at CR LF only, so a script with bare line feeds would come back as
  // one long line and fail here. It also drops the break at the very end, so this comparison does
  // not cover that one.
  EXPECT_EQ(ScriptLines(), expected);
  // The 12 characters are LoadPlugin, the bracket and the quote. A byte order mark or an empty
  // line before them would shift the text and fail.
  EXPECT_EQ(WorkFile("mkvmaudio.avs").substr(0, 12), "LoadPlugin(\"");
  EXPECT_NE(WorkFile("mkvmaudio.avs").find(".dll\")\r\nLoadPlugin"), std::string::npos) << "lines end with CR LF";
}

// The mode and codec are the texts put into track 1's controls, because the section depends on
// both of them.
struct DownmixCase {
  const char* mode;
  const char* codec;
  Lines section;  // after the comment line
};

// The codec matters for "Original": Nero AAC keeps the channels and gets no section, while Lame,
// whose MP3 holds at most two channels, gets the stereo function, here with a space before its
// first line. A mode with no section of its own, such as "Surround", leaves just the comment line.
// In both DPL functions ssl is negated, so the surround sound enters left and right with opposite
// signs.
const DownmixCase downmixCases[] = {
    {"Stereo", "Nero AAC", stereoSection},
    {"DPL",
     "Nero AAC",
     {"function DPL(clip a)", "{", "fl = GetChannel(a, 1)", "fr = GetChannel(a, 2)", "c = GetChannel(a, 3)",
      "sl = GetChannel(a, 5)", "sr = GetChannel(a, 6)", "ssr = MixAudio(sl, sr, 0.2222, 0.2222)",
      "ssl = Amplify(ssr, -1.0)", "fl_c = MixAudio(fl, c, 0.3254, 0.2301)", "fr_c = MixAudio(fr, c, 0.3254, 0.2301)",
      "l = MixAudio(ssl, fl_c, 1.0, 1.0)", "r = MixAudio(ssr, fr_c, 1.0, 1.0)", "Return MergeChannels(l, r)", "}", "#",
      "6==Audiochannels() ? DPL() : last"}},
    {"DPL II",
     "Nero AAC",
     {"function DPLII(clip a)", "{", "fl = GetChannel(a, 1)", "fr = GetChannel(a, 2)", "c = GetChannel(a, 3)",
      "sl = GetChannel(a, 5)", "sr = GetChannel(a, 6)", "ssl = MixAudio(sl, sr, 0.2818, 0.1627).Amplify(-1.0)",
      "fl_c = MixAudio(fl, c, 0.3254, 0.2301)", "ssr = MixAudio(sl, sr, 0.1627, 0.2818)",
      "fr_c = MixAudio(fr, c, 0.3254, 0.2301)", "l = MixAudio(ssl, fl_c, 1.0, 1.0)",
      "r = MixAudio(ssr, fr_c, 1.0, 1.0)", "Return MergeChannels(l, r)", "}", "#",
      "6==Audiochannels() ? DPLII() : last"}},
    {"Mono", "Nero AAC", {"ConvertToMono()"}},
    {"Original", "Nero AAC", {}},
    {"Original", "Lame", Join({{" function stereo(clip a)"}, Lines(stereoSection.begin() + 1, stereoSection.end())})},
    {"Stereo", "Lame", stereoSection},
    {"Surround", "Nero AAC", {}},
};

class DownmixTest : public AudioTrackTest, public ::testing::WithParamInterface<DownmixCase> {};

TEST_P(DownmixTest, WritesTheModesSection) {
  const DownmixCase& c = GetParam();
  gui::SetText(GadgetChannelMode1, c.mode);
  gui::SetText(GadgetAudioCodec1, c.codec);
  // Without this a Normalize() line would stand between the addvideo function and the tempo line.
  normalizeAudio1 = "0";
  audioTempo1 = "1.5";  // a line after the section that shows where it ends
  ConvertAudioTrack(1);
  std::string upper = c.mode;
  // The cast keeps toupper defined for characters above 127, which are negative where char is
  // signed. The comment line carries the mode in capitals, so "Stereo" becomes STEREO.
  for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  const Lines expected =
      Join({{"#Applying " + upper + " downmixing routines"}, c.section, addVideo, {"TimeStretch(tempo=1.5)"}});
  // The comment line names the chosen mode even when another section is written: "Original" with
  // Lame still starts with ORIGINAL and then has the stereo function.
  EXPECT_EQ(LinesFromDownmix(), expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, DownmixTest, ::testing::ValuesIn(downmixCases),
                         [](const ::testing::TestParamInfo<DownmixCase>& info) { return std::to_string(info.index); });

// The strings go into the settings unchanged. "AUTO" for frequency, "NONE" for tempo and pitch,
// and an empty extra or trimEnd mean that the step writes no command. trimEnd is a video frame
// number, which fps turns into time.
struct ChainCase {
  const char* name;
  int track;
  bool ffmpegSource;
  std::string normalize, frequency, tempo, pitch, extra, trimEnd;
  float fps;
  Lines chain;  // after the addvideo function
};

// Frame 1500 at 25 fps is 60 s, hence Trim(0,6000); frame 1000 at 23.976 is 41.7084 s, which
// rounds to 4171. The preset 23.976 to 25 comes to 100 * 25 * 1001 / 24000, about 104.27 percent.
// The tracks differ: track 1 leaves an empty line where a missing tempo would stand, skips
// Normalize through FFmpegSource and knows the presets, while track 2 writes no empty line, still
// normalizes and copies the tempo text as it is.
const ChainCase chainCases[] = {
    {"defaults track 1", 1, false, "1", "AUTO", "NONE", "NONE", "", "", 25.0f, {"Normalize()", ""}},
    {"defaults track 2", 2, false, "1", "AUTO", "NONE", "NONE", "", "", 25.0f, {"Normalize()"}},
    {"no normalize through FFmpegSource on track 1", 1, true, "1", "AUTO", "NONE", "NONE", "", "", 25.0f, {""}},
    {"track 2 normalizes through FFmpegSource", 2, true, "1", "AUTO", "NONE", "NONE", "", "", 25.0f, {"Normalize()"}},
    {"normalize off", 1, false, "0", "AUTO", "NONE", "NONE", "", "", 25.0f, {""}},
    {"trim at frame 1500 of 25 fps",
     1,
     false,
     "0",
     "AUTO",
     "NONE",
     "NONE",
     "",
     "1500",
     25.0f,
     {"addvideo()", "Trim(0,6000)", ""}},
    {"trim rounds to the nearest hundredth",
     1,
     false,
     "0",
     "AUTO",
     "NONE",
     "NONE",
     "",
     "1000",
     23.976f,
     {"addvideo()", "Trim(0,4171)", ""}},
    {"trim without a frame rate is left out", 1, false, "0", "AUTO", "NONE", "NONE", "", "1500", 0.0f, {""}},
    {"resample", 1, false, "0", "48000", "NONE", "NONE", "", "", 25.0f, {"SSRC(48000)", ""}},
    {"resample text as it stands", 2, false, "0", "EditME", "NONE", "NONE", "", "", 25.0f, {"SSRC(EditME)"}},
    {"tempo 23.976 to 25",
     1,
     false,
     "0",
     "AUTO",
     "23.976 to 25",
     "NONE",
     "",
     "",
     25.0f,
     {"TimeStretch(tempo = (100.0*25.0*1001.0)/24000.0)"}},
    {"tempo 25 to 23.976",
     1,
     false,
     "0",
     "AUTO",
     "25 to 23.976",
     "NONE",
     "",
     "",
     25.0f,
     {"TimeStretch(tempo = (100.0*24000.0/1001.0)/25.0)"}},
    {"tempo 29.97 to 23.976",
     1,
     false,
     "0",
     "AUTO",
     "29.97 to 23.976",
     "NONE",
     "",
     "",
     25.0f,
     {"TimeStretch(tempo = (100.0*24000.0/1001.0)/(30000.0/1001.0))"}},
    {"tempo 29.97 to 25",
     1,
     false,
     "0",
     "AUTO",
     "29.97 to 25",
     "NONE",
     "",
     "",
     25.0f,
     {"TimeStretch(tempo = (100.0*25.0)/(30000.0/1001.0))"}},
    {"tempo 24 to 23.976",
     1,
     false,
     "0",
     "AUTO",
     "24 to 23.976",
     "NONE",
     "",
     "",
     25.0f,
     {"TimeStretch(tempo = (100.0*24000.0/1001.0)/24.0)"}},
    {"typed tempo", 1, false, "0", "AUTO", "104.5", "NONE", "", "", 25.0f, {"TimeStretch(tempo=104.5)"}},
    {"track 2 knows no presets",
     2,
     false,
     "0",
     "AUTO",
     "29.97 to 25",
     "NONE",
     "",
     "",
     25.0f,
     {"TimeStretch(tempo=29.97 to 25)"}},
    {"pitch", 1, false, "0", "AUTO", "NONE", "95", "", "", 25.0f, {"", "TimeStretch(pitch=95)"}},
    {"custom line", 2, false, "0", "AUTO", "NONE", "NONE", "Amplify(0.5)", "", 25.0f, {"Amplify(0.5)"}},
    {"custom line with a line break is not written",
     1,
     false,
     "0",
     "AUTO",
     "NONE",
     "NONE",
     "Amplify(0.5)\r\nX()",
     "",
     25.0f,
     {""}},
    {"all in order",
     1,
     false,
     "1",
     "44100",
     "110",
     "90",
     "ConvertAudioTo16bit()",
     "250",
     25.0f,
     {"Normalize()", "addvideo()", "Trim(0,1000)", "SSRC(44100)", "TimeStretch(tempo=110)", "TimeStretch(pitch=90)",
      "ConvertAudioTo16bit()"}},
};

class ChainTest : public AudioTrackTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(ChainTest, WritesTheChainLinesInOrder) {
  const ChainCase& c = GetParam();
  gui::SetState(GadgetUseFfmpegSource, c.ffmpegSource);
  ThisJob().source.sourceType = 0;
  // The pointers pick one track's settings, so the same code fills either set. They start on track
  // 1, and each of them has to be moved for track 2, or that value would land in the other track's
  // setting.
  std::string *normalize = &normalizeAudio1, *frequency = &audioFrequency1, *tempo = &audioTempo1,
              *pitch = &audioPitch1, *extra = &extraAudioLine1;
  if (c.track == 2) {
    normalize = &normalizeAudio2, frequency = &audioFrequency2, tempo = &audioTempo2, pitch = &audioPitch2,
    extra = &extraAudioLine2;
    // SetUp leaves this control at "NONE", so the second track has to be chosen here before it is
    // converted.
    gui::SetText(GadgetAudioTrack2, "2 ac3");
    ThisJob().audioInput2 = "x.wav";
  } else {
    // No x.wav is ever created. These tests only compare the script's text and never play it.
    ThisJob().audioInput1 = "x.wav";
  }
  *normalize = c.normalize, *frequency = c.frequency, *tempo = c.tempo, *pitch = c.pitch, *extra = c.extra;
  // The trim frame and the frame rate have no second copy; both tracks read the same two values.
  trimEndFrame = c.trimEnd;
  previewFps = c.fps;
  ConvertAudioTrack(c.track);
  // Each track has its own script file, so the name must follow c.track. The lines end before the
  // Soundout call, which keeps the encoder's settings out of the comparison.
  Lines lines = LinesFromDownmix(c.track == 1 ? "mkvmaudio.avs" : "mkvmaudio2.avs");
  // Everything before c.chain is the same for all rows, so a difference in those lines comes from
  // the downmix and not from the option under test.
  const Lines expected = Join({{"#Applying STEREO downmixing routines"}, stereoSection, addVideo, c.chain});
  EXPECT_EQ(lines, expected);
}

// The index is the row's place in chainCases counted from 0, so test 5 is the trim at frame 1500.
// A row put in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Options, ChainTest, ::testing::ValuesIn(chainCases),
                         [](const ::testing::TestParamInfo<ChainCase>& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace tolvana::testing
