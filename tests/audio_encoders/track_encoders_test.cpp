// Tracks converted end to end: a generated six-channel AC-3 input in the work
// folder, the audio script written and played by the program folder's
// VirtualDubMod, the encoders of its BeSweet folder, and the result left in
// the work folder under the name the muxer reads.
#include "audio/track_encoders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/profile_editor.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "audio/audio_test_window.h"
#include "audio/audio_track_pipeline.h"
#include "audio_encoders/program_folder_tools.h"
#include "avisynth/avisynth_globals.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "platform/gui/gui.h"
#include "tools/encoders/encoder_test_support.h"
#include "video/pending_video_runners.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"

namespace tolvana::testing {
namespace {

class EncodedTrackTest : public AudioTrackTest {
 protected:
  void SetUp() override {
    AudioTrackTest::SetUp();
    UseProgramFolderTools();
    for (std::string* s :
         {&neroProfile1, &neroProfile2, &cctProfile1, &cctProfile2, &cctChannelOption1, &cctChannelOption2})
      *s = "AUTO";
    neroMode1 = neroMode2 = "Quality";
    mp3Mode1 = mp3Mode2 = "ABR";
    Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=3", "-ac", "6", "-c:a", "ac3", "-b:a",
            "384k", ThisJob().workDir + "movie delay -80ms.ac3"});
  }

  void Choose(const std::string& codec, const std::string& value) {
    gui::SetText(GadgetAudioCodec1, codec);
    gui::SetText(GadgetAudioBitrateValue1, value);
  }
};

struct TrackCase {
  const char* name;
  std::string codec, value, neroProfile, neroMode, twoPass, mp3Mode, cctProfile;
  std::string result, codecName, format;
};

const TrackCase trackCases[] = {
    {"NeroAutoQuality", "Nero AAC", "0.35", "AUTO", "Quality", "", "", "AUTO", "movie delay -80ms.mp4", "aac",
     "mov,mp4,m4a,3gp,3g2,mj2"},
    {"NeroHeCbr", "Nero AAC", "96", "HE", "-CBR", "", "", "AUTO", "movie delay -80ms.mp4", "aac",
     "mov,mp4,m4a,3gp,3g2,mj2"},
    {"NeroTwoPass", "Nero AAC", "128", "AUTO", "-BR", "s", "", "AUTO", "movie delay -80ms.mp4", "aac",
     "mov,mp4,m4a,3gp,3g2,mj2"},
    {"LameCbr", "Lame", "128", "", "", "", "CBR", "AUTO", "movie delay -80ms.mp3", "mp3", "mp3"},
    {"OggVorbis", "Ogg Vorbis", "0.35", "", "", "", "", "AUTO", "movie delay -80ms.ogg", "vorbis", "ogg"},
    {"Ac3", "AC3", "192", "", "", "", "", "AUTO", "movie delay -80ms_.ac3", "ac3", "ac3"},
    {"CodingTechAac", "Coding Tech. AAC", "128", "", "", "", "", "AUTO", "movie delay -80ms.mp4", "aac",
     "mov,mp4,m4a,3gp,3g2,mj2"},
};

class EncodedTrackCaseTest : public EncodedTrackTest, public ::testing::WithParamInterface<TrackCase> {};

TEST_P(EncodedTrackCaseTest, LeavesTheResultInTheWorkFolder) {
  const TrackCase& c = GetParam();
  Choose(c.codec, c.value);
  neroProfile1 = c.neroProfile.empty() ? "AUTO" : c.neroProfile;
  if (!c.neroMode.empty()) neroMode1 = c.neroMode;
  neroTwoPass1 = c.twoPass;
  if (!c.mp3Mode.empty()) mp3Mode1 = c.mp3Mode;
  ConvertAudioTrack(1);
  EXPECT_EQ(ThisJob().audioOutput1, c.result);
  const AudioFacts f = ProbeAudio(ThisJob().workDir + c.result);
  EXPECT_EQ(f.codec, c.codecName);
  EXPECT_EQ(f.format, c.format);
  EXPECT_EQ(f.channels, 2) << "the stereo downmix";
  // The input lasts 3 s; DelayAudio(-0.08) takes 80 ms from its start.
  EXPECT_NEAR(f.seconds, 2.92, 0.12);
  const std::int64_t size = std::filesystem::file_size(ThisJob().workDir + c.result);
  EXPECT_GT(size, 10000);
  EXPECT_NE(LogText().find("Encoded 1' Audio Track:  " + c.result + " " + std::to_string(size) + " bytes"),
            std::string::npos)
      << LogText();
  // A result above 10000 bytes lets the input go; the encoders' own outputs are renamed away.
  EXPECT_FALSE(WorkFileExists("movie delay -80ms.ac3") && c.result != "movie delay -80ms_.ac3");
  for (const char* fixed : {"audio.mp4", "audio.mp3", "audio.ogg", "audio.ac3", "audio.wav", "movie delay -80ms.aac"})
    EXPECT_FALSE(WorkFileExists(fixed)) << fixed;
}

