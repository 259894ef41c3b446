// The VirtualDubMod stand-in plays audio scripts as the audio stage writes
// them: each Soundout output line leaves its file in the folder the player
// runs in, made from the script's sound.
#include <gtest/gtest.h>

#include <filesystem>

#include "tools/encoders/encoder_test_support.h"

namespace tolvana::testing {
namespace {

// These tests play generated audio scripts in a temporary folder and judge the player by its exit
// code, its standard error and the files it leaves. Play writes a six-channel tone and a script
// around the output lines it is given, then runs the player inside that folder. The table of good
// output lines goes through one parameterized test, which probes the written file for codec,
// container, channels, rate and length. The failure tests reuse the same fixture with lines that
// must not succeed, or with none. The last two tests skip the fixture and start the player
// directly.
std::string Cmd(int type, int format, const std::string& program, const std::string& prefilename) {
  return "Soundout(output=\"cmd\",type=" + std::to_string(type) + ",format=" + std::to_string(format) +
         ",autoclose=true,executable=\"" + DistPath("exe/") + "besweet/" + program + "\",prefilename=\"" + prefilename +
         "\",postfilename=\"\",nofilename=true,showoutput=false)";
}

struct OutputCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  std::string line;
  // Relative to the folder the player runs in, and the same file name that the output line itself
  // mentions.
  const char* output;
  const char* codec;
  // Compared whole with ffprobe's format_name, which for an MP4 file is the full list of names its
  // reader goes by.
  const char* format;
  int channels;  // of the played sound: the tone's unless the script changes it
};

// Codec and container follow from the arguments: the wav output gives 24-bit samples at format=1
// in WavExtFile, and 32-bit float in a Wave64 file at type=5, format=3. ffprobe reads an MP2 file
// with its mp3 reader, hence codec mp2 beside format mp3. AftenCmd is written out rather than
// built by Cmd because its line has no postfilename argument.
const OutputCase outputCases[] = {
    {"LameCmd", Cmd(0, 0, "lame.exe", " --abr 128 - audio.mp3"), "audio.mp3", "mp3", "mp3", 2},
    {"OggEncCmd", Cmd(1, 3, "oggenc2.exe", " -q 0.35 - -o audio.ogg"), "audio.ogg", "vorbis", "ogg", 6},
    {"NeroCmd", Cmd(1, 3, "neroaacenc.exe", " -ignorelength -q 0.35 -if - -of audio.mp4"), "audio.mp4", "aac",
     "mov,mp4,m4a,3gp,3g2,mj2", 6},
    {"NeroCbrCmd", Cmd(1, 3, "neroaacenc.exe", " -ignorelength -he -cbr 98304 -if - -of audio.mp4"), "audio.mp4", "aac",
     "mov,mp4,m4a,3gp,3g2,mj2", 2},
    {"AftenCmd",
     "Soundout(output=\"cmd\",type=1,format=3,autoclose=true,executable=\"" + DistPath("exe/") +
         "besweet/aften.exe\",prefilename=\" -b 448 - audio.ac3\",nofilename=true,showoutput=false)",
     "audio.ac3", "ac3", "ac3", 6},
    {"TwoPassWave", "Soundout(output=\"wav\",type=1,autoclose=true,filename=\"audio.wav\",showoutput=false)",
     "audio.wav", "pcm_s16le", "wav", 6},
    {"OggFile",
     "Soundout(output=\"ogg\",type=1,format=1,autoclose=true,vbrbitrate=128,showoutput=false,filename=\"audio.ogg\")",
     "audio.ogg", "vorbis", "ogg", 2},
    {"FlacFile",
     "Soundout(output=\"flac\",type=1,format=1,autoclose=true,compressionlevel=5,showoutput=false,filename=\"audio."
     "flac\")",
     "audio.flac", "flac", "flac", 6},
    {"WavExtFile", "Soundout(output=\"wav\",type=1,format=1,autoclose=true,showoutput=false,filename=\"audio.wav\")",
     "audio.wav", "pcm_s24le", "wav", 6},
    {"Wave64File", "Soundout(output=\"wav\",type=5,format=3,autoclose=true,showoutput=false,filename=\"audio.wav64\")",
     "audio.wav64", "pcm_f32le", "w64", 6},
    {"Mp2File",
     "Soundout(output=\"mp2\",type=1,format=0,autoclose=true,vbr=false,bitrate=224,showoutput=false,filename=\"audio."
     "mp2\")",
     "audio.mp2", "mp2", "mp3", 2},
};

class SoundoutPlayerTest : public ::testing::TestWithParam<OutputCase> {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so nothing is written relative to
    // an empty path.
    ASSERT_FALSE(dir.path().empty());
    // The player inherits this because RunInFolder hands the process environment on. It is set for
    // the whole test process and not restored; the next SetUp overwrites it.
    setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
  }
  // Plays a script of the tone (six channels, 44.1 kHz, 3 s) and `lines`.
  FolderRun Play(const std::vector<std::string>& lines) {
    MakeTone(dir / "tone.wav", 6, 44100, 3.0);
    // Statements without a named clip work on the last result, so the source comes first and the
    // caller's lines receive the normalized tone.
    std::vector<std::string> script = {"WavSource(\"" + (dir / "tone.wav") + "\")", "Normalize()"};
    script.insert(script.end(), lines.begin(), lines.end());
    WriteScript(dir / "mkvmaudio.avs", script);
    return RunInFolder({DistPath("exe/matroska/VirtualDubMod/VirtualDubMod.exe"), dir / "mkvmaudio.avs", "/x"},
                       dir.path());
  }
  TempFolder dir;
};

