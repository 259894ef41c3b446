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
                      .durationSeconds = 61};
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
                          .durationSeconds = 3};
    });
    window.join();
    EXPECT_EQ(ThisJob().source.sourceWidthText, "720");
    EXPECT_EQ(ThisJob().source.sourceHeightText, "576");
    EXPECT_EQ(ThisJob().source.frameCountText, "1500");
    EXPECT_EQ(ThisJob().source.fpsText, "25.000");
    EXPECT_EQ(ThisJob().source.sourceAspect, "4:3");
    EXPECT_EQ(ThisJob().source.durationSeconds, 61);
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
