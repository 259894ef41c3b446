// The stages of a track's conversion around its script: when nothing is
// written, the plug-in lines, the reuse of track 1's files, the Nero
// fallback, the exits of the tool stages, the result line and the clean-up.
#include <gtest/gtest.h>

#include <filesystem>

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

Lines PluginLines(const Lines& script) {
  Lines plugins;
  for (const std::string& line : script)
    if (line.rfind("LoadPlugin(", 0) == 0) plugins.push_back(line);
  return plugins;
}

TEST_F(AudioTrackTest, Track1NoneWritesNothing) {
  gui::SetText(GadgetAudioTrack1, "NONE");
  ConvertFirstAudioTrack();
  EXPECT_FALSE(WorkFileExists("mkvmaudio.avs"));
  EXPECT_EQ(gui::GetText(StatusBarMain), "Wait for Audio Encoding...");
}

TEST_F(AudioTrackTest, ADirectFfmpegFormatWritesNoScript) {
  gui::SetText(GadgetFfmpegEncoding, "WebM");
  gui::SetText(GadgetAudioTrack2, "2 ac3");
  ConvertFirstAudioTrack();
  ConvertSecondAudioTrack();
  EXPECT_FALSE(WorkFileExists("mkvmaudio.avs"));
  EXPECT_FALSE(WorkFileExists("mkvmaudio2.avs"));
}

TEST_F(AudioTrackTest, FfmsIsLoadedOnlyByTrack1AndOnlyWhenPresent) {
  gui::SetText(GadgetAudioTrack2, "2 ac3");
  ThisJob().audioInput2 = "second.wav";
  ConvertAudioTrack(1);
  ConvertAudioTrack(2);
  EXPECT_EQ(PluginLines(ScriptLines()).size(), 4u);
  const Lines three = Expand(Lines{"LoadPlugin(\"{filter}NicAudio.dll\")", "LoadPlugin(\"{filter}SoundOut.dll\")",
                                   "LoadPlugin(\"{besweet}BassAudio.dll\")"});
  EXPECT_EQ(PluginLines(ScriptLines("mkvmaudio2.avs")), three);
  std::filesystem::remove(filterDir + "FFMS2.dll");
  ConvertAudioTrack(1);
  EXPECT_EQ(PluginLines(ScriptLines()), three);
}

TEST_F(AudioTrackTest, Track2ReusesTrack1sInput) {
  gui::SetText(GadgetAudioTrack2, gui::GetText(GadgetAudioTrack1));
  ThisJob().audioInput1 = "shared.ac3";
  ThisJob().audioInput2 = "other.ac3";
  ConvertAudioTrack(2);
  EXPECT_EQ(SourceSection("mkvmaudio2.avs"), Lines{Expand("NicAC3Source(\"{work}shared.ac3\")")});

  // After a "Copy Original" of track 1 the shared file has track 1's new name.
  gui::SetText(GadgetAudioCodec1, "Copy Original");
  ThisJob().audioOutput1 = "shared_.ac3";
  ConvertAudioTrack(2);
  EXPECT_EQ(SourceSection("mkvmaudio2.avs"), Lines{Expand("NicAC3Source(\"{work}shared_.ac3\")")});
}

TEST_F(AudioTrackTest, MissingNeroEncoderSwitchesToCodingTechAac) {
  std::filesystem::remove(beSweetDir + "neroAacEnc.exe");
  gui::SetState(GadgetAudioBitrateSlider1, 7);
  ThisJob().audioInput1 = "x.wav";
  ConvertAudioTrack(1);
  EXPECT_EQ(gui::GetText(GadgetAudioCodec1), "Coding Tech. AAC");
  EXPECT_EQ(gui::GetText(GadgetAudioBitrateValue1), "112");
  EXPECT_EQ(gui::GetState(GadgetAudioBitrateSlider1), 7);
}

// The containers whose tracks ffmpeg lists (a WMV's too) copy the chosen
// track out; an Ogg Media file is read whole by the script.
TEST_F(AudioTrackTest, CopyOriginalFromAContainerEndsAfterTheStreamCopy) {
  ThisJob().source.sourceType = 4;
  gui::SetText(GadgetAudioCodec1, "Copy Original");
  for (const char* extension : {"mkv", "mov", "wmv"}) {
    SCOPED_TRACE(extension);
    ThisJob().source.sourceExtension = extension;
    ConvertAudioTrack(1);
    EXPECT_EQ(ScriptLines().size(), 4u) << "only the plug-in lines";
    EXPECT_EQ(LogText().find("Encoded 1' Audio Track"), std::string::npos);
  }
  ThisJob().source.sourceExtension = "ogm";
  ConvertAudioTrack(1);
  EXPECT_GT(ScriptLines().size(), 4u) << "the source section follows the plug-in lines";
}

