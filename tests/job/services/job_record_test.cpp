// The job's record: the window's settings taken once at the job's start and
// kept while the controls change, what a stage changes on purpose shown in
// the window and kept by the job, and a record of the job's own that no
// other thread reaches.
#include "job/services/job_record.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/intake/intake_source_properties.h"
#include "job/job_test_window.h"
#include "job/services/source_type.h"
#include "platform/gui/gui.h"

namespace tolvana {
namespace {

class JobRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::BuildJobTestWindow();
    gui::SetText(GadgetContainer, "MKV");
    gui::SetText(GadgetOutputWidth, "Automatic");
    gui::SetText(GadgetAudioCodec1, "Nero AAC");
    gui::SetState(GadgetUseQmtrim, 0);
  }
  void TearDown() override {
    externalAudio1.clear();
    externalAudioChosen.clear();
    audioLanguage2.clear();
    soundOutFlac.clear();
    ThisJob() = JobRecord{};
    chapterFile = chapterSaved = tweakEnabled = tweakHue = cqQuantizer = cqGoUnlimited = "";
    testing::CloseJobTestWindow();
  }
};

TEST_F(JobRecordTest, AJobKeepsTheSettingsItStartedWithWhileTheWindowChanges) {
  JobRecord record;
  record.settings = TakeJobSettings();
  const RunningJobScope job(record);
  gui::SetText(GadgetContainer, "MP4");
  gui::SetText(GadgetOutputWidth, "480");
  gui::SetText(GadgetAudioCodec1, "Lame");
  gui::SetState(GadgetUseQmtrim, 1);
  EXPECT_EQ(JobChoices().container, "MKV");
  EXPECT_EQ(JobChoices().outputWidth, "Automatic");
  EXPECT_EQ(JobChoices().audioTracks[0].codec, "Nero AAC");
  EXPECT_FALSE(JobChoices().useQmtrim);
}

TEST_F(JobRecordTest, AJobKeepsWhatTheDialogsHeldAtItsStart) {
  chapterFile = "/c/first.txt";
  chapterSaved = "y";
  tweakEnabled = "s";
  tweakHue = "10.0";
  cqGoUnlimited = "1";
  cqQuantizer = "20";
  const std::unique_ptr<JobRecord> record = NewJobRecord();
  const RunningJobScope job(*record);
  // The chapter editor, the preview's Accept and the constant-quality
  // dialog change their values while the job runs.
  std::thread window([] {
    chapterFile = "/c/second.txt";
    tweakEnabled = "";
    tweakHue = "-5.0";
    cqGoUnlimited = "0";
    cqQuantizer = "24";
  });
  window.join();
  EXPECT_EQ(JobChoices().chapterFile, "/c/first.txt");
  EXPECT_EQ(JobChoices().chapterSaved, "y");
  EXPECT_EQ(JobChoices().tweakEnabled, "s");
  EXPECT_EQ(JobChoices().tweakHue, "10.0");
  EXPECT_EQ(JobChoices().cqGoUnlimited, "1");
  EXPECT_EQ(JobChoices().cqQuantizer, "20");
}

TEST_F(JobRecordTest, AJobTakesTheWindowsTargetSizeAndKeepsItWhileTheWindowComputesAnother) {
  ThisJob().size = {.fileSizeMbText = "700", .mediaSizeMb = 700, .totalSizeMbText = "1400",
                    .targetSizeBytes = 1.468006e9f, .sliceCount = 2};
  const std::unique_ptr<JobRecord> record = NewJobRecord();
  {
    const RunningJobScope job(*record);
    // The size fields change on the window's thread meanwhile.
    std::thread window([] { ThisJob().size = {.fileSizeMbText = "1", .mediaSizeMb = 1, .totalSizeMbText = "1"}; });
    window.join();
    EXPECT_EQ(ThisJob().size.fileSizeMbText, "700");
    EXPECT_EQ(ThisJob().size.mediaSizeMb, 700);
    EXPECT_EQ(ThisJob().size.totalSizeMbText, "1400");
    EXPECT_EQ(ThisJob().size.targetSizeBytes, 1.468006e9f);
    EXPECT_EQ(ThisJob().size.sliceCount, 2);
    // The split of a constant-quality mux stays the job's.
    ThisJob().size.fileSizeMbText = "4096";
  }
  EXPECT_EQ(ThisJob().size.fileSizeMbText, "1");
  EXPECT_EQ(ThisJob().size.sliceCount, 1);
}

