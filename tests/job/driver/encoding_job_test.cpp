// The job driver with its stages replaced by recorders: the stage order and
// the conditions of each row, the start (name, profile copy, work folder,
// log), the audio-only exit, the MP4/AC3 refusal, the finish, the end action,
// the reset, "kill", a stage that is not available, and one job at a time.
#include "job/encoding_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <regex>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/intake/source_analysis.h"
#include "job/job_stage_calls.h"
#include "job/job_stages.h"
#include "job/job_test_window.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "job/services/job_threads.h"
#include "job/services/profile_working_copy.h"
#include "job/stage_recorder.h"
#include "job/work_folder.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/system/system.h"
#include "video/pending_video_runners.h"

namespace tolvana {
namespace {

using testing::MakeTempFolder;
using testing::ReadFileBytes;
using testing::RemoveTempFolder;
using testing::stageActions;
using testing::stageCalls;
using testing::WriteFileBytes;
using Calls = std::vector<std::string>;

// The text starts with the same "0.98.3" that SetUp puts in versionText, so a change of one needs
// the other. In the log it stands behind the time of the line, not at the start of the file.
constexpr const char* StartLine = "0.98.3  - - - - - - - - - - - - - START JOBS - - - - - - - - - - - - - -";

// Searches the names the recorders have left. It tells that a stage ran, not when or how often;
// tests that care about order compare the whole list. A function put straight into jobStageCalls
// leaves no name here unless it records one itself.
bool Called(const std::string& procedure) {
  return std::find(stageCalls.begin(), stageCalls.end(), procedure) != stageCalls.end();
}

// Gives each test its own root folder with app/ and out/ below it, and points the program's global
// folders there. The job itself works in out/temp/, so a test can tell what is left in the work
// folder from what reached the output folder.
class EncodingJobTest : public ::testing::Test {
 protected:
  // The order matters: the window has to exist before its controls are given texts, and the
  // folders before a job can log. Looping tests call this again for each case, so it must set
  // everything a case may have changed.
  void SetUp() override {
    // Comes first, since a job may end with a power action. With the dry run on, that action is
    // printed and the machine stays up.
    ASSERT_TRUE(testing::UsePowerDryRun());
    testing::BuildJobTestWindow();
    root = MakeTempFolder("job");
    appDir = root + "app/";
    toolsDir = appDir + "exe/";
    outputDir = root + "out/";
    CreateDirectory(appDir);
    CreateDirectory(outputDir);
    // Outside a job, workDir is the output folder. While the stages run it is the temp folder
    // below it, and the reset puts it back; that is why stages in these tests write to workDir and
    // the checks look in outputDir.
    ThisJob().workDir = outputDir;
    versionText = "0.98.3";
    // With "n" the end action is carried out; the power test shows that "y" suppresses it.
    batchMode = "n";
    commandLineAfter = "";
    // Not empty on purpose: the reset test expects "" afterwards, which would prove nothing if the
    // value began that way.
    cqSplitSize = "700";
    ThisJob().source.sourceType = 0;
    ThisJob().source.fpsText = "25.000";
    // The track names are global. They are emptied so that an AC3 name from an earlier case cannot
    // decide the muxing check of this one.
    ThisJob().audioOutput1 = "";
    ThisJob().audioOutput2 = "";
    gui::SetText(GadgetOutputName, "movie");
    gui::SetText(GadgetContainer, "MKV");
    gui::SetText(GadgetEncoder, "X264");
    gui::SetText(GadgetOutputWidth, "Original");
    testing::RecordStages();
  }
  // Called by the framework after a test and directly by tests that loop over cases, always paired
  // there with a following SetUp.
  void TearDown() override {
    testing::RestoreStages();
    testing::CloseJobTestWindow();
    RemoveTempFolder(root);
  }
  static void On(int checkBox) { gui::SetState(checkBox, 1); }
  // The name is taken from the control at each call, so after a job has made the name safe this
  // reads the log under the new name. The bytes come back unchanged, which is why the expected
  // texts spell out \r\n.
  std::string LogText() const { return ReadFileBytes(outputDir + gui::GetText(GadgetOutputName) + ".log"); }
  bool Logged(const std::string& text) const { return LogText().find(text) != std::string::npos; }
  // The job on the test's own thread.
  void RunJob() {
    // Called directly and not through StartEncodingJobThread, so it returns after the job has
    // ended. The recorders and globals can then be read without waiting or locking.
    RunEncodingJob(1);
    EXPECT_FALSE(EncodingJobRunning());
  }

