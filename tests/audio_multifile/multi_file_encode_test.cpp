// The multi-file audio stage end to end: generated AVI and MKV sources with
// one and two audio tracks copied out by the program folder's ffmpeg, loose
// files converted through VirtualDubMod and the encoders of its BeSweet
// folder, the numbered results left in the work folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/profile_editor.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "audio/audio_test_window.h"
#include "audio/multi_file_audio.h"
#include "avisynth/avisynth_globals.h"
#include "folder_tree.h"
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
#include "video/video_neighbours.h"

namespace tolvana::testing {
namespace {

using Texts = std::vector<std::string>;

// Three seconds of a tiny picture, 75 frames. The constant has to stand above the tables that use
// it, because objects at namespace scope are initialised in the order of their definition within a
// file.
const std::string kVideo = "testsrc=size=64x48:rate=25:duration=3";

// Builds ffmpeg's description of a generated tone: Tone(440, 2) gives
// "sine=frequency=440:sample_rate=48000:duration=2". Tracks of one source get different lengths,
// so the length of a result tells which track it came from.
std::string Tone(int frequency, int seconds) {
  return "sine=frequency=" + std::to_string(frequency) + ":sample_rate=48000:duration=" + std::to_string(seconds);
}

class MultiFileEncodeTest : public AudioTrackTest {
 protected:
  // The other folders are derived from appDir and toolsDir, so those two are set first. Each path
  // ends in a slash, since file names are appended without one.
  void SetUp() override {
    AudioTrackTest::SetUp();
    appDir = DistPath("");
    toolsDir = appDir + "exe/";
    filterDir = toolsDir + "filter/";
    beSweetDir = toolsDir + "BeSweet/";
    matroskaDir = toolsDir + "matroska/";
    // The final 1 makes setenv replace a value that is already in the environment. The variable
    // belongs to the whole process, so programs started from it inherit the value.
    setenv("TOLVANA_APPDIR", DistPath("").c_str(), 1);
    mp3Mode1 = "ABR";
    ThisJob().audio1SizeBytes = 0;
    // The gadget is made anew as a combo box, because Items needs one that holds a list and can
    // select an entry by its index.
    gui::FreeControl(GadgetAudioTrack1);
    gui::CreateCombo(GadgetAudioTrack1, WindowMain, 500, 0, 100, 20);
    gui::SetText(GadgetAudioTrack2, "NONE");
  }

  // The index counts from 0 and "NONE" is entry 0 in these lists, so 1 chooses the first track.
  // Entries are appended, so a second call would add to the list instead of replacing it.
  void Items(const Texts& items, int chosen) {
    for (const std::string& item : items) gui::AddItem(GadgetAudioTrack1, -1, item);
    gui::SetState(GadgetAudioTrack1, chosen);
  }

  // Fills in the job's source and then has ffmpeg write that very file, with the path as the last
  // argument. The extension is what follows the last dot, so "movie.mkv" gives "mkv".
  void Source(const std::string& name, const std::vector<std::string>& arguments) {
    ThisJob().source.sourcePath = sourceDir + name;
    ThisJob().source.sourceExtension = name.substr(name.rfind('.') + 1);
    std::vector<std::string> all = arguments;
    all.push_back(ThisJob().source.sourcePath);
    Ffmpeg(all);
  }

