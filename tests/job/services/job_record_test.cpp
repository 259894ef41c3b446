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
    {"source.audioStreamTable",
     [](JobRecord& r) {
       r.source.audioStreamTable = {"", "1100 ac3"};
     },
     [](const JobRecord& r) { return r.source.audioStreamTable.empty(); }},
    {"source.mediaStreamSlot", [](JobRecord& r) { r.source.mediaStreamSlot = 2; },
     [](const JobRecord& r) { return r.source.mediaStreamSlot == 0; }},
    {"source.audioStreamCount", [](JobRecord& r) { r.source.audioStreamCount = 3; },
     [](const JobRecord& r) { return r.source.audioStreamCount == 0; }},
    {"source.sourceAnalysisFailure", [](JobRecord& r) { r.source.sourceAnalysisFailure = "cannot start bbSummary"; },
     [](const JobRecord& r) { return r.source.sourceAnalysisFailure.empty(); }},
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