INSTANTIATE_TEST_SUITE_P(Codecs, EncodedTrackCaseTest, ::testing::ValuesIn(trackCases),
                         [](const ::testing::TestParamInfo<TrackCase>& info) { return std::string(info.param.name); });

TEST_F(EncodedTrackTest, NeroTwoPassRunsFromTheWaveAndLogsItsCommand) {
  Choose("Nero AAC", "128");
  neroMode1 = "-BR";
  neroTwoPass1 = "s";
  ConvertAudioTrack(1);
  EXPECT_NE(
      LogText().find("2 Pass encoding Audio 1 track: " + beSweetDir +
                     "neroaacenc.exe -br 128000 -ignorelength -2pass -if audio.wav -of \"movie delay -80ms.mp4\""),
      std::string::npos)
      << LogText();
  EXPECT_EQ(ThisJob().audioBitrateValue, "128000");
  EXPECT_EQ(ScriptLines().back(),
            "Soundout(output=\"wav\",type=1,autoclose=true,filename=\"audio.wav\",showoutput=false)");
  EXPECT_FALSE(WorkFileExists("audio.wav"));
  EXPECT_NEAR(double(ProbeAudio(ThisJob().workDir + ThisJob().audioOutput1).bitRate), 128000.0, 25600.0);
}

TEST_F(EncodedTrackTest, TwoPassLeftOnFromNeroDoesNotTouchAnotherCodec) {
  Choose("Lame", "128");
  neroTwoPass1 = "s";
  ConvertAudioTrack(1);
  EXPECT_EQ(ThisJob().audioOutput1, "movie delay -80ms.mp3");
  EXPECT_EQ(ProbeAudio(ThisJob().workDir + ThisJob().audioOutput1).codec, "mp3");
  EXPECT_EQ(LogText().find("2 Pass encoding"), std::string::npos);
}

TEST_F(EncodedTrackTest, CodingTechAacWritesItsBatchAndWrapper) {
  Choose("Coding Tech. AAC", "127");
  ConvertAudioTrack(1);
  const std::string batch = WorkFile("mkvmaudio_aac1.bat");
  EXPECT_NE(batch.find("\"" + beSweetDir + "enc_aacPlus.exe\" - \"movie delay -80ms.aac\" --cbr 130048\r\n"),
            std::string::npos)
      << batch;
  EXPECT_NE(batch.find("MP4Box.exe\" -new \"movie delay -80ms.mp4\" -add \"movie delay -80ms.aac\"\r\n"),
            std::string::npos);
  EXPECT_TRUE(WorkFileExists("mkvmaudio_aac1.vbs"));
  EXPECT_EQ(gui::GetText(StatusBarMain), "Muxing CCT AAC First Audio into MP4");
}

TEST_F(EncodedTrackTest, SecondTrackEncodesUnderItsOwnScript) {
  gui::SetText(GadgetAudioTrack2, "2 ac3");
  ThisJob().audioInput2 = "second.ac3";
  std::filesystem::copy_file(ThisJob().workDir + "movie delay -80ms.ac3", ThisJob().workDir + "second.ac3");
  gui::SetText(GadgetAudioCodec2, "Ogg Vorbis");
  gui::SetText(GadgetAudioBitrateValue2, "0.5");
  ConvertAudioTrack(2);
  EXPECT_EQ(ThisJob().audioOutput2, "second.ogg");
  EXPECT_EQ(ProbeAudio(ThisJob().workDir + "second.ogg").codec, "vorbis");
  EXPECT_EQ(ThisJob().audioOutputType2, "ogg");
  EXPECT_TRUE(WorkFileExists("mkvmaudio2.avs"));
  EXPECT_NE(LogText().find("Encoded 2' Audio Track:  second.ogg "), std::string::npos);
}