  // Searches the whole log, so it suits only tests in which no file at all may fail.
  // AFailedEncodeIsToldAndTheNumberingGoesOn expects a failure and does not call it.
  void ExpectNoFailure() const {
    EXPECT_EQ(LogText().find("failed"), std::string::npos) << LogText();
    EXPECT_EQ(LogText().find("Cannot start"), std::string::npos) << LogText();
  }
};

// ---- container sources, Nero AAC ----

struct SourceCase {
  const char* name;
  std::string file;
  Texts ffmpeg;  // the arguments that make it
  Texts items;   // the track combo, as the source analysis fills it
  // An index into items. The test reads the same entry again after the conversion to check that
  // the combo still shows it.
  int chosen;
  Texts results;  // numbered results, each with its length in seconds below
  // Runs parallel to results and needs as many entries, because the test reads both with one
  // index.
  std::vector<double> seconds;
};

// The inputs are mapped in order, so the file holds the video as stream 0, two seconds of AC-3 as
// stream 1 and three seconds of MP3 as stream 2. A result of 3.0 seconds can therefore only come
// from the second track.
const Texts kTwoTracksMkv = {"-f",    "lavfi", "-i",         kVideo,  "-f",     "lavfi", "-i",     Tone(440, 2), "-f",
                             "lavfi", "-i",    Tone(660, 3), "-map",  "0",      "-map",  "1",      "-map",       "2",
                             "-ac",   "2",     "-c:v",       "mpeg4", "-c:a:0", "ac3",   "-c:a:1", "libmp3lame"};

// AudioBeforeVideo is the case that parts the combo's order from the file's. Entry 2 names stream
// 0:1, while stream 2 of that file is the video, so taking the entry's place for the stream number
// would copy the wrong one. "All Audio Tracks" gives one numbered result for each track, in the
// order of the streams.
const SourceCase sourceCases[] = {
    {"MkvWithOneStereoAc3Track",
     "movie.mkv",
     {"-f", "lavfi", "-i", kVideo, "-f", "lavfi", "-i", Tone(440, 2), "-ac", "2", "-c:v", "mpeg4", "-c:a", "ac3"},
     {"NONE", "Stream #0:1: Audio: ac3", "All Audio Tracks"},
     1,
     {"audio1.mp4"},
     {2.0}},
    {"MkvWithOneStereoAacTrack",
     "movie.mkv",
     {"-f", "lavfi", "-i", kVideo, "-f", "lavfi", "-i", Tone(440, 2), "-ac", "2", "-c:v", "mpeg4", "-c:a", "aac"},
     {"NONE", "Stream #0:1: Audio: aac (LC)", "All Audio Tracks"},
     1,
     {"audio1.mp4"},
     {2.0}},
    {"AviWithMp3Track",
     "movie.avi",
     {"-f", "lavfi", "-i", kVideo, "-f", "lavfi", "-i", Tone(440, 2), "-ac", "2", "-c:v", "mpeg4", "-c:a",
      "libmp3lame"},
     {"NONE", "Stream #0:1: Audio: mp3 (U[0][0][0] / 0x0055)", "All Audio Tracks"},
     1,
     {"audio1.mp4"},
     {2.0}},
    {"SecondOfTwoTracks",
     "movie.mkv",
     kTwoTracksMkv,
     {"NONE", "Stream #0:1: Audio: ac3", "Stream #0:2: Audio: mp3", "All Audio Tracks"},
     2,
     {"audio1.mp4"},
     {3.0}},
    {"AudioBeforeVideo",
     "movie.mkv",
     {"-f",    "lavfi", "-i",   Tone(440, 2), "-f",     "lavfi", "-i",     Tone(660, 3), "-f",
      "lavfi", "-i",    kVideo, "-map",       "0",      "-map",  "1",      "-map",       "2",
      "-ac",   "2",     "-c:v", "mpeg4",      "-c:a:0", "ac3",   "-c:a:1", "libmp3lame"},
     {"NONE", "Stream #0:0: Audio: ac3", "Stream #0:1: Audio: mp3", "All Audio Tracks"},
     2,
     {"audio1.mp4"},
     {3.0}},
    {"AllAudioTracks",
     "movie.mkv",
     kTwoTracksMkv,
     {"NONE", "Stream #0:1: Audio: ac3", "Stream #0:2: Audio: mp3", "All Audio Tracks"},
     3,
     {"audio1.mp4", "audio2.mp4"},
     {2.0, 3.0}},
};

class SourceEncodeTest : public MultiFileEncodeTest, public ::testing::WithParamInterface<SourceCase> {};

// The source has to be generated and the combo filled before the conversion, which works from the
// job's source and the chosen entry. No codec is set here, so the results show what the window's
// own choice gives.
TEST_P(SourceEncodeTest, LeavesNeroAacResults) {
  const SourceCase& c = GetParam();
  Source(c.file, c.ffmpeg);
  Items(c.items, c.chosen);
  ConvertExtractedAudioFiles();
  // Summed as float to be compared exactly with the job's size. Whole numbers up to 16777216 are
  // exact in a float, far more than these few seconds need.
  float total = 0;
  for (std::size_t i = 0; i < c.results.size(); ++i) {
    const std::string result = c.results[i];
    // Stops the case when a result is missing, since probing it or asking for its size below would
    // fail for a less telling reason.
    ASSERT_TRUE(WorkFileExists(result)) << result << "\n" << LogText();
    const AudioFacts f = ProbeAudio(ThisJob().workDir + result);
    EXPECT_EQ(f.codec, "aac") << result;
    // This list is the name ffmpeg gives to its reader for the MP4 family, so it proves the
    // container and not only the codec inside.
    EXPECT_EQ(f.format, "mov,mp4,m4a,3gp,3g2,mj2") << result;
    EXPECT_EQ(f.channels, 2) << result;
    // The tolerance leaves room for the encoder's padding, yet is far below the one second that
    // separates the two tracks.
    EXPECT_NEAR(f.seconds, c.seconds[i], 0.15) << result;
    total += static_cast<float>(std::filesystem::file_size(ThisJob().workDir + result));
  }
  // The next number must be free: with two results there may be no audio3.mp4.
  EXPECT_FALSE(WorkFileExists("audio" + std::to_string(c.results.size() + 1) + ".mp4"));
  EXPECT_EQ(ThisJob().audio1SizeBytes, total) << "the results are the only audio* files left";
  for (const auto& entry : std::filesystem::directory_iterator(ThisJob().workDir))
    EXPECT_EQ(entry.path().filename().string().find("_ff"), std::string::npos) << "copies are deleted";
  EXPECT_EQ(gui::GetText(GadgetAudioTrack1), c.items[std::size_t(c.chosen)]);
  ExpectNoFailure();
}

INSTANTIATE_TEST_SUITE_P(Sources, SourceEncodeTest, ::testing::ValuesIn(sourceCases),
                         [](const ::testing::TestParamInfo<SourceCase>& info) { return std::string(info.param.name); });

// ---- a loose AC-3 file with a delay in its name, every codec ----

struct CodecCase {
  const char* name;
  const char* codec;
  const char* value;
  const char* result;
  const char* codecName;
  int channels;
  double seconds;
};

// The tone lasts 3 seconds and the name tells a delay of -80 ms, so a track that goes through the
// script is 2.92 seconds long. Copy Original keeps the six channels and the full length, since the
// file is taken over as it is.
const CodecCase codecCases[] = {
    {"NeroAac", "Nero AAC", "0.35", "audio1.mp4", "aac", 2, 2.92},
    {"Lame", "Lame", "128", "audio1.mp3", "mp3", 2, 2.92},
    {"OggVorbis", "Ogg Vorbis", "0.4", "audio1.ogg", "vorbis", 2, 2.92},
    {"Ac3", "AC3", "192", "audio1.ac3", "ac3", 2, 2.92},
    {"CodingTechAac", "Coding Tech. AAC", "128", "audio1.mp4", "aac", 2, 3.0},
    {"CopyOriginal", "Copy Original", "1", "audio1.ac3", "ac3", 6, 3.0},
};

class CodecEncodeTest : public MultiFileEncodeTest, public ::testing::WithParamInterface<CodecCase> {};

TEST_P(CodecEncodeTest, ConvertsTheLooseFile) {
  const CodecCase& c = GetParam();
  // A demuxer's file: no stream-copy word in the choice, so nothing is copied.
  ThisJob().source.sourcePath = sourceDir + "movie.ts";
  ThisJob().source.sourceExtension = "ts";
  // The entry writes AC3 in capitals, while the words that start a stream copy are matched in
  // lower case. The file made below is thus the only one to convert.
  Items({"NONE", "PID 0110, AC3 48kHz", "All Audio Tracks"}, 1);
  Ffmpeg({"-f", "lavfi", "-i", Tone(440, 3), "-ac", "6", "-c:a", "ac3", "-b:a", "384k",
          ThisJob().workDir + "movie delay -80ms.ac3"});
  gui::SetText(GadgetAudioCodec1, c.codec);
  gui::SetText(GadgetAudioBitrateValue1, c.value);
  ConvertExtractedAudioFiles();
  ASSERT_TRUE(WorkFileExists(c.result)) << LogText();
  const AudioFacts f = ProbeAudio(ThisJob().workDir + c.result);
  EXPECT_EQ(f.codec, c.codecName);
  EXPECT_EQ(f.channels, c.channels) << "the stereo downmix, or the file itself";
  // DelayAudio(-0.0800) takes 80 ms from the start; CCT AAC reads the file itself.
  EXPECT_NEAR(f.seconds, c.seconds, 0.12);
  // The input is gone once it has been converted. With Copy Original too, only the numbered name
  // remains.
  EXPECT_FALSE(WorkFileExists("movie delay -80ms.ac3"));
  EXPECT_NE(LogText().find("Applying DelayAudio of -80 to audio file: movie delay -80ms.ac3"), std::string::npos);
  // The job's size equals that of the single result, so the input is not counted in it.
  EXPECT_EQ(ThisJob().audio1SizeBytes, static_cast<float>(std::filesystem::file_size(ThisJob().workDir + c.result)));
  ExpectNoFailure();
}

INSTANTIATE_TEST_SUITE_P(Codecs, CodecEncodeTest, ::testing::ValuesIn(codecCases),
                         [](const ::testing::TestParamInfo<CodecCase>& info) { return std::string(info.param.name); });

TEST_F(MultiFileEncodeTest, UseDelayCutWithoutTheToolEncodesTheFileAsItIs) {
  ThisJob().source.sourcePath = sourceDir + "movie.ts";
  ThisJob().source.sourceExtension = "ts";
  Items({"NONE", "PID 0110, AC3 48kHz", "All Audio Tracks"}, 1);
  Ffmpeg({"-f", "lavfi", "-i", Tone(440, 3), "-ac", "2", "-c:a", "ac3", ThisJob().workDir + "movie delay -80ms.ac3"});
  // State 0 selects DelayCut for the delay; the log checks at the end of the test rest on this
  // choice.
  gui::SetState(GadgetDelayHandling, 0);
  // The program folder's tools, but for DelayCut.
  toolsDir = root + "exe/";
  // Everything but DelayCut is linked into the new folder, so the encoders are still found there
  // and the missing tool is the only difference. The other folders set in SetUp keep pointing to
  // the program folder.
  LinkTreeWithout(DistPath("exe"), toolsDir, "dgindex/Delaycut.exe");
  ConvertExtractedAudioFiles();
  ASSERT_TRUE(WorkFileExists("audio1.mp4")) << LogText();
  EXPECT_NEAR(ProbeAudio(ThisJob().workDir + "audio1.mp4").seconds, 3.0, 0.12) << "no delay applied";
  EXPECT_NE(LogText().find("DelayCut is not available"), std::string::npos);
  EXPECT_EQ(LogText().find("Applying DelayCut"), std::string::npos);
  ExpectNoFailure();
}

// The program folder's DelayCut cuts the half second the name tells off the
// track, which keeps its name.
TEST_F(MultiFileEncodeTest, UseDelayCutCutsTheDelayOfTheName) {
  ThisJob().source.sourcePath = sourceDir + "movie.ts";
  ThisJob().source.sourceExtension = "ts";
  Items({"NONE", "PID 0110, AC3 48kHz", "All Audio Tracks"}, 1);
  // An AC-3 frame at 48 kHz holds 1536 samples, which is 32 ms, and only whole frames can be cut.
  // 500 ms are 15.6 frames, rounded to 16, or 512 ms, which leaves about 2.49 of the 3 seconds.
  Ffmpeg({"-f", "lavfi", "-i", Tone(440, 3), "-ac", "2", "-c:a", "ac3", ThisJob().workDir + "movie delay -500ms.ac3"});
  gui::SetState(GadgetDelayHandling, 0);
  ConvertExtractedAudioFiles();
  ASSERT_TRUE(WorkFileExists("audio1.mp4")) << LogText();
  EXPECT_NEAR(ProbeAudio(ThisJob().workDir + "audio1.mp4").seconds, 2.5, 0.06) << "16 frames of 32 ms cut";
  EXPECT_NE(LogText().find("Applying DelayCut to audio file: movie delay -500ms.ac3"), std::string::npos);
  // The cut file's own name must not be left behind, as the track goes on under the name it had
  // before.
  EXPECT_FALSE(WorkFileExists("movie delay -500ms.ac3_fixed_.ac3"));
  ExpectNoFailure();
}

TEST_F(MultiFileEncodeTest, AFailedEncodeIsToldAndTheNumberingGoesOn) {
  ThisJob().source.sourcePath = sourceDir + "movie.ts";
  ThisJob().source.sourceExtension = "ts";
  Items({"NONE", "PID 0110, AC3 48kHz", "All Audio Tracks"}, 1);
  // a.ac3 is taken before b.ac3 and uses up number 1 although nothing comes of it. The good file
  // therefore becomes audio2.mp4, and audio1.mp4 must not exist.
  MakeWorkFile("a.ac3", 2000);  // no AC-3 inside: nothing to encode
  Ffmpeg({"-f", "lavfi", "-i", Tone(440, 2), "-ac", "2", "-c:a", "ac3", ThisJob().workDir + "b.ac3"});
  ConvertExtractedAudioFiles();
  EXPECT_NE(LogText().find("Audio file a.ac3 failed: no audio1.mp4 in the work folder"), std::string::npos)
      << LogText();
  EXPECT_FALSE(WorkFileExists("audio1.mp4"));
  ASSERT_TRUE(WorkFileExists("audio2.mp4")) << LogText();
  EXPECT_EQ(ProbeAudio(ThisJob().workDir + "audio2.mp4").codec, "aac");
}

}  // namespace
}  // namespace tolvana::testing