// The audio files chosen for the tracks and the options of the audio
// dialogs are kept beside the controls: a job takes them at its start too.
TEST_F(JobRecordTest, AJobKeepsTheAudioFilesAndOptionsItStartedWith) {
  externalAudio1 = "/media/first.ac3";
  externalAudioChosen = "y";
  audioLanguage2 = "ger";
  soundOutFlac = "s";
  const std::unique_ptr<JobRecord> record = NewJobRecord();
  const RunningJobScope job(*record);
  externalAudio1 = "/media/other.ac3";
  externalAudioChosen = "";
  audioLanguage2 = "fre";
  soundOutFlac = "";
  EXPECT_EQ(JobChoices().externalAudio1, "/media/first.ac3");
  EXPECT_EQ(JobChoices().externalAudioChosen, "y");
  EXPECT_EQ(JobChoices().audioTracks[1].audioLanguage, "ger");
  EXPECT_EQ(JobChoices().soundOutFlac, "s");
}

// The values the window keeps beside the controls that a job reads while it
// runs: the output folder, the preview's end frame and the external
// subtitles. The job keeps the value it started with; the next job takes
// the window's new one.
struct KeptValue {
  std::string* window;
  std::string JobSettings::*setting;
  const char* first;
  const char* second;
};

const KeptValue keptValues[] = {
    {&outputDir, &JobSettings::outputDir, "/movies/first/", "/movies/second/"},
    {&trimEndFrame, &JobSettings::trimEndFrame, "1499", "250"},
    {&externalSubtitleList, &JobSettings::externalSubtitleList, "\"/s/one.srt\"", "\"/s/one.srt\" \"/s/two.ass\""},
    {&externalSubtitlePath, &JobSettings::externalSubtitlePath, "/s/one.srt", "/s/two.ass"},
};

TEST_F(JobRecordTest, AJobKeepsTheWindowsValuesItStartedWithAndTheNextJobTakesTheNewOnes) {
  for (const KeptValue& kept : keptValues) {
    *kept.window = kept.first;
    {
      const std::unique_ptr<JobRecord> record = NewJobRecord();
      const RunningJobScope job(*record);
      // The requester, the preview or the subtitle requester changes it meanwhile.
      std::thread window([&] { *kept.window = kept.second; });
      window.join();
      EXPECT_EQ(JobChoices().*kept.setting, kept.first);
    }
    const std::unique_ptr<JobRecord> next = NewJobRecord();
    const RunningJobScope job(*next);
    EXPECT_EQ(JobChoices().*kept.setting, kept.second);
    kept.window->clear();
  }
  // The preview's frame rate stays a number.
  previewFps = 23.976f;
  {
    const std::unique_ptr<JobRecord> record = NewJobRecord();
    const RunningJobScope job(*record);
    std::thread window([] { previewFps = 25.0f; });
    window.join();
    EXPECT_EQ(JobChoices().previewFps, 23.976f);
  }
  const std::unique_ptr<JobRecord> next = NewJobRecord();
  const RunningJobScope job(*next);
  EXPECT_EQ(JobChoices().previewFps, 25.0f);
  previewFps = 0;
}

TEST_F(JobRecordTest, WhatAJobsStepChangesOfAKeptValueStaysTheJobsAndTheWindowKeepsItsOwn) {
  outputDir = "/movies/out";
  externalSubtitleList = "\"/s/one.srt\"";
  {
    const std::unique_ptr<JobRecord> record = NewJobRecord();
    const RunningJobScope job(*record);
    ChangeKeptChoice(&JobSettings::outputDir, "/movies/out/");
    ChangeKeptChoice(&JobSettings::externalSubtitleList, " \"/s/one.srt\" ");
    EXPECT_EQ(JobChoices().outputDir, "/movies/out/");
    EXPECT_EQ(JobChoices().externalSubtitleList, " \"/s/one.srt\" ");
    EXPECT_EQ(outputDir, "/movies/out");
    EXPECT_EQ(externalSubtitleList, "\"/s/one.srt\"");
  }
  // On a thread without a job the step changes the window's value.
  ChangeKeptChoice(&JobSettings::outputDir, "/movies/out/");
  EXPECT_EQ(outputDir, "/movies/out/");
  outputDir.clear();
  externalSubtitleList.clear();
}

TEST_F(JobRecordTest, WithoutAJobTheSettingsAreWhatTheControlsHoldNow) {
  EXPECT_EQ(JobChoices().container, "MKV");
  gui::SetText(GadgetContainer, "MP4");
  gui::SetState(GadgetUseQmtrim, 1);
  EXPECT_EQ(JobChoices().container, "MP4");
  EXPECT_TRUE(JobChoices().useQmtrim);
}

TEST_F(JobRecordTest, WhatAStageChangesOnPurposeTheWindowShowsAndTheJobKeeps) {
  JobRecord record;
  record.settings = TakeJobSettings();
  const RunningJobScope job(record);
  ChangeJobChoice(GadgetFfmpegEncoding, &JobSettings::ffmpegEncoding, "XviD AVI");
  ChangeJobChoice(GadgetUseQmtrim, &JobSettings::useQmtrim, true);
  ChangeAudioTrackChoice(1, &AudioTrackChoice::codec, "Coding Tech. AAC");
  EXPECT_EQ(gui::GetText(GadgetFfmpegEncoding), "XviD AVI");
  EXPECT_EQ(gui::GetState(GadgetUseQmtrim), 1);
  EXPECT_EQ(gui::GetText(GadgetAudioCodec1), "Coding Tech. AAC");
  EXPECT_EQ(JobChoices().ffmpegEncoding, "XviD AVI");
  EXPECT_TRUE(JobChoices().useQmtrim);
  EXPECT_EQ(JobChoices().audioTracks[0].codec, "Coding Tech. AAC");
}

