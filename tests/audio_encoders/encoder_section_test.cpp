// The output section of each codec and mode, typed from the encoder table:
// the script lines, the result name and kind, the status text and the log
// line; the texts made from the value field; the CCT AAC batch; the SoundOut
// file outputs; the WMA profile's replacements.
#include "audio/encoder_section.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvana::testing {
namespace {

using Lines = std::vector<std::string>;

const std::string T = "/opt/app/exe/";
const std::string W = "/tmp/work/";

std::string Cmd(int type, int format, const std::string& program, const std::string& prefilename,
                bool postfilename = true) {
  return "Soundout(output=\"cmd\",type=" + std::to_string(type) + ",format=" + std::to_string(format) +
         ",autoclose=true,executable=\"" + T + "besweet/" + program + "\",prefilename=\"" + prefilename + "\"," +
         (postfilename ? "postfilename=\"\"," : "") + "nofilename=true,showoutput=false)";
}
const std::string Wave = "Soundout(output=\"wav\",type=1,autoclose=true,filename=\"audio.wav\",showoutput=false)";

struct SectionCase {
  const char* name;
  int track;
  std::string codec, value, profile, mode, twoPass, mp3Mode;
  int sourceType;
  std::string input;
  // expected
  Lines lines;
  std::string result, kind, status, log, fixedOutput;
  bool setsResult = true;
};

const std::string Q = "Encoding Audio with Nero AAC Enc: Quality Encoding - First Normalizing Volume... wait";
const std::string NeroBr = "Encoding Audio with Nero AAC Enc - First Normalizing Volume... wait";
const std::string Nero2 = "Encoding Second Audio with Nero AAC Enc - First Normalizing Volume... wait";
const std::string Custom = "Encoding " + W + "x.ac3 to NeroAAC with custom command line";

const SectionCase sectionCases[] = {
    {"LameAbr",
     1,
     "Lame",
     "128",
     "",
     "",
     "",
     "ABR",
     0,
     "x.ac3",
     {Cmd(0, 0, "lame.exe", " --abr 128 - audio.mp3")},
     "x.mp3",
     "mp3",
     "Encoding Audio with Lame - First Normalizing Volume... wait...WAIT",
     "",
     "audio.mp3"},
    {"LameOldSettingsWithoutModeIsAbr",
     1,
     "Lame",
     "128",
     "",
     "",
     "",
     "",
     0,
     "x.ac3",
     {Cmd(0, 0, "lame.exe", " --abr 128 - audio.mp3")},
     "x.mp3",
     "mp3",
     "Encoding Audio with Lame - First Normalizing Volume... wait...WAIT",
     "",
     "audio.mp3"},
    {"LameCbr",
     1,
     "Lame",
     "192",
     "",
     "",
     "",
     "CBR",
     0,
     "x.ac3",
     {Cmd(0, 0, "lame.exe", " -b 192 --cbr - audio.mp3")},
     "x.mp3",
     "mp3",
     "Encoding Audio with Lame - First Normalizing Volume... wait...WAIT",
     "",
     "audio.mp3"},
    {"LameVbrTakesTheWholeSwitch",
     2,
     "Lame",
     "-V 4",
     "",
     "",
     "",
     "VBR",
     0,
     "x.ac3",
     {Cmd(0, 0, "lame.exe", " -V 4 - audio.mp3")},
     "x.mp3",
     "mp3",
     "Encoding Second Audio with Lame - First Normalizing Volume... wait",
     "",
     "audio.mp3"},
    {"Vorbis",
     1,
     "Ogg Vorbis",
     "0.35",
     "",
     "",
     "",
     "",
     0,
     "a.b.ac3",
     {Cmd(1, 3, "oggenc2.exe", " -q 0.35 - -o audio.ogg")},
     "a.b.ogg",
     "ogg",
     "Encoding Audio with OggEnc - First Normalizing Volume... wait",
     "Encoding " + W + "a.b.ac3 to Ogg with 0.35 quality",
     "audio.ogg"},
    {"VorbisTrack2",
     2,
     "Ogg Vorbis",
     "5",
     "",
     "",
     "",
     "",
     0,
     "x.dts",
     {Cmd(1, 3, "oggenc2.exe", " -q 5 - -o audio.ogg")},
     "x.ogg",
     "ogg",
     "Encoding Second Audio with OggEnc - First Normalizing Volume... wait",
     "Encoding " + W + "x.dts to Ogg with 5 quality",
     "audio.ogg"},
    {"NeroAutoQuality",
     1,
     "Nero AAC",
     "0.35",
     "AUTO",
     "Quality",
     "",
     "",
     0,
     "movie delay -80ms.ac3",
     {Cmd(1, 3, "neroaacenc.exe", " -ignorelength -q 0.35 -if - -of audio.mp4")},
     "movie delay -80ms.mp4",
     "mp4",
     "",
     "Encoding " + W + "movie delay -80ms.ac3 to NeroAAC with 0.35 quality",
     "audio.mp4"},
    {"NeroAutoQualityTrack2ShowsTheBranchStatus",
     2,
     "Nero AAC",
     "0.5",
     "AUTO",
     "Quality",
     "",
     "",
     0,
     "x.ac3",
     {Cmd(1, 3, "neroaacenc.exe", " -ignorelength -q 0.5 -if - -of audio.mp4")},
     "x.mp4",
     "mp4",
     Nero2,
     "Encoding " + W + "x.ac3 to NeroAAC with 0.5 quality",
     "audio.mp4"},
    {"NeroHeCbr",
     1,
     "Nero AAC",
     "96",
     "HE",
     "-CBR",
     "",
     "",
     0,
     "x.ac3",
     {Cmd(1, 3, "neroaacenc.exe", " -ignorelength -he -cbr 98304 -if - -of audio.mp4")},
     "x.mp4",
     "mp4",
     NeroBr,
     Custom,
     "audio.mp4"},
    {"NeroAutoBr",
     2,
     "Nero AAC",
     "128",
     "AUTO",
     "-BR",
     "",
     "",
     0,
     "x.ac3",
     {Cmd(1, 3, "neroaacenc.exe", " -ignorelength -br 131072 -if - -of audio.mp4")},
     "x.mp4",
     "mp4",
     NeroBr,
     Custom,
     "audio.mp4"},
    {"NeroHev2Br",
     1,
     "Nero AAC",
     "48",
     "Hev2",
     "-BR",
     "",
     "",
     0,
     "x.ac3",
     {Cmd(1, 3, "neroaacenc.exe", " -ignorelength -hev2 -br 49152 -if - -of audio.mp4")},
     "x.mp4",
     "mp4",
     NeroBr,
     Custom,
     "audio.mp4"},
    {"NeroLcQuality",
     1,
     "Nero AAC",
     "0.35",
     "LC",
     "Quality",
     "",
     "",
     0,
     "x.ac3",
     {Cmd(1, 3, "neroaacenc.exe", " -ignorelength -lc -q 0.35 -if - -of audio.mp4")},
     "x.mp4",
     "mp4",
     Q,
     Custom,
     "audio.mp4"},
    {"NeroTwoPassWritesTheWave",
     1,
     "Nero AAC",
     "128",
     "AUTO",
     "-BR",
     "s",
     "",
     0,
     "x.ac3",
     {Wave},
     "x.mp4",
     "mp4",
     "Preprocessing audio to WAV for feeding Nero AAC Enc 2 Pass encoding... wait",
     Custom,
     ""},
    {"CodingTechAac",
     1,
     "Coding Tech. AAC",
     "64",
     "",
     "",
     "",
     "",
     0,
     "x.ac3",
     {"Audiobits() == 8 ? ConvertAudioto16bit : last", "Audiorate() < 44100 ? ssrc(44100) : last", "addvideo()"},
     "x.mp4",
     "mp4",
     "Encoding Audio with Coding Tech. AAC - First Normalizing Volume... wait",
     "Encoding " + W + "x.ac3 to Coding Tech. AAC",
     ""},
    {"Ac3OnAnAc3InputNeverTakesItsName",
     1,
     "AC3",
     "448",
     "",
     "",
     "",
     "",
     0,
     "x.ac3",
     {Cmd(1, 3, "aften.exe", " -b 448 - audio.ac3", false)},
     "x_.ac3",
     "ac3",
     "Encoding Audio with AFTEN - First Normalizing Volume... wait",
     "Encoding " + W + "x.ac3 to AC3 with 448 quality",
     "audio.ac3"},
    {"WmvOfAVideoSourceWritesTheWave",
     1,
     "WMV",
     "75",
     "",
     "",
     "",
     "",
     0,
     "x.ac3",
     {"ConvertAudioTo16bit()", Wave},
     "audio.wav",
     "",
     "",
     "",
     ""},
    {"WmvOfAnAudioOnlySource", 1, "WMV", "75", "", "", "", "", 5, "x.ac3", {}, "audio.wma", "", "", "", ""},
    {"WmvTrack2WritesNothing", 2, "WMV", "75", "", "", "", "", 0, "x.ac3", {}, "", "", "", "", "", false},
    {"CustomBatWritesNothing", 1, "Custom BAT", "1", "", "", "", "", 0, "x.ac3", {}, "", "", "", "", "", false},
    {"CopyOriginalRenames",
     1,
     "Copy Original",
     "1",
     "",
     "",
     "",
     "",
     0,
     "x y.dts",
     {},
     "x y_.dts",
     "mp3",
     "",
     "Renamed file x y.dts to x y_.dts",
     ""},
    {"CopyOriginalOfAnAudioOnlyCopy",
     1,
     "Copy Original",
     "1",
     "",
     "",
     "",
     "",
     4,
     "x.dts",
     {},
     "",
     "",
     "",
     "",
     "",
     false},
    {"UnknownCodecWritesNothing", 1, "Opus", "1", "", "", "", "", 0, "x.ac3", {}, "", "", "", "", "", false},
};

class EncoderSectionTest : public ::testing::TestWithParam<SectionCase> {};

TEST_P(EncoderSectionTest, FollowsTheEncoderTable) {
  const SectionCase& c = GetParam();
  EncoderInputs in;
  in.track = c.track;
  in.codec = c.codec;
  in.value = c.value;
  in.input = c.input;
  in.toolsDir = T;
  in.workDir = W;
  in.neroProfile = c.profile;
  in.neroMode = c.mode;
  in.neroTwoPass = c.twoPass;
  in.mp3Mode = c.mp3Mode;
  in.sourceType = c.sourceType;
  const EncoderSection s = PlanEncoderSection(in);
  EXPECT_EQ(s.lines, c.lines);
  EXPECT_EQ(s.setsResult, c.setsResult);
  EXPECT_EQ(s.result, c.result);
  EXPECT_EQ(s.kind, c.kind);
  EXPECT_EQ(s.status, c.status);
  EXPECT_EQ(s.logLine, c.log);
  EXPECT_EQ(s.fixedOutput, c.fixedOutput);
}

INSTANTIATE_TEST_SUITE_P(Codecs, EncoderSectionTest, ::testing::ValuesIn(sectionCases),
                         [](const ::testing::TestParamInfo<SectionCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(EncoderValueTexts, Kbps1024TakesTheLeadingWholeNumber) {
  const std::pair<const char*, const char*> cases[] = {{"128", "131072"}, {"96", "98304"},      {"127", "130048"},
                                                       {"0.35", "0"},     {"64 kbps", "65536"}, {"", "0"},
                                                       {"abc", "0"}};
  for (const auto& [value, expected] : cases) EXPECT_EQ(Kbps1024Text(value), expected) << value;
}

TEST(EncoderValueTexts, ResultBaseIsTheNameUpToItsLastDot) {
  EXPECT_EQ(ResultBaseName("movie delay -80ms.ac3"), "movie delay -80ms");
  EXPECT_EQ(ResultBaseName("a.b.dts"), "a.b");
  EXPECT_EQ(ResultBaseName("noextension"), "noextension");
}

TEST(EncoderValueTexts, SwitchesOfProfilesModesAndChannelOptions) {
  EXPECT_EQ(NeroSwitches("LC", "-BR"), "-lc -br");
  EXPECT_EQ(NeroSwitches("HE", "-CBR"), "-he -cbr");
  EXPECT_EQ(NeroSwitches("Hev2", "Quality"), "-hev2 -q");
  EXPECT_EQ(NeroSwitches("AUTO", "-CBR"), "-cbr");
  EXPECT_EQ(CctSwitches("HIGH", "is"), "--high --is ");
  EXPECT_EQ(CctSwitches("LC", "nops"), "--lc --nops ");
  EXPECT_EQ(CctSwitches("AUTO", "dc"), "--dc ");
  EXPECT_EQ(CctSwitches("AUTO", "AUTO"), "");
}

// ---- the CCT AAC batch ----

struct CctCase {
  const char* name;
  int track;
  std::string value, profile, option;
  std::string encodeTail;  // the encode line after the pipe's first half
};

const std::string B = "/opt/app/exe/BeSweet/";
const std::string M = "/opt/app/exe/matroska/";

const CctCase cctCases[] = {
    {"AutoBelow128WithoutLc", 1, "127", "AUTO", "AUTO", "- \"x.aac\" --cbr 130048"},
    {"AutoFrom128WithLc", 1, "128", "AUTO", "AUTO", "- \"x.aac\" --lc --cbr 131072"},
    {"HighWithIntensityStereo", 1, "64", "HIGH", "is", "- \"x.aac\" --high --is --cbr 65536"},
    {"AutoProfileWithAChannelOption", 1, "160", "AUTO", "nops", "- \"x.aac\" --nops --cbr 163840"},
    {"Track2NamesTheWorkFolder", 2, "96", "LC", "AUTO", "- \"" + W + "x.aac\" --lc --cbr 98304"},
};

class CctBatchTest : public ::testing::TestWithParam<CctCase> {};

TEST_P(CctBatchTest, PipesFfmpegIntoTheEncoderThenWrapsIt) {
  const CctCase& c = GetParam();
  const std::string script = c.track == 2 ? "mkvmaudio2.avs" : "mkvmaudio.avs";
  const Lines lines = CctBatchLines(c.track, B, M, W, script, "x", c.value, c.profile, c.option);
  const std::string wrap = c.track == 2 ? "\"" + M + "MP4Box.exe\" \"" + W + "x.mp4\" -add \"" + W + "x.aac\""
                                        : "\"" + M + "MP4Box.exe\" -new \"x.mp4\" -add \"x.aac\"";
  EXPECT_EQ(lines, (Lines{"\"" + B + "ffmpeg.exe\"",
                          "\"" + B + "ffmpeg.exe\" -vn -acodec copy -i \"" + W + script + "\" -f wav - | \"" + B +
                              "enc_aacPlus.exe\" " + c.encodeTail,
                          wrap}));
}

INSTANTIATE_TEST_SUITE_P(Options, CctBatchTest, ::testing::ValuesIn(cctCases),
                         [](const ::testing::TestParamInfo<CctCase>& info) { return std::string(info.param.name); });

// ---- SoundOut file outputs ----

TEST(SoundOutFileOutputs, EachOutputsLineAndResult) {
  struct Case {
    std::string SoundOutFileOptions::*on;
    std::string line, result;
  };
  const Case cases[] = {
      {&SoundOutFileOptions::ogg,
       "Soundout(output=\"ogg\",type=1,format=1,autoclose=true,vbrbitrate=160,showoutput=false,filename=\"audio.ogg\")",
       "audio.ogg"},
      {&SoundOutFileOptions::flac,
       "Soundout(output=\"flac\",type=1,format=1,autoclose=true,compressionlevel=6,showoutput=false,filename=\"audio."
       "flac\")",
       "audio.flac"},
      {&SoundOutFileOptions::wavExt,
       "Soundout(output=\"wav\",type=1,format=1,autoclose=true,showoutput=false,filename=\"audio.wav\")", "audio.wav"},
      {&SoundOutFileOptions::wave64,
       "Soundout(output=\"wav\",type=5,format=3,autoclose=true,showoutput=false,filename=\"audio.wav64\")",
       "audio.wav64"},
      {&SoundOutFileOptions::mp2,
       "Soundout(output=\"mp2\",type=1,format=0,autoclose=true,vbr=false,bitrate=224,showoutput=false,filename=\"audio."
       "mp2\")",
       "audio.mp2"},
  };
  for (const Case& c : cases) {
    SoundOutFileOptions options;
    options.oggBitrate = "160";
    options.flacCompression = "6";
    options.mp2Bitrate = "224";
    options.*c.on = "s";
    std::string line, result;
    ASSERT_TRUE(PlanSoundOutFileOutput(options, line, result)) << c.result;
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(result, c.result);
  }
}

TEST(SoundOutFileOutputs, TheFirstInTheOrderOggFlacWavExtWave64Mp2Wins) {
  SoundOutFileOptions options;
  options.mp2 = options.wave64 = options.wavExt = options.flac = "s";
  std::string line, result;
  ASSERT_TRUE(PlanSoundOutFileOutput(options, line, result));
  EXPECT_EQ(result, "audio.flac");
  options.flac = "";
  ASSERT_TRUE(PlanSoundOutFileOutput(options, line, result));
  EXPECT_EQ(result, "audio.wav");
  options = SoundOutFileOptions{};
  EXPECT_FALSE(PlanSoundOutFileOutput(options, line, result));
}

// ---- the WMA profile ----

TEST(WmaProfileLine, ReplacesTheQualityAndForOriginalTheChannels) {
  const std::u16string line =
      u"<wfx nChannels=\"2\" vbrquality=\"00\" codecdata=\"1800030000000000000000000000E0000000\"/>";
  EXPECT_EQ(PatchWmaProfileLine(line, "75", false),
            u"<wfx nChannels=\"2\" vbrquality=\"75\" codecdata=\"1800030000000000000000000000E0000000\"/>");
  EXPECT_EQ(PatchWmaProfileLine(line, "90", true),
            u"<wfx nChannels=\"6\" vbrquality=\"90\" codecdata=\"10003F0000000000000000000000E0000000\"/>");
  const std::u16string other = u"<profile version=\"589824\" name=\"Audio\">";
  EXPECT_EQ(PatchWmaProfileLine(other, "75", true), other);
}

}  // namespace
}  // namespace tolvana::testing