TEST_F(EncodedTrackTest, CopyOriginalRenamesTheInput) {
  Choose("Copy Original", "1");
  ConvertAudioTrack(1);
  EXPECT_EQ(ThisJob().audioOutput1, "movie delay -80ms_.ac3");
  EXPECT_EQ(ThisJob().renamedAudioFile, "movie delay -80ms_.ac3");
  EXPECT_EQ(ThisJob().audioOutputType1, "mp3");
  EXPECT_FALSE(WorkFileExists("movie delay -80ms.ac3"));
  EXPECT_EQ(ProbeAudio(ThisJob().workDir + ThisJob().audioOutput1).channels, 6) << "the input itself";
  EXPECT_NE(LogText().find("Renamed file movie delay -80ms.ac3 to movie delay -80ms_.ac3"), std::string::npos);
}

// An audio-only source is read where the user keeps it: the work folder
// gets a copy under the result's name, and the source stays as it was.
TEST_F(EncodedTrackTest, CopyOriginalOfAnAudioOnlySourceCopiesIt) {
  const std::string folder = ThisJob().workDir + "sources/";
  std::filesystem::create_directory(folder);
  ThisJob().source.sourcePath = folder + "film delay -80ms.ac3";
  std::filesystem::rename(ThisJob().workDir + "movie delay -80ms.ac3", ThisJob().source.sourcePath);
  const std::uintmax_t bytes = std::filesystem::file_size(ThisJob().source.sourcePath);
  ThisJob().source.sourceType = 5;
  ThisJob().source.sourceExtension = "ac3";
  gui::SetText(GadgetAudioTrack1, "film delay -80ms.ac3");
  Choose("Copy Original", "1");
  ConvertAudioTrack(1);
  EXPECT_EQ(ThisJob().audioOutput1, "film delay -80ms_.ac3");
  ASSERT_TRUE(WorkFileExists("film delay -80ms_.ac3")) << LogText();
  EXPECT_EQ(std::filesystem::file_size(ThisJob().workDir + ThisJob().audioOutput1), bytes);
  EXPECT_EQ(ProbeAudio(ThisJob().workDir + ThisJob().audioOutput1).channels, 6) << "the source itself";
  EXPECT_EQ(std::filesystem::file_size(ThisJob().source.sourcePath), bytes) << "the source stays";
}

TEST_F(EncodedTrackTest, SoundOutFileOutputBypassesTheEncoder) {
  soundOutWave64 = "s";
  soundOutMp2 = "s";
  ConvertAudioTrack(1);
  EXPECT_EQ(ThisJob().audioOutput1, "audio.wav64") << "WAVE64 comes before MP2";
  const AudioFacts f = ProbeAudio(ThisJob().workDir + "audio.wav64");
  EXPECT_EQ(f.format, "w64");
  EXPECT_EQ(f.codec, "pcm_f32le");
  EXPECT_FALSE(WorkFileExists("audio.mp2"));
  EXPECT_TRUE(WorkFileExists("movie delay -80ms.ac3")) << "no clean-up after a SoundOut file output";
}

TEST_F(EncodedTrackTest, CustomBatchRunsInItsFolderAndTheLastFileFoundWins) {
  beSweetDir = root + "besweet/";
  std::filesystem::create_directories(beSweetDir);
  WriteScript(beSweetDir + "custom.bat",
              {"@echo off", "\"/usr/bin/touch\" \"" + ThisJob().workDir + "audio.mp3\"",
               "\"/usr/bin/touch\" \"" + ThisJob().workDir + "audio.ac3\"", "\"/usr/bin/touch\" \"ran here\""});
  Choose("Custom BAT", "1");
  ThisJob().audioOutput1 = "before";
  ConvertAudioTrack(1);
  EXPECT_EQ(ThisJob().audioOutput1, "audio.ac3");
  EXPECT_TRUE(std::filesystem::exists(beSweetDir + "ran here"));
}

TEST_F(EncodedTrackTest, CustomBatchWithoutAFileKeepsTheEarlierResult) {
  beSweetDir = root + "besweet/";
  std::filesystem::create_directories(beSweetDir);
  WriteScript(beSweetDir + "custom.bat", {"@echo off"});
  Choose("Custom BAT", "1");
  ThisJob().audioOutput1 = "before";
  ConvertAudioTrack(1);
  EXPECT_EQ(ThisJob().audioOutput1, "before");
}