TEST_F(JobRecordTest, AJobStartsFromFirstValuesAndOtherThreadsNeverReachItsRecord) {
  // What the window's own steps (the interlace test, the preview) found.
  ThisJob().deinterlaceCode = "1";
  ThisJob().croppedWidthText = "704";
  JobRecord record;
  {
    const RunningJobScope job(record);
    EXPECT_EQ(ThisJob().deinterlaceCode, "");
    EXPECT_EQ(ThisJob().croppedWidthText, "");
    ThisJob().croppedWidthText = "640";
    ThisJob().fieldOrder = "0";
    // A thread beside the job works with the window's record.
    std::string seen;
    std::thread beside([&] {
      seen = ThisJob().croppedWidthText;
      ThisJob().fieldOrder = "1";
    });
    beside.join();
    EXPECT_EQ(seen, "704");
    EXPECT_EQ(ThisJob().fieldOrder, "0");
  }
  EXPECT_EQ(record.croppedWidthText, "640");
  EXPECT_EQ(ThisJob().croppedWidthText, "704");
  EXPECT_EQ(ThisJob().fieldOrder, "1");
  EXPECT_EQ(ThisJob().deinterlaceCode, "1");
}

TEST_F(JobRecordTest, AJobTakesTheWindowsSourceFactsAndKeepsThemWhileTheWindowAnalysesAnother) {
  ThisJob().source = {.sourceWidthText = "720",
                      .sourceHeightText = "576",
                      .frameCountText = "1500",
                      .fpsText = "25.000",
                      .sourceAspect = "4:3",
                      .durationSeconds = 61,
                      .sourceType = SourceContainer,
                      .sourceFilter = 2,
                      .d2vWidthText = "720",
                      .d2vHeightText = "576",
                      .videoPid = "1011"};
  const std::unique_ptr<JobRecord> record = NewJobRecord();
  EXPECT_EQ(record->settings.container, "MKV");
  {
    const RunningJobScope job(*record);
    // The window analyses another source on its own thread meanwhile.
    std::thread window([] {
      ThisJob().source = {.sourceWidthText = "1920",
                          .sourceHeightText = "1080",
                          .fpsText = "23.976",
                          .sourceAspect = "16:9",
                          .durationSeconds = 3,
                          .sourceType = SourceDvdFolder,
                          .d2vWidthText = "1920",
                          .d2vHeightText = "1088",
                          .sourceAnalysisFailure = "DGIndex left no log"};
    });
    window.join();
    EXPECT_EQ(ThisJob().source.sourceWidthText, "720");
    EXPECT_EQ(ThisJob().source.sourceHeightText, "576");
    EXPECT_EQ(ThisJob().source.frameCountText, "1500");
    EXPECT_EQ(ThisJob().source.fpsText, "25.000");
    EXPECT_EQ(ThisJob().source.sourceAspect, "4:3");
    EXPECT_EQ(ThisJob().source.durationSeconds, 61);
    EXPECT_EQ(ThisJob().source.sourceType, SourceContainer);
    EXPECT_EQ(ThisJob().source.sourceFilter, 2);
    EXPECT_EQ(ThisJob().source.d2vWidthText, "720");
    EXPECT_EQ(ThisJob().source.d2vHeightText, "576");
    EXPECT_EQ(ThisJob().source.videoPid, "1011");
    EXPECT_EQ(ThisJob().source.sourceAnalysisFailure, "");
    // The job's own source properties stay its own.
    ThisJob().source.frameCountText = "1498";
  }
  EXPECT_EQ(ThisJob().source.sourceWidthText, "1920");
  EXPECT_EQ(ThisJob().source.frameCountText, "");
  EXPECT_EQ(ThisJob().source.sourceAspect, "16:9");
  EXPECT_EQ(ThisJob().source.sourceType, SourceDvdFolder);
  EXPECT_EQ(ThisJob().source.sourceFilter, 1);
}

TEST_F(JobRecordTest, ThePreviewReadingTheSourceBesideAJobFillsTheWindowsFactsOnly) {
  ThisJob().source = {.sourceWidthText = "720", .fpsText = "25.000", .sourceAspect = "4:3"};
  const std::unique_ptr<JobRecord> record = NewJobRecord();
  {
    const RunningJobScope job(*record);
    // The preview stores what MediaInfo says of the source on its own thread.
    std::thread preview([] { ApplyPictureValues({.aspect = "16:9", .width = "1280", .fps = "50.000"}); });
    preview.join();
    EXPECT_EQ(ThisJob().source.sourceAspect, "4:3");
    EXPECT_EQ(ThisJob().source.sourceWidthText, "720");
    EXPECT_EQ(ThisJob().source.fpsText, "25.000");
  }
  EXPECT_EQ(ThisJob().source.sourceAspect, "16:9");
  EXPECT_EQ(ThisJob().source.sourceWidthText, "1280");
  EXPECT_EQ(ThisJob().source.fpsText, "50.000");
}