// An encode that leaves no result is a failure, logged as one.
TEST_F(AudioTrackTest, AMissingResultIsLoggedAsAFailure) {
  ThisJob().audioInput1 = "movie.wav";
  MakeWorkFile("movie.wav", 50000);
  ThisJob().audioOutput1 = "movie.mp4";
  ConvertAudioTrack(1);
  const std::string log = LogText();
  EXPECT_EQ(log.find("Encoded 1' Audio Track:"), std::string::npos) << "no size line of success: " << log;
  EXPECT_EQ(log.find("-1 bytes"), std::string::npos) << log;
  EXPECT_NE(log.find("Audio track 1 failed: its result " + ThisJob().workDir + "movie.mp4 is not in the work folder"),
            std::string::npos)
      << log;
  EXPECT_TRUE(WorkFileExists("movie.wav")) << "a failed encode keeps its input";
}

TEST_F(AudioTrackTest, AMissingTrackFileFailsTheTrack) {
  ThisJob().audioInput1 = "gone.ac3";
  ConvertAudioTrack(1);
  EXPECT_NE(LogText().find("Audio track 1 failed"), std::string::npos);
}

struct CleanUpCase {
  const char* name;
  std::size_t resultBytes;
  bool sameStream;
  bool inputKept;
};

const CleanUpCase cleanUpCases[] = {
    {"a result of 10000 bytes keeps the input", 10000, false, true},
    {"a result of 10001 bytes deletes it", 10001, false, false},
    {"both tracks on one stream keep it", 50000, true, true},
};

class CleanUpTest : public AudioTrackTest, public ::testing::WithParamInterface<CleanUpCase> {};

TEST_P(CleanUpTest, DeletesTheInputOnlyForARealResult) {
  const CleanUpCase& c = GetParam();
  if (c.sameStream) gui::SetText(GadgetAudioTrack2, gui::GetText(GadgetAudioTrack1));
  ThisJob().audioInput1 = "movie.wav";
  MakeWorkFile("movie.wav", 1000);
  MakeWorkFile("movie.wav.d2a", 10);
  MakeWorkFile("audio1.flac", 10);
  MakeWorkFile("movie.mp4", c.resultBytes);
  ThisJob().audioOutput1 = "movie.mp4";
  ConvertAudioTrack(1);
  EXPECT_EQ(WorkFileExists("movie.wav"), c.inputKept);
  EXPECT_FALSE(WorkFileExists("movie.wav.d2a"));
  EXPECT_FALSE(WorkFileExists("audio1.flac"));
  EXPECT_NE(LogText().find("Encoded 1' Audio Track:  movie.mp4 " + std::to_string(c.resultBytes) + " bytes"),
            std::string::npos);
  EXPECT_EQ(LogText().find("failed"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CleanUpTest, ::testing::ValuesIn(cleanUpCases),
                         [](const ::testing::TestParamInfo<CleanUpCase>& info) { return std::to_string(info.index); });

TEST_F(AudioTrackTest, SoundOutFileOutputEndsTheTrackWithoutCleanUp) {
  soundOutFlac = "s";
  ThisJob().audioInput1 = "movie.wav";
  MakeWorkFile("movie.wav", 50000);
  MakeWorkFile("audio1.flac", 10);
  MakeWorkFile("movie.wav.d2a", 10);
  ConvertAudioTrack(1);
  EXPECT_TRUE(WorkFileExists("movie.wav"));
  EXPECT_TRUE(WorkFileExists("audio1.flac"));
  EXPECT_TRUE(WorkFileExists("movie.wav.d2a"));
  EXPECT_EQ(LogText().find("Encoded 1' Audio Track"), std::string::npos);
}

TEST_F(AudioTrackTest, TrackNamesKeepTheirOwnFiles) {
  gui::SetText(GadgetAudioTrack2, "2 ac3");
  ThisJob().audioInput1 = "one.wav";
  ThisJob().audioInput2 = "two.wav";
  MakeWorkFile("audio2.flac", 10);
  MakeWorkFile("audio1.flac", 10);
  ConvertAudioTrack(2);
  EXPECT_FALSE(WorkFileExists("mkvmaudio.avs"));
  EXPECT_EQ(SourceSection("mkvmaudio2.avs"), Lines{Expand("WavSource(\"{work}two.wav\")")});
  EXPECT_FALSE(WorkFileExists("audio2.flac"));
  EXPECT_TRUE(WorkFileExists("audio1.flac"));
  // No encoder left a result here: the failure is track 2's own line.
  EXPECT_NE(LogText().find("Audio track 2 failed: "), std::string::npos) << LogText();
}

}  // namespace
}  // namespace tolvana::testing
