// The tools a track's conversion runs before its script, with the program
// folder's own DelayCut, eac3to and ffmpeg on tracks made by ffmpeg:
// DelayCut's corrected file taking the input's place, eac3to's survey and
// FLAC decode (the delay of the name kept), and the stream copy of a
// container's track for "Copy Original" and for FFmpegSource.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "audio/audio_test_window.h"
#include "audio/audio_track_pipeline.h"
#include "audio/audio_track_table.h"
#include "audio/track_stage_calls.h"
#include "frameserver/io/io_test_support.h"
#include "job/intake/source_analysis.h"
#include "job/services/job_failure.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "platform/gui/gui.h"

namespace tolvana::testing {
namespace {

namespace stdfs = std::filesystem;
using Lines = std::vector<std::string>;

// A second of a 440 Hz tone, stereo at 48 kHz, written with `codec`.
void MakeTone(const std::string& path, const std::vector<std::string>& codec) {
  // The codec arguments go between the input and the output path because ffmpeg applies options to
  // the next file named; they may also set the format, as -f s16be does for headerless PCM.
  std::vector<std::string> args = {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1", "-ac", "2"};
  args.insert(args.end(), codec.begin(), codec.end());
  args.push_back(path);
  Ffmpeg(args);
}

// Stands above the table that copies it: objects at namespace scope in one file are initialised in
// the order they are written.
const std::vector<std::string> kAc3 = {"-c:a", "ac3"};

// Gives each test links to the real tools in its own tools folder, so a test can take a tool away
// without touching the program folder, and keeps a job failure from passing between tests.
class TrackToolsTest : public AudioTrackTest {
 protected:
  void SetUp() override {
    AudioTrackTest::SetUp();
    // The program folder's own tools in this test's tools folder.
    for (const char* tool : {"dgindex/Delaycut.exe", "eac3/eac3to.exe", "BeSweet/ffmpeg.exe"}) {
      stdfs::create_directories(stdfs::path(toolsDir + tool).parent_path());
      stdfs::create_symlink(DistPath(std::string("exe/") + tool), toolsDir + tool);
    }
    // The failure is state outside the fixture; one left over would break the checks that the job
    // has not failed.
    ClearJobFailure();
  }
  void TearDown() override {
    ClearJobFailure();
    AudioTrackTest::TearDown();
  }
};

// ---- DelayCut ----

struct DelayCutCase {
  const char* what;
  const char* input;   // audioInput1, made in the work folder ("" none)
  bool realTrack;      // an AC-3 track, else bytes DelayCut cannot read
  const char* chosen;  // the track's choice; {src} is the source folder, where it is made as AC-3
  bool toolThere;
  const char* inputAfter;           // audioInput1 afterwards
  // Compared whole, so a leftover such as the uncorrected input fails the row. One name per row
  // keeps the comparison independent of the order in which directory_iterator lists files, which
  // is unspecified.
  std::vector<std::string> inWork;  // files the work folder then holds
  const char* logged;               // a line of the log
};

// The corrected name is the full input name plus _fixed_ and the extension again, so the delay
// text stays in it. The extension is compared with its case here: .AC3 is left alone, although the
// source section reads the same extension through NicAC3Source.
const DelayCutCase delayCutCases[] = {
    {"the corrected file replaces the input",
     "movie T80 DELAY -96ms.ac3",
     true,
     "80: AC3 2ch",
     true,
     "movie T80 DELAY -96ms.ac3_fixed_.ac3",
     {"movie T80 DELAY -96ms.ac3_fixed_.ac3"},
     "Applying DelayCut to audio file: movie T80 DELAY -96ms.ac3"},
    {"an input DelayCut cannot read stays",
     "movie T80 DELAY -96ms.ac3",
     false,
     "80: AC3 2ch",
     true,
     "movie T80 DELAY -96ms.ac3",
     {"movie T80 DELAY -96ms.ac3"},
     "DelayCut left no corrected file of movie T80 DELAY -96ms.ac3: it is used as it is"},
    {"without DelayCut the input stays",
     "movie T80 DELAY -96ms.ac3",
     true,
     "80: AC3 2ch",
     false,
     "movie T80 DELAY -96ms.ac3",
     {"movie T80 DELAY -96ms.ac3"},
     "DelayCut is not available"},
    {"a file the user chose is corrected into the work folder",
     "",
     true,
     "{src}x DELAY 64ms.mp2",
     true,
     "x DELAY 64ms.mp2_fixed_.mp2",
     {"x DELAY 64ms.mp2_fixed_.mp2"},
     "Applying DelayCut to audio file: {src}x DELAY 64ms.mp2"},
    {"an extension in capitals is not one DelayCut takes",
     "movie T80 DELAY -96ms.AC3",
     true,
     "80: AC3 2ch",
     true,
     "movie T80 DELAY -96ms.AC3",
     {"movie T80 DELAY -96ms.AC3"},
     ""},
};

class DelayCutStageTest : public TrackToolsTest, public ::testing::WithParamInterface<DelayCutCase> {};

// Calls the stage by itself, since a whole conversion would also leave its script in the work
// folder and the listing would not match. In no row does the job fail: a missing tool or an
// unreadable track leaves the input in place.
TEST_P(DelayCutStageTest, TheCorrectedFileTakesTheInputsPlace) {
  const DelayCutCase& c = GetParam();
  if (!c.toolThere) stdfs::remove(toolsDir + "dgindex/Delaycut.exe");
  ThisJob().audioInput1 = c.input;
  if (*c.input) {
    if (c.realTrack)
      MakeTone(ThisJob().workDir + c.input, kAc3);
    else
      MakeWorkFile(c.input, 3000);
  }
  const std::string chosen = Substituted(c.chosen, "{src}", sourceDir);
  // rfind from position 0 tests for a prefix: only a choice that is a path under the source folder
  // gets a file, and a label such as 80: AC3 2ch does not.
  if (chosen.rfind(sourceDir, 0) == 0) MakeTone(chosen, {"-c:a", "mp2"});
  gui::SetText(GadgetAudioTrack1, chosen);
  RunDelayCut(AudioTrack(1));
  EXPECT_EQ(ThisJob().audioInput1, c.inputAfter);
  std::vector<std::string> inWork;
  for (const stdfs::directory_entry& entry : stdfs::directory_iterator(ThisJob().workDir))
    inWork.push_back(entry.path().filename());
  EXPECT_EQ(inWork, c.inWork);
  if (*c.logged) EXPECT_NE(LogText().find(Substituted(c.logged, "{src}", sourceDir)), std::string::npos) << LogText();
  // An input in the work folder is gone once it has been replaced, but the file the user chose
  // must remain.
  if (chosen.rfind(sourceDir, 0) == 0) EXPECT_TRUE(stdfs::exists(chosen)) << "the user's file stays";
  EXPECT_FALSE(RunningJobFailed());
}

INSTANTIATE_TEST_SUITE_P(Inputs, DelayCutStageTest, ::testing::ValuesIn(delayCutCases),
                         [](const ::testing::TestParamInfo<DelayCutCase>& info) { return std::to_string(info.index); });

// ---- eac3to ----

struct TriggerCase {
  const char* line;
  const char* track1;
  const char* track2;
};

// A plain DTS or AC3 line gives no word, so those tracks are read directly; the DTS variants and
// E-AC3 give one, and raw PCM can. The last line holds two triggers and shows the order: track 1
// finds RAW/PCM first, track 2 E-AC3.
const TriggerCase triggerCases[] = {
    {"DTS-HD Master Audio, 7.1 channels, 48kHz", "DTS", "DTS"},
    {"2: DTS Hi-Res, 5.1 channels", "DTS", "DTS"},
    {"DTS-ES, 6.1 channels", "DTS", "DTS"},
    {"DTS-96/24, 5.1 channels", "DTS", "DTS"},
    {"DTS, 5.1 channels, 48kHz", "", ""},
    {"E-AC3, 5.1 channels, 48kHz", "E-AC3", "E-AC3"},
    {"AC3, 2.0 channels, 48kHz", "", ""},
    // Track 2 takes any RAW/PCM line, track 1 only the bit depth's.
    {"RAW/PCM, 2.0 channels, 16 bits, 48kHz", "", "RAW/PCM"},
    {"The RAW/PCM file seems to have a bitdepth of 16 bits", "RAW/PCM", "RAW/PCM"},
    // The tracks' orders differ.
    {"The RAW/PCM file seems to have a bitdepth of 16 bits, E-AC3", "RAW/PCM", "E-AC3"},
};

TEST(Eac3toDecodeWordTest, TakesTheFirstTriggerOfTheTracksOrder) {
  for (const TriggerCase& c : triggerCases) {
    EXPECT_EQ(Eac3toDecodeWord(1, c.line), c.track1) << c.line;
    EXPECT_EQ(Eac3toDecodeWord(2, c.line), c.track2) << c.line;
  }
}

struct Eac3toCase {
  const char* what;
  int track;
  const char* input;
  std::vector<std::string> codec;  // empty: headerless noise
  // The expected return value: true means there is nothing left to convert, as the input itself
  // has become the output.
  bool ends;                       // the track ends with its input as the result
  bool decoded;                    // the input became the track's FLAC
  const char* word;                // of the log line
};

// What is decoded depends on the survey and not on the extension: two .ac3 files hold E-AC3 and
// are decoded, the one with AC-3 is not. The dca encoder is experimental in ffmpeg, hence -strict
// -2.
const Eac3toCase eac3toCases[] = {
    {"E-AC3 is decoded", 1, "movie PID 110 DELAY -80ms.ac3", {"-c:a", "eac3"}, false, true, "E-AC3"},
    {"E-AC3 of track 2", 2, "movie PID 111.ac3", {"-c:a", "eac3"}, false, true, "E-AC3"},
    {"AC-3 is read as it is", 1, "movie T80.ac3", kAc3, false, false, ""},
    {"a DTS core is read as it is", 1, "movie T81.dts", {"-strict", "-2", "-c:a", "dca"}, false, false, ""},
    {"raw PCM is decoded", 1, "movie T a0.pcm", {"-f", "s16be"}, false, true, "RAW/PCM"},
    {"raw PCM of track 2", 2, "movie T a1.pcm", {"-f", "s24le"}, false, true, "RAW/PCM"},
    {"raw PCM of unknown parameters is muxed as it is", 1, "movie T a0.pcm", {}, true, false, ""},
};

class Eac3toStageTest : public TrackToolsTest, public ::testing::WithParamInterface<Eac3toCase> {};

TEST_P(Eac3toStageTest, DecodesWhatTheSurveyAsksFor) {
  const Eac3toCase& c = GetParam();
  // names holds pointers to members of the job, so ThisJob().*names.input is the input field of
  // whichever track the row chose, and one body serves both.
  const AudioTrackNames& names = AudioTrack(c.track);
  ThisJob().*names.input = c.input;
  ThisJob().*names.output = "";
  ThisJob().*names.decodedFrom = "";
  if (c.codec.empty())
    MakeWorkFile(c.input, 100000);  // bytes of one value: no sample layout stands out
  else
    MakeTone(ThisJob().workDir + c.input, c.codec);
  const std::string flac = c.track == 1 ? "audio1.flac" : "audio2.flac";
  const std::string record = c.track == 1 ? "eac3to_1.bat" : "eac3to_2.bat";
  EXPECT_EQ(ProbeAndDecodeWithEac3to(names), c.ends);
  EXPECT_FALSE(RunningJobFailed()) << RunningJobFailureText();
  // The input is quoted for the spaces in its path; the FLAC is given without a folder and is
  // later looked for in the work folder. The same text ends both the record and the log line.
  const std::string command = "\"" + ThisJob().workDir + c.input + "\" " + flac + " -down6";
  if (c.decoded) {
    EXPECT_EQ(ThisJob().*names.input, flac);
    EXPECT_EQ(ThisJob().*names.decodedFrom, c.input) << "its delay is read from the file it was decoded from";
    // Asks the file for its codec, because the name alone would not show that the decode worked.
    EXPECT_EQ(Probe(ThisJob().workDir + flac, "codec_name", "a:0"), "flac");
    EXPECT_EQ(WorkFile(record), "\"" + toolsDir + "eac3/eac3to.exe\" " + command) << "a record, without a line end";
    EXPECT_NE(LogText().find(std::string("First decoding ") + c.word + " track to flac using " + toolsDir +
                             "eac3/eac3to.exe " + command),
              std::string::npos)
        << LogText();
  } else {
    EXPECT_EQ(ThisJob().*names.input, c.input);
    EXPECT_FALSE(WorkFileExists(flac));
    EXPECT_FALSE(WorkFileExists(record));
  }
  if (c.ends) {
    EXPECT_EQ(ThisJob().*names.output, c.input);
    EXPECT_NE(LogText().find("Unable to determine audio (" + ThisJob().workDir + c.input +
                             ") properties. Audio tracks will be directly muxed"),
              std::string::npos)
        << LogText();
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, Eac3toStageTest, ::testing::ValuesIn(eac3toCases),
                         [](const ::testing::TestParamInfo<Eac3toCase>& info) { return std::to_string(info.index); });

// The delay of a decoded track's name still reaches its script and the mux.
TEST_F(TrackToolsTest, ADecodedTrackKeepsTheDelayOfItsName) {
  ThisJob().audioInput1 = "movie PID 110 DELAY -80ms.ac3";
  MakeTone(ThisJob().workDir + ThisJob().audioInput1, {"-c:a", "eac3"});
  ConvertAudioTrack(1);
  // Read by the kind of the decoded file.
  EXPECT_EQ(SourceSection(), Expand(Lines{"bassAudioSource(\"{work}audio1.flac\")", "DelayAudio(-0.0800)"}));
  // The name audio1.flac holds no delay, so the -80 can only come from the remembered name of the
  // file it was decoded from.
  EXPECT_EQ(ThisJob().audioDelayMs1, -80);
  EXPECT_NE(LogText().find("Applying DelayAudio of -80 to audio file: movie PID 110 DELAY -80ms.ac3"),
            std::string::npos);
}

// A file the user chose for a script source, decoded by eac3to, is read as
// the FLAC it became, with the delay of its name.
TEST_F(TrackToolsTest, ADecodedChosenFileIsReadAsFlac) {
  ThisJob().source.sourceType = 9;
  ThisJob().source.sourcePath = sourceDir + "video.avs";
  const struct {
    int track;
    std::vector<std::string> lines;
  } cases[] = {
      {1, {"bassAudioSource(\"audio1.flac\")", "DelayAudio(0.2000)"}},
      {2, {"bassAudioSource(\"{work}audio2.flac\")", "DelayAudio(0.2000)"}},
  };
  for (const auto& c : cases) {
    const AudioTrackNames& names = AudioTrack(c.track);
    const std::string chosen = sourceDir + "x DELAY 200ms.pcm";
    MakeTone(chosen, {"-f", "s16be"});
    // Track 1 goes to NONE before the pass's own choice is set; on the second pass this keeps it
    // from naming the same file as track 2.
    gui::SetText(GadgetAudioTrack1, "NONE");
    gui::SetText(names.trackChoice, chosen);
    ThisJob().*names.input = "x DELAY 200ms.pcm";
    // Does by hand the copy into the work folder that the import step makes for a chosen file. The
    // name is the same on both passes, hence the overwriting.
    stdfs::copy_file(chosen, ThisJob().workDir + ThisJob().*names.input, stdfs::copy_options::overwrite_existing);
    ConvertAudioTrack(c.track);
    EXPECT_EQ(SourceSection(names.scriptName), Expand(c.lines)) << c.track;
    EXPECT_EQ(ThisJob().*names.delayMs, 200);
  }
}

// Both tracks on one stream that eac3to decodes: track 1's FLAC goes at its
// end, so track 2 decodes the shared input into its own.
TEST_F(TrackToolsTest, BothTracksOnOneDecodedStreamDecodeItEach) {
  gui::SetText(GadgetAudioTrack2, gui::GetText(GadgetAudioTrack1));
  ThisJob().audioInput1 = "movie PID 110 DELAY -80ms.ac3";
  MakeTone(ThisJob().workDir + ThisJob().audioInput1, {"-c:a", "eac3"});
  ConvertAudioTrack(1);
  ConvertAudioTrack(2);
  EXPECT_EQ(SourceSection("mkvmaudio2.avs"),
            Expand(Lines{"bassAudioSource(\"{work}audio2.flac\")", "DelayAudio(-0.0800)"}));
  EXPECT_TRUE(WorkFileExists("movie PID 110 DELAY -80ms.ac3")) << "the shared input stays";
}

// ---- the stream copy of a container's track ----

class StreamCopyTest : public TrackToolsTest {
 protected:
  void SetUp() override {
    TrackToolsTest::SetUp();
    ThisJob().source.sourceType = 4;
    ThisJob().source.sourcePath = sourceDir + "movie.mkv";
    ThisJob().source.sourceExtension = "mkv";
    // The streams are mapped in the order of the inputs: 0 is video, 1 the AC-3 tone at 48000 Hz,
    // 2 the MP3 tone at 44100 Hz. These numbers match the combo's labels, and the different rates
    // and codecs let a test tell which track was copied.
    Ffmpeg({"-f",
            "lavfi",
            "-i",
            "testsrc=size=64x48:rate=25:duration=1",
            "-f",
            "lavfi",
            "-i",
            "sine=frequency=440:sample_rate=48000:duration=1",
            "-f",
            "lavfi",
            "-i",
            "sine=frequency=660:sample_rate=44100:duration=1",
            "-map",
            "0",
            "-map",
            "1",
            "-map",
            "2",
            "-c:v",
            "mpeg4",
            "-c:a:0",
            "ac3",
            "-c:a:1",
            "libmp3lame",
            ThisJob().source.sourcePath});
    // Made anew so that the list holds just these items. NONE at index 0 makes a stream item's
    // index equal the number of its stream: item 2 is Stream #0:2.
    gui::FreeControl(GadgetAudioTrack1);
    gui::CreateCombo(GadgetAudioTrack1, WindowMain, 500, 0, 100, 20);
    for (const char* item : {"NONE", "Stream #0:1: Audio: ac3", "Stream #0:2: Audio: mp3", "All Audio Tracks"})
      gui::AddItem(GadgetAudioTrack1, -1, item);
  }
};

TEST_F(StreamCopyTest, CopyOriginalTakesTheCopyOfTheChosenTrackAsTheResult) {
  gui::SetState(GadgetAudioTrack1, 2);
  gui::SetText(GadgetAudioCodec1, "Copy Original");
  ThisJob().audioOutput1 = "audio.mp4";  // an earlier job's
  ConvertAudioTrack(1);
  EXPECT_FALSE(RunningJobFailed()) << RunningJobFailureText();
  EXPECT_EQ(ThisJob().audioOutput1, "audio1_ff.mp3");
  EXPECT_EQ(ThisJob().audioInput1, "audio1_ff.mp3");
  EXPECT_EQ(Probe(ThisJob().workDir + "audio1_ff.mp3", "sample_rate", "a:0"), "44100") << "the second track";
  // The CR LF directly after ffmpeg matters: the copy made for encoding logs the same start but
  // goes on with the name of the encoder.
  EXPECT_NE(LogText().find("Extracting audio track 2 Stream #0:2: Audio: mp3 with ffmpeg\r\n"), std::string::npos)
      << LogText();
  EXPECT_NE(LogText().find("Size Audio Extracted:    " +
                           std::to_string(stdfs::file_size(ThisJob().workDir + "audio1_ff.mp3"))),
            std::string::npos);
}

TEST_F(StreamCopyTest, CopyOriginalOfATrackFfmpegDoesNotCopyFails) {
  // Only the label changes; the stream in the file is still AC-3. The refusal therefore rests on
  // the codec named in the combo's text, and the job fails instead of passing on a result.
  gui::SetItemText(GadgetAudioTrack1, 1, "Stream #0:1: Audio: opus");
  gui::SetState(GadgetAudioTrack1, 1);
  gui::SetText(GadgetAudioCodec1, "Copy Original");
  ThisJob().audioOutput1 = "audio.mp4";  // an earlier job's
  ConvertAudioTrack(1);
  EXPECT_TRUE(RunningJobFailed());
  // The output must be emptied although the stage fails, or the name from before would pass for
  // this job's track.
  EXPECT_EQ(ThisJob().audioOutput1, "") << "no stale result";
  EXPECT_NE(LogText().find("No stream copy of Stream #0:1: Audio: opus"), std::string::npos) << LogText();
}

TEST_F(StreamCopyTest, FfmpegSourceReadsTheCopyOfTheChosenTrack) {
  gui::SetState(GadgetAudioTrack1, 1);
  gui::SetState(GadgetUseFfmpegSource, 1);
  ConvertAudioTrack(1);
  // The line names the copy in the work folder and not movie.mkv; the container itself is read
  // when FFmpegSource is on and there is no stream copy.
  EXPECT_EQ(SourceSection(),
            Expand(Lines{"DirectShowSource(\"{work}audio1_ff.ac3\",fps={fps},convertfps=true,video=false)"}));
  EXPECT_NE(LogText().find("Extracting audio track 1 Stream #0:1: Audio: ac3 with ffmpeg for encoding with Nero AAC"),
            std::string::npos)
      << LogText();
  EXPECT_EQ(Probe(ThisJob().workDir + "audio1_ff.ac3", "codec_name", "a:0"), "ac3");
}

}  // namespace
}  // namespace tolvana::testing