// What one job finds and hands its later stages, set by the first of two
// jobs: the second starts from the first value.
struct HandedValue {
  const char* name;
  void (*set)(JobRecord&);
  bool (*isFirst)(const JobRecord&);
};

const HandedValue handedValues[] = {
    {"audio1SizeBytes", [](JobRecord& r) { r.audio1SizeBytes = 1.5e6f; },
     [](const JobRecord& r) { return r.audio1SizeBytes == 0; }},
    {"audio2SizeBytes", [](JobRecord& r) { r.audio2SizeBytes = 7e5f; },
     [](const JobRecord& r) { return r.audio2SizeBytes == 0; }},
    {"subtitleSizeBytes", [](JobRecord& r) { r.subtitleSizeBytes = 40960; },
     [](const JobRecord& r) { return r.subtitleSizeBytes == 0; }},
    {"muxedMoviePath", [](JobRecord& r) { r.muxedMoviePath = "/out/first.mkv"; },
     [](const JobRecord& r) { return r.muxedMoviePath.empty(); }},
    {"source.frameCountText", [](JobRecord& r) { r.source.frameCountText = "1500"; },
     [](const JobRecord& r) { return r.source.frameCountText.empty(); }},
    {"source.fpsText", [](JobRecord& r) { r.source.fpsText = "23.976"; },
     [](const JobRecord& r) { return r.source.fpsText.empty(); }},
    {"source.sourceAspect", [](JobRecord& r) { r.source.sourceAspect = "16:9"; },
     [](const JobRecord& r) { return r.source.sourceAspect.empty(); }},
    {"source.durationSeconds", [](JobRecord& r) { r.source.durationSeconds = 61; },
     [](const JobRecord& r) { return r.source.durationSeconds == 0; }},
    {"source.sourceExtension", [](JobRecord& r) { r.source.sourceExtension = "d2v"; },
     [](const JobRecord& r) { return r.source.sourceExtension.empty(); }},
    {"workDir", [](JobRecord& r) { r.workDir = "/out/temp/"; }, [](const JobRecord& r) { return r.workDir.empty(); }},
    {"encodedVideoFile", [](JobRecord& r) { r.encodedVideoFile = "movie.m4v"; },
     [](const JobRecord& r) { return r.encodedVideoFile.empty(); }},
    {"encodedTotalBytes", [](JobRecord& r) { r.encodedTotalBytes = 5.2e6f; },
     [](const JobRecord& r) { return r.encodedTotalBytes == 0; }},
    {"encodedSizeBytes", [](JobRecord& r) { r.encodedSizeBytes = 4750034; },
     [](const JobRecord& r) { return r.encodedSizeBytes == 0; }},
    {"size.fileSizeMbText", [](JobRecord& r) { r.size.fileSizeMbText = "4096"; },
     [](const JobRecord& r) { return r.size.fileSizeMbText.empty(); }},
    {"size.mediaSizeMb", [](JobRecord& r) { r.size.mediaSizeMb = 700; },
     [](const JobRecord& r) { return r.size.mediaSizeMb == 0; }},
    {"size.totalSizeMbText", [](JobRecord& r) { r.size.totalSizeMbText = "1400"; },
     [](const JobRecord& r) { return r.size.totalSizeMbText.empty(); }},
    {"size.targetSizeBytes", [](JobRecord& r) { r.size.targetSizeBytes = 1.468e9f; },
     [](const JobRecord& r) { return r.size.targetSizeBytes == 0; }},
    {"size.sliceCount", [](JobRecord& r) { r.size.sliceCount = 2; },
     [](const JobRecord& r) { return r.size.sliceCount == 1; }},
    {"videoBitrate", [](JobRecord& r) { r.videoBitrate = "1480"; },
     [](const JobRecord& r) { return r.videoBitrate.empty(); }},
    {"sizeWindowLow", [](JobRecord& r) { r.sizeWindowLow = 9.9e5f; },
     [](const JobRecord& r) { return r.sizeWindowLow == 0; }},
    {"sizeWindowHigh", [](JobRecord& r) { r.sizeWindowHigh = 1.1e6f; },
     [](const JobRecord& r) { return r.sizeWindowHigh == 0; }},
    {"profileTagValue", [](JobRecord& r) { r.profileTagValue = "Constant Quantizer"; },
     [](const JobRecord& r) { return r.profileTagValue.empty(); }},
    {"encodingModeCode", [](JobRecord& r) { r.encodingModeCode = "3"; },
     [](const JobRecord& r) { return r.encodingModeCode.empty(); }},
    {"predictedCrf", [](JobRecord& r) { r.predictedCrf = "21.5"; },
     [](const JobRecord& r) { return r.predictedCrf.empty(); }},
    {"qualityQuantizer", [](JobRecord& r) { r.qualityQuantizer = "23"; },
     [](const JobRecord& r) { return r.qualityQuantizer == "18"; }},
    {"ratefactorFromLog", [](JobRecord& r) { r.ratefactorFromLog = "22.1"; },
     [](const JobRecord& r) { return r.ratefactorFromLog.empty(); }},
    {"qmtrimFlag", [](JobRecord& r) { r.qmtrimFlag = "y"; }, [](const JobRecord& r) { return r.qmtrimFlag == "n"; }},
    {"x264Options", [](JobRecord& r) { r.x264Options = " --crf 21"; },
     [](const JobRecord& r) { return r.x264Options.empty(); }},
    {"x264StatsText", [](JobRecord& r) { r.x264StatsText = "\nx264 [info]: frame I:2"; },
     [](const JobRecord& r) { return r.x264StatsText.empty(); }},
    {"textLine", [](JobRecord& r) { r.textLine = "--pass 2 --bitrate 900"; },
     [](const JobRecord& r) { return r.textLine.empty(); }},
    {"x264FailureText", [](JobRecord& r) { r.x264FailureText = "x264 ended with exit code 1"; },
     [](const JobRecord& r) { return r.x264FailureText.empty(); }},
    {"xvidOptions", [](JobRecord& r) { r.xvidOptions = " -bitrate 900"; },
     [](const JobRecord& r) { return r.xvidOptions.empty(); }},
    {"xvidContainerSwitch", [](JobRecord& r) { r.xvidContainerSwitch = "-avi "; },
     [](const JobRecord& r) { return r.xvidContainerSwitch.empty(); }},
    {"xvidTestQuantizer", [](JobRecord& r) { r.xvidTestQuantizer = "4"; },
     [](const JobRecord& r) { return r.xvidTestQuantizer.empty(); }},
    {"xvidIFrameCount", [](JobRecord& r) { r.xvidIFrameCount = 3; },
     [](const JobRecord& r) { return r.xvidIFrameCount == 0; }},
    {"xvidPFrameCount", [](JobRecord& r) { r.xvidPFrameCount = 40; },
     [](const JobRecord& r) { return r.xvidPFrameCount == 0; }},
    {"xvidBFrameCount", [](JobRecord& r) { r.xvidBFrameCount = 80; },
     [](const JobRecord& r) { return r.xvidBFrameCount == 0; }},
    {"xvidIQuantAverage", [](JobRecord& r) { r.xvidIQuantAverage = 2.5f; },
     [](const JobRecord& r) { return r.xvidIQuantAverage == 0; }},
    {"xvidPQuantAverage", [](JobRecord& r) { r.xvidPQuantAverage = 3.5f; },
     [](const JobRecord& r) { return r.xvidPQuantAverage == 0; }},
    {"xvidBQuantAverage", [](JobRecord& r) { r.xvidBQuantAverage = 4.5f; },
     [](const JobRecord& r) { return r.xvidBQuantAverage == 0; }},
    {"divxOptions", [](JobRecord& r) { r.divxOptions = " -br 900000"; },
     [](const JobRecord& r) { return r.divxOptions.empty(); }},
    {"divx264Options", [](JobRecord& r) { r.divx264Options = " -br 900"; },
     [](const JobRecord& r) { return r.divx264Options.empty(); }},
    {"ffmpegPictureOptions", [](JobRecord& r) { r.ffmpegPictureOptions = " -vf crop=640:360:0:60"; },
     [](const JobRecord& r) { return r.ffmpegPictureOptions.empty(); }},
    {"ffmpegAudioOptions", [](JobRecord& r) { r.ffmpegAudioOptions = " -ab 128000"; },
     [](const JobRecord& r) { return r.ffmpegAudioOptions.empty(); }},
    {"mpeg2CpuOption", [](JobRecord& r) { r.mpeg2CpuOption = ",cpu=4"; },
     [](const JobRecord& r) { return r.mpeg2CpuOption.empty(); }},
    {"tfmPostProcess", [](JobRecord& r) { r.tfmPostProcess = "PP=2"; },
     [](const JobRecord& r) { return r.tfmPostProcess.empty(); }},
    {"colourMatrixCode", [](JobRecord& r) { r.colourMatrixCode = "7"; },
     [](const JobRecord& r) { return r.colourMatrixCode.empty(); }},
    {"detectedFieldOrder", [](JobRecord& r) { r.detectedFieldOrder = 1; },
     [](const JobRecord& r) { return r.detectedFieldOrder == -1; }},
    {"interlace.analysedSections", [](JobRecord& r) { r.interlace.analysedSections = 60; },
     [](const JobRecord& r) { return r.interlace.analysedSections == 0; }},
    {"interlace.progressiveSections", [](JobRecord& r) { r.interlace.progressiveSections = 12; },
     [](const JobRecord& r) { return r.interlace.progressiveSections == 0; }},
    {"interlace.interlacedSections", [](JobRecord& r) { r.interlace.interlacedSections = 40; },
     [](const JobRecord& r) { return r.interlace.interlacedSections == 0; }},
    {"interlace.telecinedSections", [](JobRecord& r) { r.interlace.telecinedSections = 8; },
     [](const JobRecord& r) { return r.interlace.telecinedSections == 0; }},
    {"interlace.sectionsCombed1", [](JobRecord& r) { r.interlace.sectionsCombed1 = 5; },
     [](const JobRecord& r) { return r.interlace.sectionsCombed1 == 0; }},
    {"interlace.sectionsCombed5", [](JobRecord& r) { r.interlace.sectionsCombed5 = 9; },
     [](const JobRecord& r) { return r.interlace.sectionsCombed5 == 0; }},
    {"interlace.sectionCombedFrames", [](JobRecord& r) { r.interlace.sectionCombedFrames = 3; },
     [](const JobRecord& r) { return r.interlace.sectionCombedFrames == 0; }},
    {"interlace.sectionSecondFlagFrames", [](JobRecord& r) { r.interlace.sectionSecondFlagFrames = 4; },
     [](const JobRecord& r) { return r.interlace.sectionSecondFlagFrames == 0; }},
    {"displayAspectText", [](JobRecord& r) { r.displayAspectText = "1.777778"; },
     [](const JobRecord& r) { return r.displayAspectText.empty(); }},
    {"outputFileName", [](JobRecord& r) { r.outputFileName = "first.mkv"; },
     [](const JobRecord& r) { return r.outputFileName.empty(); }},
    {"mkvAspectSwitch", [](JobRecord& r) { r.mkvAspectSwitch = "--aspect-ratio -1:1.777778 "; },
     [](const JobRecord& r) { return r.mkvAspectSwitch.empty(); }},
    {"mp4ParSwitch", [](JobRecord& r) { r.mp4ParSwitch = ":par=1.777778 "; },
     [](const JobRecord& r) { return r.mp4ParSwitch.empty(); }},
    {"mkvTitleSwitch", [](JobRecord& r) { r.mkvTitleSwitch = " --title \"First\""; },
     [](const JobRecord& r) { return r.mkvTitleSwitch.empty(); }},
    {"subtitleMuxSwitches", [](JobRecord& r) { r.subtitleMuxSwitches = " -add \"movie.idx\" "; },
     [](const JobRecord& r) { return r.subtitleMuxSwitches.empty(); }},
    {"videoStreamFile", [](JobRecord& r) { r.videoStreamFile = "movie.264"; },
     [](const JobRecord& r) { return r.videoStreamFile.empty(); }},
    {"mkvDisplaySizeSwitch", [](JobRecord& r) { r.mkvDisplaySizeSwitch = " --display-dimensions 0:640x360 "; },
     [](const JobRecord& r) { return r.mkvDisplaySizeSwitch.empty(); }},
    {"mp4DeviceSwitch", [](JobRecord& r) { r.mp4DeviceSwitch = " -ipod "; },
     [](const JobRecord& r) { return r.mp4DeviceSwitch.empty(); }},
    {"audioInput1", [](JobRecord& r) { r.audioInput1 = "movie.ac3"; },
     [](const JobRecord& r) { return r.audioInput1.empty(); }},
    {"audioInput2", [](JobRecord& r) { r.audioInput2 = "movie T02 DELAY 200ms.mp2"; },
     [](const JobRecord& r) { return r.audioInput2.empty(); }},
    {"audioOutput1", [](JobRecord& r) { r.audioOutput1 = "movie.mp4"; },
     [](const JobRecord& r) { return r.audioOutput1.empty(); }},
    {"audioOutput2", [](JobRecord& r) { r.audioOutput2 = "audio2.mp3"; },
     [](const JobRecord& r) { return r.audioOutput2.empty(); }},
    {"audioOutputType1", [](JobRecord& r) { r.audioOutputType1 = "mp4"; },
     [](const JobRecord& r) { return r.audioOutputType1.empty(); }},
    {"audioOutputType2", [](JobRecord& r) { r.audioOutputType2 = "ac3"; },
     [](const JobRecord& r) { return r.audioOutputType2.empty(); }},
    {"audioDelayMs1", [](JobRecord& r) { r.audioDelayMs1 = -120; },
     [](const JobRecord& r) { return r.audioDelayMs1 == 0; }},
    {"audioDelayMs2", [](JobRecord& r) { r.audioDelayMs2 = 200; },
     [](const JobRecord& r) { return r.audioDelayMs2 == 0; }},
    {"audioDecodedFrom1", [](JobRecord& r) { r.audioDecodedFrom1 = "movie.dts"; },
     [](const JobRecord& r) { return r.audioDecodedFrom1.empty(); }},
    {"audioDecodedFrom2", [](JobRecord& r) { r.audioDecodedFrom2 = "movie.thd"; },
     [](const JobRecord& r) { return r.audioDecodedFrom2.empty(); }},
    {"scriptedAudioCodec", [](JobRecord& r) { r.scriptedAudioCodec = "Lame"; },
     [](const JobRecord& r) { return r.scriptedAudioCodec.empty(); }},
    {"audioBitrateValue", [](JobRecord& r) { r.audioBitrateValue = "128000"; },
     [](const JobRecord& r) { return r.audioBitrateValue.empty(); }},
    {"renamedAudioFile", [](JobRecord& r) { r.renamedAudioFile = "movie_.ac3"; },
     [](const JobRecord& r) { return r.renamedAudioFile.empty(); }},
    {"audioFileCounter", [](JobRecord& r) { r.audioFileCounter = 3; },
     [](const JobRecord& r) { return r.audioFileCounter == 0; }},
    {"audioScriptFile", [](JobRecord& r) { r.audioScriptFile = stderr; },
     [](const JobRecord& r) { return r.audioScriptFile == nullptr; }},
    {"dgindexInputName", [](JobRecord& r) { r.dgindexInputName = "movie.m2v"; },
     [](const JobRecord& r) { return r.dgindexInputName.empty(); }},
    {"jobWorkFolder",
     [](JobRecord& r) {
       r.jobWorkFolder = {1, 2, true};
     },
     [](const JobRecord& r) { return !r.jobWorkFolder.known; }},
    {"jobSource",
     [](JobRecord& r) {
       r.jobSource = {1, 3, true};
     },
     [](const JobRecord& r) { return !r.jobSource.known; }},
    {"jobSourceName",
     [](JobRecord& r) {
       r.jobSourceName = {1, 4, true};
     },
     [](const JobRecord& r) { return !r.jobSourceName.known; }},
    {"source.sourcePath", [](JobRecord& r) { r.source.sourcePath = "/out/temp/VTS_01_1.VOB"; },
     [](const JobRecord& r) { return r.source.sourcePath.empty(); }},
    {"source.dvdIfoPath", [](JobRecord& r) { r.source.dvdIfoPath = "/dvd/VIDEO_TS/VTS_01_0.IFO"; },
     [](const JobRecord& r) { return r.source.dvdIfoPath.empty(); }},
    {"source.d2vWidthText", [](JobRecord& r) { r.source.d2vWidthText = "720"; },
     [](const JobRecord& r) { return r.source.d2vWidthText.empty(); }},
    {"source.d2vHeightText", [](JobRecord& r) { r.source.d2vHeightText = "480"; },
     [](const JobRecord& r) { return r.source.d2vHeightText.empty(); }},
    {"source.scratchText2", [](JobRecord& r) { r.source.scratchText2 = "vc1"; },
     [](const JobRecord& r) { return r.source.scratchText2.empty(); }},
    {"source.scratchText3", [](JobRecord& r) { r.source.scratchText3 = "transportstream"; },
     [](const JobRecord& r) { return r.source.scratchText3.empty(); }},
    {"source.vc1Demuxed", [](JobRecord& r) { r.source.vc1Demuxed = 1; },
     [](const JobRecord& r) { return r.source.vc1Demuxed == 0; }},
    {"source.videoPid", [](JobRecord& r) { r.source.videoPid = "1011"; },
     [](const JobRecord& r) { return r.source.videoPid.empty(); }},
    {"source.videoPidCount", [](JobRecord& r) { r.source.videoPidCount = 2; },
     [](const JobRecord& r) { return r.source.videoPidCount == 0; }},
    {"source.sourceType", [](JobRecord& r) { r.source.sourceType = SourceAvcM2ts; },
     [](const JobRecord& r) { return r.source.sourceType == SourceMpegProgram; }},
    {"source.sourceFilter", [](JobRecord& r) { r.source.sourceFilter = 4; },
     [](const JobRecord& r) { return r.source.sourceFilter == 1; }},
    {"source.audioStreamTable",
     [](JobRecord& r) {
       r.source.audioStreamTable = {"", "1100 ac3"};
     },
     [](const JobRecord& r) { return r.source.audioStreamTable.empty(); }},
    {"source.mediaStreamSlot", [](JobRecord& r) { r.source.mediaStreamSlot = 2; },
     [](const JobRecord& r) { return r.source.mediaStreamSlot == 0; }},
    {"source.audioStreamCount", [](JobRecord& r) { r.source.audioStreamCount = 3; },
     [](const JobRecord& r) { return r.source.audioStreamCount == 0; }},
    {"workFolderNotice",
     [](JobRecord& r) { r.workFolderNotice = "The folder /out/temp is a file: the job works in /out/temp_1/ instead"; },
     [](const JobRecord& r) { return r.workFolderNotice.empty(); }},
    {"unavailableStage", [](JobRecord& r) { r.unavailableStage = "RunVfwEncode"; },
     [](const JobRecord& r) { return r.unavailableStage.empty(); }},
    {"unavailableReason", [](JobRecord& r) { r.unavailableReason = "there are no VFW codecs on this system"; },
     [](const JobRecord& r) { return r.unavailableReason.empty(); }},
    {"jobFailure", [](JobRecord& r) { r.jobFailure = "mux: mkvmerge ended with exit code 2"; },
     [](const JobRecord& r) { return r.jobFailure.empty(); }},
    {"runningStage", [](JobRecord& r) { r.runningStage = "mux"; },
     [](const JobRecord& r) { return r.runningStage.empty(); }},
    {"jobRescues", [](JobRecord& r) { r.jobRescues = "the video was encoded by ffmpeg"; },
     [](const JobRecord& r) { return r.jobRescues.empty(); }},
    {"jobSizeVerdict", [](JobRecord& r) { r.jobSizeVerdict = "the movie is 12% larger than its target"; },
     [](const JobRecord& r) { return r.jobSizeVerdict.empty(); }},
    {"logTimeText", [](JobRecord& r) { r.logTimeText = "12:34:56"; },
     [](const JobRecord& r) { return r.logTimeText.empty(); }},
    {"windowEnumStarted", [](JobRecord& r) { r.windowEnumStarted = 1; },
     [](const JobRecord& r) { return r.windowEnumStarted == 0; }},
    {"windowEnumHandle", [](JobRecord& r) { r.windowEnumHandle = 7; },
     [](const JobRecord& r) { return r.windowEnumHandle == 0; }},
    {"windowTitle", [](JobRecord& r) { r.windowTitle = "/app/exe/encoder/x264.exe"; },
     [](const JobRecord& r) { return r.windowTitle.empty(); }},
    {"matchedWindowTitle", [](JobRecord& r) { r.matchedWindowTitle = "/app/exe/encoder/x264.exe"; },
     [](const JobRecord& r) { return r.matchedWindowTitle.empty(); }},
    {"windowMatched", [](JobRecord& r) { r.windowMatched = 1; },
     [](const JobRecord& r) { return r.windowMatched == 0; }},
    {"startupShowWindow", [](JobRecord& r) { r.startupShowWindow = 6; },
     [](const JobRecord& r) { return r.startupShowWindow == 0; }},
    {"idleProgram", [](JobRecord& r) { r.idleProgram = 3; }, [](const JobRecord& r) { return r.idleProgram == 0; }},
    {"avsEnvironment", [](JobRecord& r) { r.avsEnvironment = 4; },
     [](const JobRecord& r) { return r.avsEnvironment == 0; }},
    {"avsClip", [](JobRecord& r) { r.avsClip = 5; }, [](const JobRecord& r) { return r.avsClip == 0; }},
    {"avsImportText", [](JobRecord& r) { r.avsImportText = "Import(\"/out/temp/movie.avs\")"; },
     [](const JobRecord& r) { return r.avsImportText.empty(); }},
    {"avsOutputWidth", [](JobRecord& r) { r.avsOutputWidth = "640"; },
     [](const JobRecord& r) { return r.avsOutputWidth.empty(); }},
    {"avsOutputHeight", [](JobRecord& r) { r.avsOutputHeight = "352"; },
     [](const JobRecord& r) { return r.avsOutputHeight.empty(); }},
    {"dvdDrive", [](JobRecord& r) { r.dvdDrive = "/media/cdrom0/VIDEO_TS/"; },
     [](const JobRecord& r) { return r.dvdDrive.empty(); }},
    {"dvdVideoTsDir", [](JobRecord& r) { r.dvdVideoTsDir = "/media/cdrom0/VIDEO_TS/"; },
     [](const JobRecord& r) { return r.dvdVideoTsDir.empty(); }},
    {"source.sourceAnalysisFailure", [](JobRecord& r) { r.source.sourceAnalysisFailure = "cannot start bbSummary"; },
     [](const JobRecord& r) { return r.source.sourceAnalysisFailure.empty(); }},
    {"messageAnswer", [](JobRecord& r) { r.messageAnswer = gui::ResultYes; },
     [](const JobRecord& r) { return r.messageAnswer == 0; }},
};

TEST_F(JobRecordTest, AValueTheFirstJobFoundIsNotSeenByTheSecond) {
  for (const HandedValue& value : handedValues) {
    {
      const std::unique_ptr<JobRecord> first = NewJobRecord();
      const RunningJobScope job(*first);
      value.set(ThisJob());
    }
    EXPECT_TRUE(value.isFirst(ThisJob())) << value.name << " reached the window's record";
    const std::unique_ptr<JobRecord> second = NewJobRecord();
    const RunningJobScope job(*second);
    EXPECT_TRUE(value.isFirst(ThisJob())) << value.name << " leaked into the next job";
  }
}

}  // namespace
}  // namespace tolvana
