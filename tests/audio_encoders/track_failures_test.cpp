// What a track leaves when its encode goes wrong or its result takes the
// input's own name: the job log names the track and the cause, no size line
// of success is written for it, and the input stays until a result replaces
// it. Also the user's custom.bat: run only when it is there, and only files
// written during the job count as its result.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "app/profile_editor.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "audio/audio_test_window.h"
#include "audio/audio_track_pipeline.h"
#include "audio/track_encoders.h"
#include "audio_encoders/program_folder_tools.h"
#include "avisynth/avisynth_globals.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/services/date_values.h"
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

namespace fs = std::filesystem;

// The setup that the fixtures of this file build on. A derived fixture that overrides SetUp has to
// call this one first, since the tool paths and the job's start time are set here.
class TrackFailureTest : public AudioTrackTest {
 protected:
  void SetUp() override {
    AudioTrackTest::SetUp();
    UseProgramFolderTools();
    mp3Mode1 = mp3Mode2 = "CBR";
    // The start time is what later decides whether a file counts as written during the job. The
    // custom.bat cases date a file one hour before it and expect that file to be refused.
    ThisJob().passStartTime = DateValueNow();
  }

  // Sets the codec and value gadgets of track 1, so it has to run before ConvertAudioTrack(1) to
  // have an effect on the encode.
  void Choose(const std::string& codec, const std::string& value) {
    gui::SetText(GadgetAudioCodec1, codec);
    gui::SetText(GadgetAudioBitrateValue1, value);
  }

  // A BeSweet folder of the test's own under toolsDir, whose encoders are
  // what the case puts there; the player stays the program folder's.
  std::string OwnEncoderFolder() {
    // Call this only after SetUp, which points the tools at the program folder. The new folder
    // starts without any encoder, and that alone makes the "missing encoder" cases. The returned
    // path ends in a slash because callers append the program name directly.
    toolsDir = root + "tools/";
    fs::create_directories(toolsDir + "besweet");
    return toolsDir + "besweet/";
  }

  // The name is appended to the work folder's path, so a relative name such as "../src/song.ac3"
  // reaches a sibling folder, which must exist already. Three seconds at 384 kbit/s give about
  // 144000 bytes in six channels.
  void MakeAc3Input(const std::string& name) {
    Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=3", "-ac", "6", "-c:a", "ac3", "-b:a",
            "384k", ThisJob().workDir + name});
  }
};

// ---- failures: the log says which track failed and why ----

struct FailureCase {
  // Becomes the last part of the test's name, so googletest wants it unique and made of letters,
  // digits and underscores only.
  const char* name;
  // What the case breaks: "missing encoder", "failing encoder", "empty input".
  std::string breakage;
  std::string codec, value;
  // A text of the cause that the job log must hold.
  std::string cause;
};

// A missing encoder is recognised in the log by its program name. For a failing one the text stops
// before the file name, so one wording serves both codecs. With an empty input it is the script
// player that reports the trouble, whichever encoder was chosen.
const FailureCase failureCases[] = {
    {"MissingLame", "missing encoder", "Lame", "128", "lame.exe"},
    {"MissingAften", "missing encoder", "AC3", "192", "aften.exe"},
    {"FailingLame", "failing encoder", "Lame", "128", "the encoder left no "},
    {"FailingOggEnc", "failing encoder", "Ogg Vorbis", "0.35", "the encoder left no "},
    {"EmptyInputToLame", "empty input", "Lame", "128", "the script player ended with exit code"},
    {"EmptyInputToNero", "empty input", "Nero AAC", "0.35", "the script player ended with exit code"},
};

class TrackFailureCaseTest : public TrackFailureTest, public ::testing::WithParamInterface<FailureCase> {};