TEST_F(EncodedTrackTest, CustomBatchOfTrack2OnlyLooksForItsFiles) {
  beSweetDir = root + "besweet/";
  std::filesystem::create_directories(beSweetDir);
  WriteScript(beSweetDir + "custom.bat", {"\"/usr/bin/touch\" \"ran here\""});
  gui::SetText(GadgetAudioTrack2, "2 ac3");
  ThisJob().audioInput2 = "movie delay -80ms.ac3";
  gui::SetText(GadgetAudioCodec2, "Custom BAT");
  for (const char* name : {"audio2.ac3", "audio2.wma", "audio2.mp3", "audio.mp4"}) MakeWorkFile(name, 20);
  ConvertAudioTrack(2);
  EXPECT_EQ(ThisJob().audioOutput2, "audio2.ac3") << "the last of mp4, ogg, mp3, wma, ac3";
  EXPECT_FALSE(std::filesystem::exists(beSweetDir + "ran here"));
}

TEST_F(EncodedTrackTest, WmaOfAnAudioOnlySourceIsEncodedFromTheScript) {
  // An audio-only source is read where it lies.
  std::filesystem::create_directories(sourceDir);
  ThisJob().source.sourcePath = sourceDir + "song.wav";
  ThisJob().source.sourceExtension = "wav";
  Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=3", "-ac", "6",
          ThisJob().source.sourcePath});
  ThisJob().source.sourceType = 5;
  gui::SetText(GadgetChannelMode1, "Stereo");
  Choose("WMV", "75");
  ConvertAudioTrack(1);
  ASSERT_EQ(ThisJob().audioOutput1, "audio.wma");
  const AudioFacts f = ProbeAudio(ThisJob().workDir + "audio.wma");
  EXPECT_EQ(f.codec, "wmav2");
  EXPECT_EQ(f.format, "asf");
  EXPECT_EQ(f.channels, 2);
  EXPECT_EQ(f.rate, 44100) << "the template's rate";
  EXPECT_NEAR(f.seconds, 2.92, 0.15);
  const std::int64_t size = std::filesystem::file_size(ThisJob().workDir + "audio.wma");
  EXPECT_NE(LogText().find("Encoded 1' Audio Track:  audio.wma " + std::to_string(size) + " bytes"), std::string::npos)
      << LogText();
}

TEST_F(EncodedTrackTest, WmaOfAnAudioOnlySourceWritesItsRecordAndProfile) {
  struct Case {
    const char* channelMode;
    const char* channels;
    const char* codecData;
  };
  for (const Case& c : {Case{"Stereo", "nChannels=\"2\"", "codecdata=\"1800030000000000000000000000E0000000\"/>"},
                        Case{"Original", "nChannels=\"6\"", "codecdata=\"10003F0000000000000000000000E0000000\"/>"}}) {
    ThisJob().source.sourceType = 5;
    gui::SetText(GadgetChannelMode1, c.channelMode);
    Choose("WMV", "75");
    ConvertAudioTrack(1);
    EXPECT_EQ(ThisJob().audioOutput1, "audio.wma");
    EXPECT_EQ(WorkFile("sound_wma.bat"), "\"" + toolsDir + "encoder/UncompAVIToWMV.exe\" -i \"" + ThisJob().workDir +
                                             "mkvmaudio.avs\" -o \"" + ThisJob().workDir + "audio.wma\" -pf \"" +
                                             ThisJob().workDir + "audio.prx\"\r\n");
    const std::string prx = WorkFile("audio.prx");
    std::u16string text;
    for (std::size_t i = 0; i + 1 < prx.size(); i += 2)
      text.push_back(char16_t(std::uint8_t(prx[i]) | std::uint8_t(prx[i + 1]) << 8));
    std::string narrow(text.begin(), text.end());
    EXPECT_NE(narrow.find("vbrquality=\"75\""), std::string::npos) << c.channelMode;
    EXPECT_NE(narrow.find(c.channels), std::string::npos) << c.channelMode;
    EXPECT_NE(narrow.find(c.codecData), std::string::npos) << c.channelMode;
    EXPECT_NE(narrow.find("</profile>\r\n"), std::string::npos) << "lines end with CR LF";
    MakeWorkFile("movie delay -80ms.ac3", 0);
    Ffmpeg({"-f", "lavfi", "-i", "sine=duration=1", "-ac", "6", "-c:a", "ac3",
            ThisJob().workDir + "movie delay -80ms.ac3"});
  }
}

}  // namespace
}  // namespace tolvana::testing