  std::string root;
};

TEST_F(EncodingJobTest, AVideoJobRunsItsStagesInOrderAndFinishes) {
  CreateDirectory(outputDir + "temp");
  // The folder already exists with its marker and a leftover, as an earlier job would leave it.
  // The job has to empty it, or old.avs would stand among the new files.
  WriteFileBytes(outputDir + "temp/" + WorkFolderMarker, "");
  WriteFileBytes(outputDir + "temp/old.avs", "left from the last job");
  RunJob();
  // The plain path: no optional control is on, so no optional stage appears. Comparing the whole
  // list also catches a stage that runs twice or one that slips in.
  const Calls expected = {"LogSettingsDump",  "ComputeTargetSize",        "ClassifySource",    "RunIntakeDispatch",
                          "ReadIndexProject", "AnalyseSourceAndAutocrop", "MeasureAudioSizes", "WriteAviSynthScript",
                          "EncodeVideoStage", "MuxFinalOutput",           "AppendScriptsToLog"};
  EXPECT_EQ(stageCalls, expected);
  EXPECT_EQ(testing::recordedScriptName, "movie.avs");
  EXPECT_FALSE(FileExists(outputDir + "temp/old.avs")) << "the work folder is emptied at the start";
  EXPECT_EQ(FileSize(outputDir + "temp/dummy.log"), 0);

  const std::string log = LogText();
  // Skips 9 characters, the time and its blank: in "12:34:56 0.98.3 ..." the text begins at index
  // 9.
  EXPECT_EQ(log.substr(9, std::string(StartLine).size()), StartLine);
  EXPECT_TRUE(std::regex_search(log, std::regex("\\d\\d:\\d\\d:\\d\\d Encoding finished:       "
                                                "\\d\\d:\\d\\d:\\d\\d elapsed time\r\n")))
      << log;
  EXPECT_FALSE(Logged("FAILED"));
}

TEST_F(EncodingJobTest, TheResetEnablesTheButtonsAndClearsTheJobGlobals) {
  gui::DisableControl(GadgetStartEncoding, true);
  gui::DisableControl(GadgetAddToQueue, true);
  // A PID count standing in the job's source facts at its end.
  stageActions["MuxFinalOutput"] = [] { ThisJob().source.videoPidCount = 3; };
  RunJob();
  EXPECT_EQ(ThisJob().workDir, outputDir);
  EXPECT_EQ(jobFinished, 1);
  EXPECT_EQ(ThisJob().source.videoPidCount, 0);
  EXPECT_EQ(cqSplitSize, "");
  EXPECT_FALSE(gui::IsControlDisabled(GadgetStartEncoding));
  EXPECT_FALSE(gui::IsControlDisabled(GadgetAddToQueue));
  // Without a queued job there is nothing to start, so this button stays disabled while the other
  // two are freed. The next test differs by one list entry and expects the opposite.
  EXPECT_TRUE(gui::IsControlDisabled(GadgetStartQueue));
}

TEST_F(EncodingJobTest, JobsQueuedWhileTheJobRanCanStillBeStartedAfterIt) {
  gui::CreateList(GadgetJobList, WindowMain, 0, 0, 100, 100);
  gui::AddItem(GadgetJobList, -1, "queue1.ini");
  RunJob();
  EXPECT_FALSE(gui::IsControlDisabled(GadgetStartQueue));
  EXPECT_FALSE(gui::IsControlDisabled(GadgetAddToQueue));
}

TEST_F(EncodingJobTest, TheStartMakesTheNameSafeAndLogsUnderIt) {
  // The dot, the slash and the question mark each become an underscore: "my.movie/part?" gives
  // "my_movie_part_". An unchanged slash would make "my.movie" a folder in the log's path.
  gui::SetText(GadgetOutputName, "my.movie/part?");
  RunJob();
  EXPECT_EQ(gui::GetText(GadgetOutputName), "my_movie_part_");
  const std::string log = ReadFileBytes(outputDir + "my_movie_part_.log");
  EXPECT_NE(log.find(StartLine), std::string::npos);
  EXPECT_FALSE(FileExists(outputDir + "my.movie/part?.log"));
}

TEST_F(EncodingJobTest, TheWidthChoiceSurvivesTheTargetSize) {
  gui::SetText(GadgetOutputWidth, "Automatic");
  // The real stage may replace the choice by a number; this one writes "640". The job has to put
  // "Automatic" back, because the later RunAutoResize row is decided by that very text.
  stageActions["ComputeTargetSize"] = [] { gui::SetText(GadgetOutputWidth, "640"); };
  RunJob();
  EXPECT_EQ(gui::GetText(GadgetOutputWidth), "Automatic");
}

TEST_F(EncodingJobTest, EachEncoderWithProfilesGetsItsWorkingCopy) {
  for (const ProfileWorkingCopy& row : ProfileWorkingCopies()) {
    std::filesystem::create_directories(appDir + row.profileFolder);
    // The content names the encoder, so a working copy left over from the previous row of the
    // table cannot pass for this one.
    WriteFileBytes(appDir + row.profileFolder + "HQ.xml", std::string("<profile of ") + row.encoder + ">");
    gui::SetText(GadgetEncoder, row.encoder);
    gui::SetText(GadgetProfile, "HQ.xml");
    RunJob();
    EXPECT_EQ(ReadFileBytes(appDir + row.workingCopy), std::string("<profile of ") + row.encoder + ">") << row.encoder;
  }
}

TEST_F(EncodingJobTest, TheEditedProfileIsWrittenWithAFinalCrLf) {
  gui::SetText(GadgetEncoder, "XviD");
  On(GadgetUseEditedProfile);
  // The editor's text ends without a line break. The file gets one \r\n at its end, while the
  // breaks inside the text stay as they are.
  gui::SetText(GadgetProfileEditor, "<xvid>\r\n<Bframes>2</Bframes>\r\n</xvid>");
  RunJob();
  EXPECT_EQ(ReadFileBytes(appDir + "xvidprofile.xml"), "<xvid>\r\n<Bframes>2</Bframes>\r\n</xvid>\r\n");
}

TEST_F(EncodingJobTest, OtherEncodersMakeNoWorkingCopy) {
  gui::SetText(GadgetEncoder, "HCenc");
  RunJob();
  // Goes through the whole table, since a wrong choice of row would show as a working copy of some
  // other encoder.
  for (const ProfileWorkingCopy& row : ProfileWorkingCopies()) EXPECT_FALSE(FileExists(appDir + row.workingCopy));
}

// Each case sets the controls or the source kind, then names procedures that
// must run and procedures that must not.
struct ConditionCase {
  const char* name;
  // Runs after the fresh SetUp and before the job. It may set controls directly or install a stage
  // action that acts later, inside the job.
  std::function<void()> setUp;
  // Neither list fixes an order or has to be complete; an empty one checks nothing.
  Calls run;
  Calls skipped;
};

TEST_F(EncodingJobTest, EachRowRunsOnlyWhenItsConditionHolds) {
  // Two steps of delay: type(10) returns a set-up, the set-up installs an action, and the action
  // sets the source kind when ClassifySource runs in the job. The kind is captured by value
  // because the action outlives this call.
  const auto type = [](int kind) {
    return [kind] { stageActions["ClassifySource"] = [kind] { ThisJob().source.sourceType = kind; }; };
  };
  const ConditionCase cases[] = {
      {"DVD in a drive", type(10), {"RipDvdWithDecrypter"}, {}},
      {"DVD on disk", type(1), {}, {"RipDvdWithDecrypter"}},
      {"lossless pre-render",
       [] { On(GadgetPreProcessLossless); },
       {"PreRenderLossless", "ConvertFirstAudioTrack"},
       {"RunIntakeDispatch"}},
      {"no pre-render", [] {}, {"RunIntakeDispatch"}, {"PreRenderLossless", "ConvertFirstAudioTrack"}},
      {"AUTO deinterlacer", [] { gui::SetText(GadgetDeinterlacer, "AUTO"); }, {"AnalyseInterlacing"}, {}},
      {"Safe deinterlacer", [] { gui::SetText(GadgetDeinterlacer, "Safe"); }, {"AnalyseInterlacing"}, {}},
      {"other deinterlacer", [] { gui::SetText(GadgetDeinterlacer, "Yadif"); }, {}, {"AnalyseInterlacing"}},
      {"AUTO on an audio source",
       [&] {
         // type(5) only builds the set-up, so the second pair of brackets is needed to run it. The
         // MP3 format below keeps the job from leaving by the audio-only exit; thus reaching
         // EncodeVideoStage shows that the interlace analysis was skipped for the source kind and
         // not because the job had ended.
         type(5)();
         gui::SetText(GadgetDeinterlacer, "AUTO");
         gui::SetText(GadgetFfmpegEncoding, "MP3");
       },
       {"EncodeVideoStage"},
       {"AnalyseInterlacing"}},
      {"QMtrim", [] { On(GadgetUseQmtrim); }, {"RunQmtrimPass", "RunQmtrimThresholdPass"}, {}},
      {"automatic width with a resizer",
       [] {
         gui::SetText(GadgetOutputWidth, "Automatic");
         gui::SetText(GadgetResizer, "LanczosResize");
       },
       {"RunAutoResize"},
       {}},
      {"automatic width without a resizer",
       [] { gui::SetText(GadgetOutputWidth, "Automatic"); },
       {},
       {"RunAutoResize"}},
      {"multiple AutoResize", [] { On(GadgetMultipleAutoresize); }, {"RunAutoResize"}, {}},
      {"auto adjust CRF", [] { On(GadgetAutoAdjustCrf); }, {"RunAutoResize"}, {}},
      {"manual crop and resize",
       [] {
         // Both boxes that would ask for RunAutoResize on their own are on here, to show that the
         // manual crop overrules them.
         On(GadgetManualCropResize);
         On(GadgetMultipleAutoresize);
         On(GadgetAutoAdjustCrf);
       },
       {},
       {"RunAutoResize"}},
      {"zone optimiser", [] { On(GadgetUseHgavs); }, {"RunZoneOptimizer"}, {"WriteAviSynthScript"}},
      {"a direct ffmpeg format",
       [] { gui::SetText(GadgetFfmpegEncoding, "FLV"); },
       {"EncodeVideoStage"},
       {"MuxFinalOutput"}},
      {"don't mux", [] { On(GadgetKeepTempNoMux); }, {"EncodeVideoStage"}, {"MuxFinalOutput"}},
      {"prepare only", [] { On(GadgetPrepareOnly); }, {"MuxFinalOutput", "WriteFullBatch"}, {}},
      {"delete temp", [] { On(GadgetDeleteTemp); }, {"CleanUpAfterJob"}, {"WriteFullBatch"}},
      {"delete temp but prepare only",
       [] {
         // Prepare only wins over delete temp: the batch is written and the clean-up does not run,
         // so the prepared files remain for it.
         On(GadgetDeleteTemp);
         On(GadgetPrepareOnly);
       },
       {"WriteFullBatch"},
       {"CleanUpAfterJob"}},
  };
  for (const ConditionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh window and fresh recorders for each case. Otherwise a box checked in one case would
    // still be on in the next, and Called would find the stages of earlier jobs.
    TearDown();
    SetUp();
    c.setUp();
    RunJob();
    for (const std::string& procedure : c.run) EXPECT_TRUE(Called(procedure)) << procedure;
    for (const std::string& procedure : c.skipped) EXPECT_FALSE(Called(procedure)) << procedure;
  }
}

// The analysis encodes start as soon as what they read is there, once a job,
// and not at all when the stages are to run in their turns.
TEST_F(EncodingJobTest, TheAnalysisEncodesStartAheadOnceWhatTheyReadIsThere) {
  const struct {
    const char* name;
    int sourceType;
    const char* extension;
    bool lossless;
    const char* deinterlacer;
    const char* serial;  // TOLVANA_SERIAL_STAGES, nullptr: unset
    // What the recorder noted at each early start: the stage it followed, with "with interlace" in
    // front when that analysis was started too. An empty list means that nothing started ahead.
    Calls starts;
  } kCases[] = {
      {"a container: before its audio",
       SourceContainer,
       "mp4",
       false,
       "AUTO",
       nullptr,
       {"with interlace after ClassifySource"}},
      {"without the interlace analysis", SourceContainer, "mkv", false, "Yadif", nullptr, {"after ClassifySource"}},
      {"an MPEG stream: once indexed",
       SourceMpegProgram,
       "mpg",
       false,
       "AUTO",
       nullptr,
       {"with interlace after ReadIndexProject"}},
      {"the lossless pre-render: after it",
       SourceContainer,
       "mp4",
       true,
       "AUTO",
       nullptr,
       {"with interlace after PreRenderLossless"}},
      {"stages in their turns", SourceContainer, "mp4", false, "AUTO", "1", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // A copy for the action to capture by value.
    const int type = c.sourceType;
    stageActions["ClassifySource"] = [type] { ThisJob().source.sourceType = type; };
    ThisJob().source.sourceExtension = c.extension;
    if (c.lossless) On(GadgetPreProcessLossless);
    gui::SetText(GadgetDeinterlacer, c.deinterlacer);
    // The variable belongs to the whole process, so it is set just before the job and removed
    // straight after it, or later cases would run in turns as well.
    if (c.serial) setenv("TOLVANA_SERIAL_STAGES", c.serial, 1);
    RunJob();
    unsetenv("TOLVANA_SERIAL_STAGES");
    EXPECT_EQ(testing::analysisAheadStarts, c.starts);
  }
}

TEST_F(EncodingJobTest, TheRowsKeepTheirOrderAroundTheOptionalStages) {
  // Kind 10 brings in both the DVD rip and the subtitle rip. With the boxes below, the optional
  // rows meet in one job. Two stages are missing from the list because others take their place:
  // PreRenderLossless for RunIntakeDispatch, and RunZoneOptimizer for WriteAviSynthScript.
  stageActions["ClassifySource"] = [] { ThisJob().source.sourceType = 10; };
  On(GadgetPreProcessLossless);
  On(GadgetUseQmtrim);
  On(GadgetMultipleAutoresize);
  On(GadgetUseHgavs);
  gui::SetText(GadgetDeinterlacer, "AUTO");
  gui::SetText(GadgetSubtitleTrack1, "English");
  RunJob();
  const Calls expected = {"LogSettingsDump",     "ComputeTargetSize",      "ClassifySource",
                          "RipDvdWithDecrypter", "RipVobSubSubtitles",     "ReadIndexProject",
                          "PreRenderLossless",   "ConvertFirstAudioTrack", "AnalyseSourceAndAutocrop",
                          "AnalyseInterlacing",  "MeasureAudioSizes",      "RunQmtrimPass",
                          "RunAutoResize",       "RunQmtrimThresholdPass", "RunZoneOptimizer",
                          "EncodeVideoStage",    "MuxFinalOutput",         "AppendScriptsToLog"};
  EXPECT_EQ(stageCalls, expected);
}

TEST_F(EncodingJobTest, TheSubtitleModeFollowsBothTracks) {
  const struct {
    const char* track1;
    const char* track2;
    // The first track decides. One language gives 1, a second one beside it gives 2, and "RIP ALL
    // SUBS" gives 3 whatever the second says. With "NONE" first, a second language is ignored.
    int mode;  // -1: no extraction
  } cases[] = {
      {"NONE", "NONE", -1},        {"English", "NONE", 1},         {"English", "Italian", 2},
      {"RIP ALL SUBS", "NONE", 3}, {"RIP ALL SUBS", "Italian", 3}, {"NONE", "Italian", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.track1) + " / " + c.track2);
    // Enough to start each case afresh here, as the loop sets both track controls itself.
    testing::RecordStages();
    stageActions["ClassifySource"] = [] { ThisJob().source.sourceType = 1; };
    gui::SetText(GadgetSubtitleTrack1, c.track1);
    gui::SetText(GadgetSubtitleTrack2, c.track2);
    // "No extraction" has two forms: the function returns 0, while the recorder stays at -1
    // because its stage did not run. For "NONE" and "Italian" that means 0 here and -1 below.
    EXPECT_EQ(SubtitleExtractionMode(), c.mode < 0 ? 0 : c.mode);
    RunJob();
    EXPECT_EQ(Called("RipVobSubSubtitles"), c.mode >= 0);
    EXPECT_EQ(testing::recordedSubtitleMode, c.mode);
  }
}

// The DVD subtitle rip reads a DVD's subpictures: for another source a
// subtitle choice rips nothing (its container's subtitles are no VobSub).
TEST_F(EncodingJobTest, OnlyDvdSourcesHaveTheirSubtitlesRipped) {
  // 1 is a DVD on disk and 10 a DVD in a drive; the others must skip the rip although a language
  // is chosen.
  for (const int type : {0, 1, 2, 4, 10}) {
    SCOPED_TRACE(type);
    testing::RecordStages();
    stageActions["ClassifySource"] = [type] { ThisJob().source.sourceType = type; };
    gui::SetText(GadgetSubtitleTrack1, "English");
    RunJob();
    EXPECT_EQ(Called("RipVobSubSubtitles"), type == 1 || type == 10);
  }
}

TEST_F(EncodingJobTest, AMissingFrameRateBecomes25) {
  for (const char* rate : {"", "23.976"}) {
    ThisJob().source.fpsText = rate;
    std::string atEncode;
    // Read while the encode stage runs, since that is where the rate is needed and the reset may
    // change the job's facts afterwards. The reference is good because RunJob returns within the
    // same turn of the loop.
    stageActions["EncodeVideoStage"] = [&] { atEncode = ThisJob().source.fpsText; };
    RunJob();
    // An empty rate starts with the terminating zero, so "" expects "25.0000", whereas "23.976"
    // has to arrive unchanged.
    EXPECT_EQ(atEncode, *rate ? rate : "25.0000");
  }
}

// Turns the recorded job into one with a bare audio source: the classification gives kind 5, and
// the conversion leaves a real file for the exit to move.
class AudioOnlyJobTest : public EncodingJobTest {
 protected:
  void SetUp() override {
    // The base has to run first: it installs the recorders and the folders that the actions below
    // build on.
    EncodingJobTest::SetUp();
    stageActions["ClassifySource"] = [] { ThisJob().source.sourceType = 5; };
    stageActions["ConvertFirstAudioTrack"] = [] {
      // Follows the contract of the real stage: the file lies in the work folder, and audioOutput1
      // holds its bare name without the folder.
      WriteFileBytes(ThisJob().workDir + "audio1.ac3", "converted");
      ThisJob().audioOutput1 = "audio1.ac3";
    };
    // Disabled as during a running job, so that finding it enabled later proves the reset.
    gui::DisableControl(GadgetStartEncoding, true);
  }
};

// The track in the output folder is the job's result: no video stage runs,
// and the job finishes as every job does.
TEST_F(AudioOnlyJobTest, FinishesOnceItsTrackIsInTheOutputFolder) {
  RunJob();
  // The track takes the movie's name and keeps its own extension: audio1.ac3 becomes movie.ac3.
  EXPECT_EQ(ReadFileBytes(outputDir + "movie.ac3"), "converted");
  EXPECT_FALSE(Called("MeasureAudioSizes"));
  EXPECT_FALSE(Called("MuxFinalOutput"));
  EXPECT_TRUE(Logged("Final audio file:        " + outputDir + "movie.ac3\r\n"));
  EXPECT_TRUE(Logged("Encoding finished:       "));
  EXPECT_FALSE(Logged("Job FAILED"));
  EXPECT_TRUE(Called("AppendScriptsToLog"));
  EXPECT_FALSE(gui::IsControlDisabled(GadgetStartEncoding)) << "the buttons are reset";
  EXPECT_EQ(ThisJob().workDir, outputDir) << "the globals are reset";
}

// A name taken in the output folder is kept; the track takes the dated name.
TEST_F(AudioOnlyJobTest, ATakenNameGetsTheDatedOne) {
  WriteFileBytes(outputDir + "movie.ac3", "an earlier track");
  RunJob();
  EXPECT_EQ(ReadFileBytes(outputDir + "movie.ac3"), "an earlier track");
  // Stays empty when there is no second track, and the pattern below then fails, so a missing file
  // is noticed too.
  std::string dated;
  for (const DirectoryEntry& entry : ListDirectory(outputDir, "*.ac3"))
    if (entry.name != "movie.ac3") dated = entry.name;
  EXPECT_TRUE(std::regex_match(dated, std::regex("[0-9]{10}_movie\\.ac3"))) << dated;
  EXPECT_EQ(ReadFileBytes(outputDir + dated), "converted");
  EXPECT_TRUE(Logged("Final audio file:        " + outputDir + dated + "\r\n"));
  EXPECT_TRUE(Logged("Encoding finished:       "));
}

// A track that failed, or none to move, ends the bare audio job as failed,
// with its reason; the work folder stays.
TEST_F(AudioOnlyJobTest, AFailedOrMissingTrackFailsTheJob) {
  // The conversion reports its own failure here. The message still begins with "audio-only exit",
  // the row in which the conversion ran, and the stage's reason follows it.
  stageActions["ConvertFirstAudioTrack"] = [] {
    ThisJob().audioOutput1 = "";
    FailRunningJob("Audio track 1 failed: its result is empty");
  };
  RunJob();
  EXPECT_TRUE(Logged("Job FAILED: audio-only exit: Audio track 1 failed: its result is empty\r\n"));
  EXPECT_EQ(gui::GetText(StatusBarMain), "Job FAILED: audio-only exit: Audio track 1 failed: its result is empty");
  EXPECT_TRUE(Logged("Encoding failed:         "));
  EXPECT_FALSE(Logged("Encoding finished"));
  EXPECT_FALSE(Called("MeasureAudioSizes"));

  // This time nothing reports a failure; there is just no track. The exit has to notice the empty
  // name itself and give its own reason.
  stageActions["ConvertFirstAudioTrack"] = [] { ThisJob().audioOutput1 = ""; };
  RunJob();
  EXPECT_TRUE(IsDirectory(outputDir + "temp"));
  // The name that would come from joining "movie." with the extension of an empty track name.
  EXPECT_FALSE(FileExists(outputDir + "movie."));
  EXPECT_TRUE(Logged("Job FAILED: audio-only exit: No converted audio track to move to " + outputDir + "\r\n"));
  EXPECT_FALSE(Called("MeasureAudioSizes"));
}

TEST_F(AudioOnlyJobTest, AnFfmpegFormatOrFfmpegSourceGoesOnWithTheVideoStages) {
  for (const bool ffmpegFormat : {true, false}) {
    TearDown();
    // The call is virtual, so it runs this class's SetUp and the audio actions are installed again
    // for the second case.
    SetUp();
    if (ffmpegFormat)
      gui::SetText(GadgetFfmpegEncoding, "MP3");
    else
      On(GadgetUseFfmpegSource);
    RunJob();
    EXPECT_TRUE(Called("MeasureAudioSizes")) << ffmpegFormat;
    EXPECT_FALSE(FileExists(outputDir + "movie.ac3")) << ffmpegFormat;
  }
}

TEST_F(AudioOnlyJobTest, KillEndsTheProgramAfterTheFinish) {
  commandLineAfter = "kill";
  // The job runs in a child process, as it ends the program. Globals and recorder lists of this
  // process therefore show nothing of it; the files on disk do, so the checks below read those.
  EXPECT_EXIT(RunEncodingJob(1), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadFileBytes(outputDir + "movie.ac3"), "converted");
  EXPECT_TRUE(Logged("Encoding finished:       "));
}

TEST_F(EncodingJobTest, KillEndsTheProgramAfterTheReset) {
  commandLineAfter = "kill";
  EXPECT_EXIT(RunEncodingJob(1), ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(Logged("Encoding finished"));
}

TEST_F(EncodingJobTest, WaitShowsTheWindowAgain) {
  commandLineAfter = "wait";
  // Hidden first, or the check would hold without the job doing anything. Unlike "kill", "wait"
  // lets RunEncodingJob return.
  gui::HideWindow(WindowMain, true);
  RunJob();
  EXPECT_FALSE(gui::IsWindowHidden(WindowMain));
}

TEST_F(EncodingJobTest, Mp4WithAc3IsNotMuxedAndTheWorkFolderIsKept) {
  const struct {
    const char* container;
    const char* audio1;
    const char* audio2;
    // Either track is enough for a refusal and the case of the letters does not count:
    // "audio1.AC3" is refused as well. MKV takes AC3, and MP4 takes AAC with MP3.
    bool refused;
  } cases[] = {
      {"MP4", "audio1.ac3", "", true},  {"MP4", "audio1.aac", "audio2.ac3", true},  {"MP4", "audio1.AC3", "", true},
      {"MKV", "audio1.ac3", "", false}, {"MP4", "audio1.aac", "audio2.mp3", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.container) + " " + c.audio1 + " " + c.audio2);
    TearDown();
    SetUp();
    gui::ClearShownMessages();
    gui::SetText(GadgetContainer, c.container);
    // The track names appear during the encode, because the job's check comes after that stage and
    // before the mux.
    stageActions["EncodeVideoStage"] = [&] {
      ThisJob().audioOutput1 = c.audio1;
      ThisJob().audioOutput2 = c.audio2;
      WriteFileBytes(ThisJob().workDir + "movie.264", "video");
    };
    // Noted during the wrap-up, since after the job the reset has already put workDir back to the
    // output folder.
    std::string workAtWrapUp;
    stageActions["AppendScriptsToLog"] = [&] { workAtWrapUp = ThisJob().workDir; };
    RunJob();
    EXPECT_EQ(Called("MuxFinalOutput"), !c.refused);
    EXPECT_TRUE(Logged("Encoding finished"));
    if (!c.refused) {
      EXPECT_TRUE(gui::ShownMessages().empty());
      EXPECT_TRUE(FileExists(outputDir + "temp/movie.264"));
      continue;
    }
    ASSERT_EQ(gui::ShownMessages().size(), 1u);
    // The kept folder's name ends in a part that changes from run to run. The message is compared
    // up to "movie_", and what follows is taken as that part to build the path checked below.
    const std::string prefix =
        "No Muxing Possible !\nYou cannot mux AC3 audio into MP4 container. Moving Temp Folder in " + outputDir +
        "movie_";
    const std::string message = gui::ShownMessages()[0];
    ASSERT_EQ(message.compare(0, prefix.size(), prefix), 0) << message;
    const std::string kept = outputDir + "movie_" + message.substr(prefix.size());
    // The log line tells the same on one line: a blank stands where the message box has a line
    // break.
    EXPECT_TRUE(Logged("No Muxing Possible ! You cannot mux AC3 audio into MP4 container. Moving temp Folder in " +
                       kept + "\r\n"));
    EXPECT_EQ(ReadFileBytes(kept + "/movie.264"), "video");
    // The folder is moved and not copied, so the old name must be gone.
    EXPECT_FALSE(FileExists(outputDir + "temp"));
    EXPECT_EQ(workAtWrapUp, kept + "/") << "the wrap-up reads the kept folder";
  }
}

TEST_F(EncodingJobTest, AKeptWorkFolderIsNeitherMovedAgainNorDeleted) {
  gui::SetText(GadgetContainer, "MP4");
  // The refusal moves the work folder first. The two boxes below would then move it once more and
  // delete it, and neither may happen.
  stageActions["EncodeVideoStage"] = [] { ThisJob().audioOutput1 = "audio1.ac3"; };
  On(GadgetKeepTempNoMux);
  On(GadgetDeleteTemp);
  // The real clean-up in place of its recorder, since a recorder would delete nothing and the test
  // would pass for the wrong reason.
  jobStageCalls.cleanUpAfterJob = CleanUpAfterJob;
  RunJob();
  std::vector<std::string> kept;
  for (const DirectoryEntry& entry : ListDirectory(outputDir, "movie_*"))
    if (entry.isDirectory) kept.push_back(entry.name);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(FileExists(outputDir + kept[0] + "/dummy.log"));
}

TEST_F(EncodingJobTest, DontMuxKeepsTheWorkFolderUnderItsNewName) {
  On(GadgetKeepTempNoMux);
  stageActions["EncodeVideoStage"] = [] { WriteFileBytes(ThisJob().workDir + "movie.264", "video"); };
  RunJob();
  std::vector<std::string> kept;
  // The underscore in the pattern keeps movie.log out, so the single entry expected below is the
  // kept folder.
  for (const DirectoryEntry& entry : ListDirectory(outputDir, "movie_*")) kept.push_back(entry.name);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(std::regex_match(kept[0], std::regex("movie_[0-9]+")));
  EXPECT_EQ(ReadFileBytes(outputDir + kept[0] + "/movie.264"), "video");
  EXPECT_FALSE(FileExists(outputDir + "temp"));
}

TEST_F(EncodingJobTest, TheCleanUpNeverTouchesTheFinishedMovie) {
  On(GadgetDeleteTemp);
  jobStageCalls.cleanUpAfterJob = CleanUpAfterJob;
  // The movie is written to the output folder and the video stream to the work folder. The real
  // clean-up must take the second and leave the first, together with the log.
  stageActions["MuxFinalOutput"] = [] { WriteFileBytes(outputDir + "movie.mkv", "the movie"); };
  stageActions["EncodeVideoStage"] = [] { WriteFileBytes(ThisJob().workDir + "movie.264", "video"); };
  RunJob();
  EXPECT_EQ(ReadFileBytes(outputDir + "movie.mkv"), "the movie");
  EXPECT_TRUE(FileExists(outputDir + "movie.log"));
  EXPECT_FALSE(FileExists(outputDir + "temp"));
}

TEST_F(EncodingJobTest, TheEndActionReachesThePowerLayer) {
  // Checked again before "Shutdown" is chosen: without the dry run the job below would ask the
  // system to power off.
  ASSERT_TRUE(PowerDryRun());
  gui::SetText(GadgetEndAction, "Shutdown");
  ::testing::internal::CaptureStdout();
  RunJob();
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("power action: systemctl poweroff"), std::string::npos);