// One body serves the three kinds of breakage. They differ only in what is prepared before the
// conversion; afterwards the same log lines and the same untouched input are expected.
TEST_P(TrackFailureCaseTest, TheLogNamesTheTrackAndTheCauseAndReportsNoSuccess) {
  const FailureCase& c = GetParam();
  const std::string input = "movie delay -80ms.ac3";
  if (c.breakage == "empty input") {
    // A file of zero bytes. The tools stay those of the program folder here, because
    // OwnEncoderFolder is not called, so the input is the only thing that is wrong.
    MakeWorkFile(input, 0);
  } else {
    MakeAc3Input(input);
    const std::string folder = OwnEncoderFolder();
    // A program that runs and fails at once, under each encoder's name.
    if (c.breakage == "failing encoder")
      for (const char* encoder : {"lame.exe", "oggenc2.exe", "aften.exe", "neroaacenc.exe"})
        fs::create_symlink("/usr/bin/false", folder + encoder);
  }
  Choose(c.codec, c.value);
  // Taken before the conversion so that the last check can compare against it. In the empty input
  // cases it is 0, and the file must still be there with 0 bytes.
  const std::uintmax_t inputBytes = fs::file_size(ThisJob().workDir + input);
  ConvertAudioTrack(1);
  const std::string log = LogText();
  // audioOutput1 is read after the conversion, so the message is compared with the result name the
  // job holds at that point.
  EXPECT_NE(log.find("Audio track 1 failed: its result " + ThisJob().workDir + ThisJob().audioOutput1 +
                     " is not in the work folder"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(c.cause), std::string::npos) << log;
  // The colon right after the number matters: "Audio track 1 failed: " does not contain this text,
  // so a separate line with the cause has to be present.
  EXPECT_NE(log.find("Audio track 1: "), std::string::npos) << "the cause names the track: " << log;
  EXPECT_EQ(log.find("Encoded 1' Audio Track:"), std::string::npos) << log;
  EXPECT_EQ(log.find("-1 bytes"), std::string::npos) << log;
  // An assertion and not an expectation, because file_size throws when the file is missing and
  // would hide the message given here.
  ASSERT_TRUE(WorkFileExists(input)) << "a failed encode keeps its input";
  EXPECT_EQ(fs::file_size(ThisJob().workDir + input), inputBytes);
}

INSTANTIATE_TEST_SUITE_P(Breakages, TrackFailureCaseTest, ::testing::ValuesIn(failureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                           return std::string(info.param.name);
                         });

// The WMA of an audio-only source: wmav2 codes two channels at most, so the
// six-channel profile of "Original" leaves no result, and the log says so.
TEST_F(TrackFailureTest, SixChannelWmaIsToldAsTheTracksFailure) {
  MakeAc3Input("movie delay -80ms.ac3");
  // ffmpeg does not create folders, so the source folder has to exist before song.ac3 is written
  // into it through the relative name below.
  fs::create_directories(sourceDir);
  ThisJob().source.sourcePath = sourceDir + "song.ac3";
  ThisJob().source.sourceExtension = "ac3";
  MakeAc3Input("../src/song.ac3");
  ThisJob().source.sourceType = 5;
  // "Original" keeps the six channels of the input. A stereo mode would mix them down to two,
  // which wmav2 can code, and the failure looked for here would not occur.
  gui::SetText(GadgetChannelMode1, "Original");
  Choose("WMV", "75");
  ConvertAudioTrack(1);
  const std::string log = LogText();
  // Two lines are expected: the cause, with the full path of the program that left nothing, and
  // then the track's own failure with the result's path.
  EXPECT_NE(
      log.find("Audio track 1: " + toolsDir + "encoder/UncompAVIToWMV.exe left no " + ThisJob().workDir + "audio.wma"),
      std::string::npos)
      << log;
  EXPECT_NE(log.find("Audio track 1 failed: its result " + ThisJob().workDir + "audio.wma is not in the work folder"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("Encoded 1' Audio Track:"), std::string::npos) << log;
  EXPECT_TRUE(WorkFileExists("movie delay -80ms.ac3"));
}

// ---- a result that takes the input's own name ----

struct SameNameCase {
  const char* name;
  // The input's extension is the one the chosen codec gives its result, which makes the two names
  // collide. encodeArgs is split at blanks, so no single argument in it may contain one.
  std::string input, codec, value, encodeArgs;  // the input made with ffmpeg's encoder and these
  std::string codecName;                        // the result's codec
};

// The inputs are made at a far higher quality than the encode asks for, so input and result cannot
// have equal bytes. The MP3 goes from 320 to 64 kbit/s, and its four seconds still give about
// 32000 bytes, well above the 10000 of resultSizeLimit.
const SameNameCase sameNameCases[] = {
    {"LameOnAnMp3", "movie.mp3", "Lame", "64", "libmp3lame -b:a 320k", "mp3"},
    {"OggOnAnOgg", "movie.ogg", "Ogg Vorbis", "0.1", "libvorbis -q:a 9", "vorbis"},
};

class SameNameTest : public TrackFailureTest, public ::testing::WithParamInterface<SameNameCase> {
 protected:
  void MakeInput(const SameNameCase& c) {
    // The list ends with "-c:a", so the first word of encodeArgs has to be the encoder's name; the
    // words after it are that encoder's options.
    std::vector<std::string> args = {"-f",  "lavfi", "-i",  "sine=frequency=440:sample_rate=48000:duration=4",
                                     "-ac", "2",     "-c:a"};
    std::istringstream words(c.encodeArgs);
    for (std::string w; words >> w;) args.push_back(w);
    args.push_back(ThisJob().workDir + c.input);
    Ffmpeg(args);
    ThisJob().audioInput1 = c.input;
    gui::SetText(GadgetAudioTrack1, "1 " + c.codecName);
  }
};

TEST_P(SameNameTest, TheEncodeReplacesTheInputOnlyOnceItExists) {
  const SameNameCase& c = GetParam();
  MakeInput(c);
  // The whole content is kept, not just the size, because the name stays the same and only the
  // bytes can tell the result from the input.
  const std::string before = WorkFile(c.input);
  Choose(c.codec, c.value);
  ConvertAudioTrack(1);
  EXPECT_EQ(ThisJob().audioOutput1, c.input);
  ASSERT_TRUE(WorkFileExists(c.input)) << "the result is not deleted as the input: " << LogText();
  const std::string after = WorkFile(c.input);
  EXPECT_NE(after, before) << "the encode's result, not the untouched input";
  // The result must be larger than the limit to take the input's name. One of exactly the limit
  // does not, as ASmallResultKeepsTheEncodersNameAndTheInput shows.
  EXPECT_GT(after.size(), std::size_t(resultSizeLimit));
  EXPECT_EQ(ProbeAudio(ThisJob().workDir + c.input).codec, c.codecName);
  EXPECT_NE(LogText().find("Encoded 1' Audio Track:  " + c.input + " " + std::to_string(after.size()) + " bytes"),
            std::string::npos)
      << LogText();
}

TEST_P(SameNameTest, AFailedEncodeLeavesTheInputAndReportsNoSuccess) {
  const SameNameCase& c = GetParam();
  MakeInput(c);
  const std::string before = WorkFile(c.input);
  const std::string folder = OwnEncoderFolder();
  // Both encoders are replaced, although each parameter uses just one of them, so the body needs
  // no branch on the codec.
  for (const char* encoder : {"lame.exe", "oggenc2.exe"}) fs::create_symlink("/usr/bin/false", folder + encoder);
  Choose(c.codec, c.value);
  ConvertAudioTrack(1);
  EXPECT_EQ(WorkFile(c.input), before) << "the input is untouched";
  EXPECT_NE(ThisJob().audioOutput1, c.input) << "the input is no result of the encode";
  EXPECT_NE(LogText().find("Audio track 1 failed"), std::string::npos) << LogText();
  EXPECT_EQ(LogText().find("Encoded 1' Audio Track:"), std::string::npos) << LogText();
}

TEST_P(SameNameTest, ASmallResultKeepsTheEncodersNameAndTheInput) {
  const SameNameCase& c = GetParam();
  MakeInput(c);
  const std::string before = WorkFile(c.input);
  // An encoder that leaves a result of 10000 bytes: not enough to replace the input.
  const std::string folder = OwnEncoderFolder();
  // The name the encoder itself writes to. It differs from the input's name, so both files can lie
  // in the work folder together until the size decides.
  const std::string fixed = c.codec == "Lame" ? "audio.mp3" : "audio.ogg";
  // /usr/bin/true reports success and writes nothing. The file prepared on the next line therefore
  // stands in for the encoder's output and keeps its exact size.
  for (const char* encoder : {"lame.exe", "oggenc2.exe"}) fs::create_symlink("/usr/bin/true", folder + encoder);
  // Exactly the limit, the largest size that must not replace the input. The log line expected
  // below also fixes the limit at 10000 bytes.
  MakeWorkFile(fixed, std::size_t(resultSizeLimit));
  Choose(c.codec, c.value);
  ConvertAudioTrack(1);
  EXPECT_EQ(WorkFile(c.input), before);
  EXPECT_EQ(ThisJob().audioOutput1, fixed);
  EXPECT_NE(LogText().find("Encoded 1' Audio Track:  " + fixed + " 10000 bytes"), std::string::npos) << LogText();
}

INSTANTIATE_TEST_SUITE_P(Inputs, SameNameTest, ::testing::ValuesIn(sameNameCases),
                         [](const ::testing::TestParamInfo<SameNameCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- custom.bat ----

class CustomBatchTest : public TrackFailureTest {
 protected:
  void SetUp() override {
    TrackFailureTest::SetUp();
    // The batch is looked for in beSweetDir, not under toolsDir. The folder is created without
    // custom.bat, so a test that wants one calls WriteBatch first.
    beSweetDir = root + "besweet/";
    fs::create_directories(beSweetDir);
    MakeAc3Input("movie delay -80ms.ac3");
    Choose("Custom BAT", "1");
  }
  void WriteBatch(const std::vector<std::string>& lines) { WriteScript(beSweetDir + "custom.bat", lines); }
  // A file in the work folder written an hour before the job started.
  void MakeStaleWorkFile(const std::string& name) {
    // 20000 bytes are twice resultSizeLimit, so the date is what sets this file apart from a real
    // result.
    MakeWorkFile(name, 20000);
    fs::last_write_time(ThisJob().workDir + name, fs::file_time_type::clock::now() - std::chrono::hours(1));
  }
};

TEST_F(CustomBatchTest, WithoutTheBatchNothingRunsAndTheTrackFails) {
  MakeStaleWorkFile("audio.mp3");
  // A marker value: if it is still there after the run, the conversion did not assign a result,
  // not even the stale audio.mp3.
  ThisJob().audioOutput1 = "before";
  ConvertAudioTrack(1);
  EXPECT_EQ(ThisJob().audioOutput1, "before");
  EXPECT_NE(LogText().find("Audio track 1: Custom BAT: there is no " + beSweetDir + "custom.bat to run"),
            std::string::npos)
      << LogText();
  EXPECT_NE(LogText().find("Audio track 1 failed"), std::string::npos);
  EXPECT_EQ(LogText().find("Encoded 1' Audio Track:"), std::string::npos);
}

TEST_F(CustomBatchTest, AFileOlderThanTheJobIsNoResult) {
  MakeStaleWorkFile("audio.ac3");
  // cp without options gives the copy the current time, so audio.mp3 is newer than the job's
  // start. The paths are quoted because the input's name contains blanks.
  WriteBatch({"@echo off", "\"/usr/bin/cp\" \"" + ThisJob().workDir + "movie delay -80ms.ac3\" \"" + ThisJob().workDir +
                               "audio.mp3\""});
  ConvertAudioTrack(1);
  EXPECT_EQ(ThisJob().audioOutput1, "audio.mp3") << "the stale audio.ac3 would come last";
  EXPECT_NE(LogText().find(ThisJob().workDir + "audio.ac3 is older than the job and is not taken"), std::string::npos)
      << LogText();
  EXPECT_NE(LogText().find("Encoded 1' Audio Track:  audio.mp3 "), std::string::npos) << LogText();
}

TEST_F(CustomBatchTest, OnlyStaleFilesLeaveTheTrackFailed) {
  MakeStaleWorkFile("audio.mp4");
  // The batch runs and ends well but writes nothing, so the hour-old audio.mp4 is the only
  // candidate and has to be refused.
  WriteBatch({"@echo off"});
  ThisJob().audioOutput1 = "before";
  ConvertAudioTrack(1);
  EXPECT_EQ(ThisJob().audioOutput1, "before");
  EXPECT_NE(LogText().find("Audio track 1 failed"), std::string::npos) << LogText();
}

TEST_F(CustomBatchTest, ABatchThatFailsIsLogged) {
  // The exit code of the last command, here 1, becomes that of the batch and must appear in the
  // log line.
  WriteBatch({"\"/usr/bin/false\""});
  ConvertAudioTrack(1);
  EXPECT_NE(LogText().find("Audio track 1: Custom BAT: " + beSweetDir + "custom.bat ended with exit code 1"),
            std::string::npos)
      << LogText();
}

}  // namespace
}  // namespace tolvana::testing
