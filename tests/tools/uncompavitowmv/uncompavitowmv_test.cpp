// The UncompAVIToWMV stand-in run as the audio stage runs it:
// -i <script or wave> -o <audio.wma> -pf <audio.prx>, the profile made from
// the program folder's WMA templates with the replacements of the audio
// stage. What it leaves is decoded back; what it refuses leaves no file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tools/encoders/encoder_test_support.h"

namespace tolvana::testing {
namespace {

// A WMA template of the program folder as text (its UTF-16LE read as ASCII).
std::string TemplateText(const std::string& name) {
  const std::string bytes = ReadFile(DistPath("profiles/WMV-profiles/" + name));
  std::string text;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    if (std::uint8_t(bytes[i + 1]) == 0 && std::uint8_t(bytes[i]) < 0x80) text.push_back(bytes[i]);
  return text;
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// Writes `text` as UTF-16LE with the FF FE prefix, as the templates are.
void WriteUtf16(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << "\xFF\xFE";
  for (char c : text) out << c << '\0';
}

struct WmaCase {
  const char* name;
  const char* input;  // "script" (an .avs reading the tone) or "wave" (the tone itself)
  int toneChannels, toneRate;
  // The profile: the 2-channel template with these replacements (from, to).
  std::vector<std::pair<std::string, std::string>> edits;
  int channels, rate;
  long bitRate;  // expected within a fifth (0: not checked)
};

const WmaCase wmaCases[] = {
    {"ScriptQuality75", "script", 6, 48000, {{"vbrquality=\"00\"", "vbrquality=\"75\""}}, 2, 44100, 0},
    {"WaveQuality50", "wave", 2, 48000, {{"vbrquality=\"00\"", "vbrquality=\"50\""}}, 2, 44100, 0},
    {"ScriptMono22050",
     "script",
     2,
     44100,
     {{"vbrquality=\"00\"", "vbrquality=\"90\""},
      {"nChannels=\"2\"", "nChannels=\"1\""},
      {"nSamplesPerSec=\"44100\"", "nSamplesPerSec=\"22050\""}},
     1,
     22050,
     0},
    {"WaveFixedBitRate",
     "wave",
     2,
     44100,
     {{"vbrenabled=\"1\"", "vbrenabled=\"0\""}, {"bitrate=\"0\"", "bitrate=\"128000\""}},
     2,
     44100,
     128000},
};

class UncompAviToWmvTest : public ::testing::TestWithParam<WmaCase> {
 protected:
  TempFolder dir;
  std::string Program() const { return DistPath("exe/encoder/UncompAVIToWMV.exe"); }
};

TEST_P(UncompAviToWmvTest, WritesWmaInAsfAsTheProfileSays) {
  const WmaCase& c = GetParam();
  const std::string tone = dir / "tone.wav";
  MakeTone(tone, c.toneChannels, c.toneRate, 3.0);
  std::string input = tone;
  if (std::string(c.input) == "script") {
    input = dir / "mkvmaudio.avs";
    WriteScript(input, {"WavSource(\"" + tone + "\")"});
  }
  std::string profile = TemplateText("Audio_Q_2ch.xml");
  for (const auto& [from, to] : c.edits) Replace(profile, from, to);
  WriteUtf16(dir / "audio.prx", profile);
  const FolderRun run =
      RunInFolder({Program(), "-i", input, "-o", dir / "audio.wma", "-pf", dir / "audio.prx"}, dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_TRUE(std::filesystem::exists(dir / "audio.wma"));
  const AudioFacts f = ProbeAudio(dir / "audio.wma");
  EXPECT_EQ(f.codec, "wmav2");
  EXPECT_EQ(f.format, "asf");
  EXPECT_EQ(f.channels, c.channels);
  EXPECT_EQ(f.rate, c.rate);
  EXPECT_NEAR(f.seconds, 3.0, 0.2) << "decoded to the end";
  if (c.bitRate) EXPECT_NEAR(double(f.bitRate), double(c.bitRate), c.bitRate / 5.0);
}

INSTANTIATE_TEST_SUITE_P(Profiles, UncompAviToWmvTest, ::testing::ValuesIn(wmaCases),
                         [](const ::testing::TestParamInfo<WmaCase>& info) { return std::string(info.param.name); });

struct RefusalCase {
  const char* name;
  // What is wrong: the arguments ({in}, {out}, {prx} stand for the usual
  // files) and the profile written ("2ch", "6ch", "video", "empty", "none").
  std::vector<std::string> args;
  const char* profile;
  const char* input;  // "script", "broken script", "text", "none"
  const char* message;
};

const std::vector<std::string> usual = {"-i", "{in}", "-o", "{out}", "-pf", "{prx}"};

const RefusalCase refusalCases[] = {
    {"SixChannelProfile", usual, "6ch", "script", "the wmav2 encoder codes at most 2"},
    {"EmptyProfile", usual, "empty", "script", "holds no audio stream"},
    {"VideoStreamWithoutBitRate", usual, "video", "script", "the video stream of the profile: no bit rate"},
    {"MissingProfile", usual, "none", "script", "cannot read the profile"},
    {"MissingInput", usual, "2ch", "none", "cannot read the input"},
    {"InputNeitherScriptNorWave", usual, "2ch", "text", "neither an AviSynth script nor a wave file"},
    {"ScriptThatFails", usual, "2ch", "broken script", "the renderer failed"},
    {"PeakSwitchOfTheVideoPath",
     {"-i", "{in}", "-o", "{out}", "-pf", "{prx}", "-m"},
     "2ch",
     "script",
     "-m, the peak of a video stream, needs a WMV profile"},
    {"NoProfileSwitch", {"-i", "{in}", "-o", "{out}"}, "2ch", "script", "-i, -o and -pf are all needed"},
    {"OutputTwice", {"-i", "{in}", "-o", "{out}", "-o", "{out}", "-pf", "{prx}"}, "2ch", "script", "-o is given twice"},
};

class UncompAviToWmvRefusalTest : public ::testing::TestWithParam<RefusalCase> {
 protected:
  TempFolder dir;
};

TEST_P(UncompAviToWmvRefusalTest, FailsWithAMessageAndLeavesNoOutput) {
  const RefusalCase& c = GetParam();
  const std::string tone = dir / "tone.wav";
  MakeTone(tone, 2, 48000, 1.0);
  const std::string kind = c.input;
  std::string input = dir / "mkvmaudio.avs";
  if (kind == "script") WriteScript(input, {"WavSource(\"" + tone + "\")"});
  if (kind == "broken script") WriteScript(input, {"WavSource(\"" + dir / "gone.wav" + "\")"});
  if (kind == "text") {
    input = dir / "notes.txt";
    WriteScript(input, {"no sound here"});
  }
  const std::string profileKind = c.profile;
  if (profileKind == "2ch") {
    std::string text = TemplateText("Audio_Q_2ch.xml");
    Replace(text, "vbrquality=\"00\"", "vbrquality=\"75\"");
    WriteUtf16(dir / "audio.prx", text);
  } else if (profileKind == "6ch") {
    std::string text = TemplateText("Audio_Q_6ch.xml");
    Replace(text, "vbrquality=\"00\"", "vbrquality=\"75\"");
    Replace(text, "nChannels=\"2\"", "nChannels=\"6\"");
    WriteUtf16(dir / "audio.prx", text);
  } else if (profileKind == "video") {
    std::string text = TemplateText("Audio_Q_2ch.xml");
    Replace(text, "</profile>",
            "  <streamconfig majortype=\"{73646976-0000-0010-8000-00AA00389B71}\" streamnumber=\"2\"/>\r\n</profile>");
    WriteUtf16(dir / "audio.prx", text);
  } else if (profileKind == "empty") {
    std::ofstream(dir / "audio.prx", std::ios::binary);
  }
  std::vector<std::string> argv = {DistPath("exe/encoder/UncompAVIToWMV.exe")};
  for (const std::string& a : c.args)
    argv.push_back(a == "{in}" ? input : a == "{out}" ? dir / "audio.wma" : a == "{prx}" ? dir / "audio.prx" : a);
  const FolderRun run = RunInFolder(argv, dir.path());
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.err.find("UncompAVIToWMV: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "audio.wma"));
}

INSTANTIATE_TEST_SUITE_P(Refusals, UncompAviToWmvRefusalTest, ::testing::ValuesIn(refusalCases),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tolvana::testing

namespace tolvana::testing {
namespace {

// A WMV profile of the program folder with the placeholders filled as the
// profile writer fills them: 400 kbit/s, 320 x 240, 25 fps, quality 50.
std::string FilledWmvProfile(const std::string& name) {
  std::string text = ReadFile(DistPath("profiles/WMV-profiles/" + name));
  const std::pair<const char*, const char*> fills[] = {
      {"vbrquality=\"00\"", "vbrquality=\"50\""},       {"nBlockAlign=\"000000\"", "nBlockAlign=\"5462\""},
      {"lsamplesize=\"000000\"", "lsamplesize=\"5462\""}, {"nAvgBytesPerSec=\"000000\"", "nAvgBytesPerSec=\"2147483442\""},
      {"bitrate=\"000000\"", "bitrate=\"400000\""},     {"bitrate=\"000000\"", "bitrate=\"400000\""},
      {"right=\"000\"", "right=\"320\""},               {"bottom=\"000\"", "bottom=\"240\""},
      {"right=\"001\"", "right=\"320\""},               {"bottom=\"001\"", "bottom=\"240\""},
      {"biwidth=\"000\"", "biwidth=\"320\""},           {"biheight=\"000\"", "biheight=\"240\""}};
  for (const auto& [from, to] : fills) Replace(text, from, to);
  return text;
}

TEST(UncompAviToWmvVideoTest, WmvOfAScriptWithItsSound) {
  TempFolder dir;
  MakeVideo(dir / "source.avi", "320x240", 100, "25", true, {"-c:v", "mpeg4", "-q:v", "3"});
  WriteScript(dir / "movie.avs", {"AviSource(\"" + dir / "source.avi" + "\")"});
  for (const char* profile : {"1_Pass_WMV9.xml", "2_Pass_WMV9.xml"}) {
    SCOPED_TRACE(profile);
    WriteUtf16(dir / "wmvprofile.prx", FilledWmvProfile(profile));
    const FolderRun run = RunInFolder({DistPath("exe/encoder/UncompAVIToWMV.exe"), "-i", dir / "movie.avs", "-o",
                                       dir / "movie.wmv", "-pf", dir / "wmvprofile.prx"},
                                      dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string wmv = dir / "movie.wmv";
    EXPECT_EQ(Probe(wmv, "codec_name"), "wmv2");
    EXPECT_EQ(Probe(wmv, "width"), "320");
    EXPECT_EQ(Probe(wmv, "codec_name", "a:0"), "wmav2");
    EXPECT_EQ(Probe(wmv, "nb_read_frames"), "100");
    const RunOutput format = RunProgram({"/usr/bin/ffprobe", "-v", "error", "-show_entries", "format=format_name",
                                         "-of", "default=nw=1:nk=1", wmv});
    EXPECT_EQ(format.out.substr(0, 3), "asf");
    // The video at about its bit rate, the sound at quality 50's.
    const double kbps = static_cast<double>(std::filesystem::file_size(wmv)) * 8 / 1000 / 4.0;
    EXPECT_GT(kbps, 400 * 0.8);
    EXPECT_LT(kbps, (400 + 96) * 1.25);
  }
  // The peak switch holds the video to the profile's maximum.
  std::string peak = FilledWmvProfile("1_Pass_WMV9.xml");
  Replace(peak, "passes=\"1\"", "bitratemax=\"500000\" passes=\"1\"");
  WriteUtf16(dir / "wmvprofile.prx", peak);
  const FolderRun run = RunInFolder({DistPath("exe/encoder/UncompAVIToWMV.exe"), "-i", dir / "movie.avs", "-o",
                                     dir / "peak.wmv", "-pf", dir / "wmvprofile.prx", "-m"},
                                    dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Probe(dir / "peak.wmv", "codec_name"), "wmv2");
}

}  // namespace
}  // namespace tolvana::testing