TEST_P(SoundoutPlayerTest, TheOutputLineLeavesItsFile) {
  const OutputCase& c = GetParam();
  // Stereo outputs (lame, mp2) get the tone folded down, as the downmix does.
  std::vector<std::string> lines;
  // GetChannel(1, 2) keeps the first two of the six channels and has to stand before the output
  // line to affect it. Mp2File, with channels 2, gets this extra line; FlacFile, with 6, is played
  // as it is.
  if (c.channels == 2) lines.push_back("GetChannel(1, 2)");
  lines.push_back(c.line);
  const FolderRun run = Play(lines);
  // Fatal, because without a finished play there may be no file to probe.
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const AudioFacts f = ProbeAudio(dir / c.output);
  EXPECT_EQ(f.codec, c.codec);
  EXPECT_EQ(f.format, c.format);
  EXPECT_EQ(f.channels, c.channels);
  EXPECT_EQ(f.rate, 44100);
  // The tolerance leaves room for encoder padding: one MP3 frame of 1152 samples at 44.1 kHz lasts
  // about 26 ms.
  EXPECT_NEAR(f.seconds, 3.0, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Outputs, SoundoutPlayerTest, ::testing::ValuesIn(outputCases),
                         [](const ::testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

// Borrows the folder and Play from the parameterized fixture, but its tests are plain TEST_F.
// GetParam has no value there, so SetUp and Play must not call it.
class SoundoutPlayerFailureTest : public SoundoutPlayerTest {};

TEST_F(SoundoutPlayerFailureTest, AMissingEncoderFailsThePlay) {
  const FolderRun run =
      Play({"Soundout(output=\"cmd\",type=1,format=3,autoclose=true,executable=\"" + (dir / "none.exe") +
            "\",prefilename=\" -q 1\",postfilename=\"\",nofilename=true,showoutput=false)"});
  // The path points into the test's own folder, where no such program was put, and the message has
  // to name it.
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.err.find("none.exe"), std::string::npos) << run.err;
}

TEST_F(SoundoutPlayerFailureTest, AnEncoderThatFailsFailsThePlay) {
  // Differs from the NeroCmd row in its quality, 5 instead of 0.35. The encoder's complaint about
  // -q has to come through on the player's standard error.
  const FolderRun run = Play({Cmd(1, 3, "neroaacenc.exe", " -ignorelength -q 5 -if - -of audio.mp4")});
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.err.find("-q"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "audio.mp4"));
}

TEST_F(SoundoutPlayerFailureTest, AnUnknownOutputOrHeaderTypeFails) {
  EXPECT_NE(Play({"Soundout(output=\"ape\",filename=\"audio.ape\")"}).exitCode, 0);
  // The output kind is a known one here; only the header type 9 is at fault.
  EXPECT_NE(Play({"Soundout(output=\"wav\",type=9,filename=\"audio.wav\")"}).exitCode, 0);
}

TEST_F(SoundoutPlayerFailureTest, AScriptWithoutSoundoutOnlyOpens) {
  // The script holds just the source and Normalize, so opening it must succeed without any output
  // line.
  const FolderRun run = Play({});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "audio.wav"));
}

TEST_F(SoundoutPlayerFailureTest, AScriptThatFailsToOpenFails) {
  const FolderRun run = Play({"NoSuchFunction()"});
  EXPECT_NE(run.exitCode, 0);
  EXPECT_FALSE(run.err.empty());
}

TEST(VirtualDubModFirstStart, RecordsThatItsFirstStartIsOver) {
  TempFolder dir;
  const std::string store = dir / "config/tolvana/registry.ini";
  // Started without a script, with the configuration folder moved into the test's folder so that
  // the store is found at the path above.
  const RunOutput r = RunProgram({DistPath("exe/matroska/VirtualDubMod/VirtualDubMod.exe")}, 60,
                                 {"XDG_CONFIG_HOME=" + (dir / "config")});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string text = ReadFile(store);
  // The section and the value are looked for separately, so their order in the store is not
  // checked.
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Freeware\\VirtualDubMod]"), std::string::npos) << text;
  EXPECT_NE(text.find("\"SeenWelcome\"=dword:00000001"), std::string::npos) << text;
}

// Job scripts (/s) are the AVI mux's; one that is missing fails and says so.
TEST(VirtualDubModFirstStart, AMissingJobScriptFails) {
  TempFolder dir;
  // The path follows /s without a blank, and x.vcf is never created.
  const RunOutput r =
      RunProgram({DistPath("exe/matroska/VirtualDubMod/VirtualDubMod.exe"), "/s" + (dir / "x.vcf"), "/x"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("no job script " + (dir / "x.vcf")), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tolvana::testing