  // In batch mode the job must leave standard output empty, so not even the dry run's line may
  // appear.
  batchMode = "y";
  ::testing::internal::CaptureStdout();
  RunJob();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// What the stand-in of a stage that is not built yet does.
void EncodeVideoStageNotBuilt() { ReportNotBuilt(NotBuiltIn::Job, "EncodeVideoStage"); }

TEST_F(EncodingJobTest, AStageThatIsNotAvailableEndsTheJobAsFailed) {
  jobStageCalls.encodeVideoStage = EncodeVideoStageNotBuilt;
  gui::DisableControl(GadgetStartEncoding, true);
  RunJob();
  // Two lines for one event: the first comes from the stage, the second from the job. The mux is
  // then skipped, but the scripts are still added to the log and the buttons are freed.
  EXPECT_TRUE(Logged("EncodeVideoStage: this stage is not available yet\r\n"));
  EXPECT_TRUE(Logged("Job FAILED: EncodeVideoStage is not available yet\r\n"));
  EXPECT_TRUE(Logged("Encoding failed:         "));
  EXPECT_FALSE(Logged("Encoding finished"));
  EXPECT_FALSE(Called("MuxFinalOutput"));
  EXPECT_TRUE(Called("AppendScriptsToLog"));
  EXPECT_EQ(gui::GetText(StatusBarMain), "Job FAILED: EncodeVideoStage is not available yet");
  EXPECT_FALSE(gui::IsControlDisabled(GadgetStartEncoding));
}

// A capability this system cannot have fails the job with its own reason.
void EncodeVideoStageWithVfw() { RunVfwOnePass(); }

TEST_F(EncodingJobTest, ACodecThatCannotExistHereEndsTheJobWithItsReason) {
  jobStageCalls.encodeVideoStage = EncodeVideoStageWithVfw;
  RunJob();
  EXPECT_TRUE(Logged("RunVfwOnePass: VFW codecs are not available on this system\r\n"));
  // The reason begins with RunVfwOnePass and gets no "video encode:" in front, unlike the plain
  // failure of the same stage in the next test.
  EXPECT_TRUE(Logged("Job FAILED: RunVfwOnePass: VFW codecs are not available on this system\r\n"));
  EXPECT_FALSE(Logged("Encoding finished"));
  EXPECT_FALSE(Called("MuxFinalOutput"));
  EXPECT_EQ(gui::GetText(StatusBarMain), "Job FAILED: RunVfwOnePass: VFW codecs are not available on this system");
}

// A stage that finds its work failed, as the muxer that left no movie does:
// the job ends as failed, and its work folder stays for inspection.
TEST_F(EncodingJobTest, AFailedStageEndsTheJobAsFailedAndKeepsTheWorkFolder) {
  stageActions["EncodeVideoStage"] = [] { FailRunningJob("the encoder left no movie.264"); };
  On(GadgetDeleteTemp);
  RunJob();
  // The stage gave the reason alone; the job puts the name of its row, "video encode", in front.
  EXPECT_TRUE(Logged("Job FAILED: video encode: the encoder left no movie.264\r\n"));
  EXPECT_TRUE(Logged("Encoding failed:         "));
  // The failure overrules the delete box, and the log says why the folder is still there.
  EXPECT_TRUE(Logged("The work folder " + outputDir + "temp/ is kept: the job failed\r\n"));
  EXPECT_FALSE(Called("MuxFinalOutput"));
  EXPECT_FALSE(Called("CleanUpAfterJob"));
  EXPECT_EQ(gui::GetText(StatusBarMain), "Job FAILED: video encode: the encoder left no movie.264");

  // The next job starts without the failure.
  stageActions.erase("EncodeVideoStage");
  // Emptied so that both names found below belong to the second job.
  stageCalls.clear();
  RunJob();
  EXPECT_TRUE(Called("MuxFinalOutput"));
  EXPECT_TRUE(Called("CleanUpAfterJob"));
}

// A reason that names its stage already is told once with it.
TEST_F(EncodingJobTest, AReasonThatNamesItsStageIsNotNamedTwice) {
  stageActions["EncodeVideoStage"] = [] { FailRunningJob("video encode: the encoder left no movie.264"); };
  RunJob();
  EXPECT_TRUE(Logged("Job FAILED: video encode: the encoder left no movie.264\r\n"));
}

// A stage done another way goes on to the end, which tells the rescue.
TEST_F(EncodingJobTest, ARescueIsToldAtTheEndOfTheJob) {
  stageActions["EncodeVideoStage"] = [] {
    NoteJobRescue("FFmpeg re-encoded the video without the filter");
    NoteJobRescue("the subtitles");
  };
  RunJob();
  EXPECT_TRUE(Called("MuxFinalOutput"));
  // Both notes appear in the order they were made, joined by "; ".
  EXPECT_TRUE(Logged("Rescued: FFmpeg re-encoded the video without the filter; the subtitles\r\n"));
  EXPECT_TRUE(Logged("Encoding finished:       "));
  EXPECT_EQ(gui::GetText(StatusBarMain),
            "Encoding finished. Rescued: FFmpeg re-encoded the video without the filter; the subtitles");

  // The next job has no rescue of its own.
  stageActions.erase("EncodeVideoStage");
  // The status bar still shows the first job's rescue when this one starts, so the second job has
  // to write its own text over it.
  RunJob();
  EXPECT_EQ(gui::GetText(StatusBarMain).find("Rescued"), std::string::npos);
}

TEST_F(EncodingJobTest, ASizeOffTheTargetIsToldAfterEncodingFinished) {
  // The numbers agree: 5321523 - 5242880 = 78643, which is 1.50 % of 5242880. The job passes the
  // text on as it is.
  const std::string verdict = "Movie size: 5321523 bytes, 1.50 % over the target of 5242880 bytes";
  stageActions["MuxFinalOutput"] = [&] { NoteJobSizeVerdict(verdict); };
  RunJob();
  const std::size_t finished = LogText().find("Encoding finished:       ");
  ASSERT_NE(finished, std::string::npos) << LogText();
  const std::size_t lineEnd = LogText().find("\r\n", finished);
  // Skips the two characters of the line end, then cuts out one line's time (9 characters) and the
  // verdict. A line in between would make the comparison fail.
  EXPECT_EQ(LogText().substr(lineEnd + 2, 9 + verdict.size()).substr(9), verdict) << "the next line\n" << LogText();
  EXPECT_EQ(gui::GetText(StatusBarMain), "Encoding finished. " + verdict);

  // With a rescue, both are told; a failed job tells no size.
  stageActions["EncodeVideoStage"] = [] { NoteJobRescue("the subtitles"); };
  // The mux action is still in place, so this job has a rescue and a verdict. The rescue is told
  // first, with a blank between them.
  RunJob();
  EXPECT_EQ(gui::GetText(StatusBarMain), "Encoding finished. Rescued: the subtitles " + verdict);
  stageActions["EncodeVideoStage"] = [] { FailRunningJob("the encoder broke"); };
  // A failed encode means the mux does not run, so the verdict would never be noted there. It is
  // noted in an early stage instead, to show that the failure holds it back.
  stageActions["ClassifySource"] = [&] { NoteJobSizeVerdict(verdict); };
  RunJob();
  EXPECT_EQ(gui::GetText(StatusBarMain).find("Movie size"), std::string::npos) << gui::GetText(StatusBarMain);

  // The next job has no verdict of its own.
  stageActions.clear();
  RunJob();
  EXPECT_EQ(gui::GetText(StatusBarMain).find("Movie size"), std::string::npos);
}

TEST_F(EncodingJobTest, OneJobAtATime) {
  // Two signals between the threads: "entered" tells the test that the job is inside a stage, and
  // "release" lets that stage return. The job is thus surely running during the checks between
  // them.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> entered;
  stageActions["ClassifySource"] = [&] {
    // A promise can be set once, so this action serves a single job; it is removed before the next
    // one starts.
    entered.set_value();
    released.wait();
  };
  const int first = StartEncodingJobThread();
  ASSERT_NE(first, 0);
  // The place is taken within the call that starts the thread, not later by the thread, so two
  // quick starts cannot both succeed.
  EXPECT_EQ(StartEncodingJobThread(), 0) << "refused before the first job's thread has even started";
  entered.get_future().wait();
  EXPECT_TRUE(EncodingJobRunning());
  EXPECT_EQ(StartEncodingJobThread(), 0);

  // Emptied so that the text found below must come from the refused call.
  gui::SetText(StatusBarMain, "");
  RunEncodingJob(1);  // a second job thread refuses at once
  EXPECT_EQ(gui::GetText(StatusBarMain), JobAlreadyRunningText);

  release.set_value();
  // Waits at most 4000 times 5 ms, about 20 seconds, so a job that hangs fails the test and does
  // not block it.
  for (int i = 0; i < 4000 && EncodingJobRunning(); ++i) SleepMilliseconds(5);
  ASSERT_FALSE(EncodingJobRunning());
  // Read after the first job has ended, when no thread adds to the list any more. One entry means
  // that the refused starts ran no stage.
  EXPECT_EQ(std::count(stageCalls.begin(), stageCalls.end(), "ClassifySource"), 1);

  stageActions.clear();
  const int next = StartEncodingJobThread();
  EXPECT_NE(next, 0) << "free again after the end";
  // Waits for the threads as well: the job can be over a moment before its thread is, and the last
  // checks ask about the threads.
  for (int i = 0; i < 4000 && (EncodingJobRunning() || RunningThreadCount() > 0); ++i) SleepMilliseconds(5);
  ASSERT_FALSE(EncodingJobRunning());
  EXPECT_FALSE(ThreadRunning(first));
  EXPECT_FALSE(ThreadRunning(next));
}

}  // namespace
}  // namespace tolvana
