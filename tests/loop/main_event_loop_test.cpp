// The main event loop under the headless toolkit: a scripted sequence of
// user actions, the reactions of the loop's own rows, dropped files, the
// hidden options and the window's close.
#include "app/main_event_loop.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <set>
#include <thread>

#include "app/preview_window.h"
#include "app/queue_runner.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/tool_progress_line.h"
#include "job/encoding_job.h"
#include "job/job_test_window.h"
#include "job/services/job_record.h"
#include "job/services/job_threads.h"
#include "job/stage_recorder.h"
#include "job/work_folder.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/process/process.h"
#include "platform/system/system.h"

namespace tolvana {
namespace {

using testing::MakeTempFolder;
using testing::RemoveTempFolder;
using testing::stageActions;
using testing::stageCalls;
using testing::WriteFileBytes;

// Waits until the condition holds; false when it never does.
bool Eventually(const std::function<bool()>& condition) {
  for (int i = 0; i < 4000; ++i) {
    if (condition()) return true;
    SleepMilliseconds(5);
  }
  return condition();
}

class MainEventLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing::UsePowerDryRun());
    testing::BuildJobTestWindow();
    root = MakeTempFolder("loop");
    appDir = root + "app/";
    toolsDir = appDir + "exe/";
    CreateDirectory(appDir);
    CreateDirectory(toolsDir);
    CreateDirectory(toolsDir + "encoder");
    outputDir = root;
    ThisJob().workDir = root;
    batchMode = "n";
    commandLineAfter = "";
    vfwEnabled = "";
    hcencEnabled = "";
    versionText = "0.98.3";
    testing::RecordStages();
    gui::ClearShownMessages();
  }
  void TearDown() override {
    StopLoop();
    testing::RestoreStages();
    testing::CloseJobTestWindow();
    RemoveTempFolder(root);
  }
  void StartLoop() {
    loop = std::thread([this] { exitCode = RunMainEventLoop(); });
  }
  // Closes the window and waits for the loop to return.
  void StopLoop() {
    if (!loop.joinable()) return;
    gui::SimulateClose(WindowMain);
    loop.join();
  }
  static bool StatusIs(const std::string& text) { return gui::GetText(StatusBarMain) == text; }

  std::string root;
  std::thread loop;
  int exitCode = -1;
};

TEST_F(MainEventLoopTest, DropStartSecondStartAndClose) {
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  stageActions["ClassifySource"] = [&] {
    entered.set_value();
    released.wait();
  };
  StartLoop();

  // A drop on the source field: the first file is the new source.
  const std::string folder = root + "videos/";
  CreateDirectory(folder);
  ASSERT_TRUE(gui::SimulateDrop(GadgetSourceFile, {folder + "holiday.mkv", folder + "second.avi"}));
  ASSERT_TRUE(Eventually([] { return gui::GetText(GadgetOutputName) == "holiday"; }));
  EXPECT_EQ(gui::GetText(GadgetSourceFile), folder + "holiday.mkv");
  EXPECT_EQ(gui::GetText(GadgetOutputFolder), folder);

  // "Start Encoding" starts the job, which reads the dropped source's folder.
  ASSERT_TRUE(gui::SimulateClick(GadgetStartEncoding));
  entered.get_future().wait();
  EXPECT_TRUE(EncodingJobRunning());

  // A second "Start Encoding" while the job runs is refused.
  ASSERT_TRUE(gui::SimulateClick(GadgetStartEncoding));
  EXPECT_TRUE(Eventually([] { return StatusIs(JobAlreadyRunningText); }));

  release.set_value();
  ASSERT_TRUE(Eventually([] { return !EncodingJobRunning() && RunningThreadCount() == 0; }));
  EXPECT_EQ(std::count(stageCalls.begin(), stageCalls.end(), "ClassifySource"), 1);
  EXPECT_TRUE(FileExists(folder + "holiday.log")) << "the job logs beside the dropped source";

  // Closing the window ends the loop with exit code 0.
  StopLoop();
  EXPECT_EQ(exitCode, 0);
  EXPECT_NE(jobThread, 0);
  EXPECT_EQ(ThisJob().source.sourcePath, folder + "holiday.mkv");
  EXPECT_EQ(outputDir, folder);
  EXPECT_EQ(ThisJob().workDir, folder) << "reset after the job";
}

// While a stage's outside program runs, the status bar's second field shows
// the line its console shows last; the status bar's text stays the stage's,
// and the field is empty again once the job has ended.
TEST_F(MainEventLoopTest, TheToolsProgressLineShowsBesideTheStageText) {
  const std::string encoder = root + "encoder";
  WriteFileBytes(encoder,
                 "#!/bin/sh\n"
                 "printf 'x264 [info]: profile High, level 3.0\\n'\n"
                 "printf '[10.0%%] 10/100 frames, 25.00 fps, eta 0:00:04  \\r' >&2\n"
                 "printf '[20.0%%] 20/100 frames, 25.10 fps, eta 0:00:03  \\r' >&2\n"
                 "while [ ! -e \"$1\" ]; do sleep 0.02; done\n");
  ASSERT_EQ(chmod(encoder.c_str(), 0755), 0);
  std::promise<void> entered;
  stageActions["ClassifySource"] = [&] {
    gui::SetText(StatusBarMain, "Encoding video");
    const int run = StartProgramWithArguments(encoder, {root + "gate"}, root, programMinimise);
    entered.set_value();
    WaitProgram(run);
    CloseProgram(run);
  };
  StartLoop();
  ASSERT_TRUE(gui::SimulateClick(GadgetStartEncoding));
  entered.get_future().wait();
  EXPECT_TRUE(Eventually([] {
    return gui::GetStatusField(StatusBarMain, ToolProgressField) == "[20.0%] 20/100 frames, 25.10 fps, eta 0:00:03";
  })) << gui::GetStatusField(StatusBarMain, ToolProgressField);
  EXPECT_EQ(gui::GetText(StatusBarMain), "Encoding video");
  WriteFileBytes(root + "gate", "");
  ASSERT_TRUE(Eventually([] { return !EncodingJobRunning(); }));
  EXPECT_TRUE(Eventually([] { return gui::GetStatusField(StatusBarMain, ToolProgressField).empty(); }));
}

std::atomic<bool> queueMayEnd{false};
void QueueRunnerThatWaits(int) {
  while (!queueMayEnd) SleepMilliseconds(2);
}

// "Preview" starts the preview window on a thread of its own.
TEST_F(MainEventLoopTest, PreviewStartsThePreviewWindow) {
  const auto table = MainWindowDispatchTable();
  const auto row =
      std::find_if(table.begin(), table.end(), [](const DispatchRow& r) { return r.control == GadgetPreview; });
  ASSERT_NE(row, table.end());
  EXPECT_EQ(row->on, DispatchOn::AnyEvent);
  EXPECT_EQ(row->reaction, &StartPreviewWindow);
}

TEST_F(MainEventLoopTest, StartEncodingIsRefusedWhileTheQueueRuns) {
  queueMayEnd = false;
  batchThread = StartThread(QueueRunnerThatWaits, 1);
  ASSERT_NE(batchThread, 0);
  StartLoop();
  gui::SimulateClick(GadgetStartEncoding);
  EXPECT_TRUE(Eventually([] { return StatusIs(QueueRunningText); }));
  EXPECT_FALSE(EncodingJobRunning());
  queueMayEnd = true;
  ASSERT_TRUE(Eventually([] { return RunningThreadCount() == 0; }));
  EXPECT_TRUE(stageCalls.empty());
  batchThread = 0;
}

TEST_F(MainEventLoopTest, TestDeintStartsTheInterlaceTestOnAThreadOfItsOwn) {
  helperThread = 0;
  gui::CreateButton(GadgetTestDeint, WindowMain, 500, 0, 100, 20, "Test Deint");
  StartLoop();
  gui::SimulateClick(GadgetTestDeint);
  ASSERT_TRUE(Eventually([] { return helperThread != 0; }));
  ASSERT_TRUE(Eventually([] { return RunningThreadCount() == 0; }));
  EXPECT_FALSE(EncodingJobRunning());
  EXPECT_TRUE(stageCalls.empty());
  EXPECT_TRUE(FileExists(outputDir + "temp/" + WorkFolderMarker)) << "the next job takes the test's folder";
  helperThread = 0;
}

// Test Deint and a job refuse each other: the test would rewrite the job's
// work folder and its interlace verdicts.
TEST_F(MainEventLoopTest, TestDeintDuringAJobIsRefusedAndTheJobsFilesAreUntouched) {
  helperThread = 0;
  gui::CreateButton(GadgetTestDeint, WindowMain, 500, 0, 100, 20, "Test Deint");
  std::promise<void> entered, release;
  std::shared_future<void> released = release.get_future().share();
  std::string jobWorkDir, jobWorkDirAfterTheClick;
  stageActions["ClassifySource"] = [&] {
    jobWorkDir = ThisJob().workDir;
    WriteFileBytes(ThisJob().workDir + "movie.avs", "the job's script");
    entered.set_value();
    released.wait();
    jobWorkDirAfterTheClick = ThisJob().workDir;
  };
  StartLoop();
  ASSERT_TRUE(gui::SimulateClick(GadgetStartEncoding));
  entered.get_future().wait();
  // The window's own folder, which the job's work folder is not.
  const std::string windowWorkDir = ThisJob().workDir;
  EXPECT_NE(windowWorkDir, jobWorkDir);
  gui::SimulateClick(GadgetTestDeint);
  EXPECT_TRUE(Eventually([] { return StatusIs(TestDeintRefusedText); }));
  EXPECT_EQ(helperThread, 0) << "no test was started";
  EXPECT_EQ(ThisJob().workDir, windowWorkDir);
  release.set_value();
  ASSERT_TRUE(Eventually([] { return !EncodingJobRunning() && RunningThreadCount() == 0; }));
  EXPECT_EQ(jobWorkDirAfterTheClick, jobWorkDir);
  EXPECT_EQ(testing::ReadFileBytes(jobWorkDir + "movie.avs"), "the job's script");
}

std::atomic<bool> testMayEnd{false};
void InterlaceTestThatWaits(int) {
  while (!testMayEnd) SleepMilliseconds(2);
}

TEST_F(MainEventLoopTest, AJobOrTheQueueStartedDuringTheInterlaceTestIsRefused) {
  testMayEnd = false;
  ASSERT_NE(StartInterlaceTestThread(InterlaceTestThatWaits), 0);
  EXPECT_TRUE(InterlaceTestRunning());
  EXPECT_FALSE(EncodingJobRunning());
  EXPECT_EQ(StartInterlaceTestThread(InterlaceTestThatWaits), 0) << "one test at a time";
  StartLoop();
  gui::SimulateClick(GadgetStartEncoding);
  EXPECT_TRUE(Eventually([] { return StatusIs(InterlaceTestRunningText); }));
  gui::SetText(StatusBarMain, "");
  gui::SimulateClick(GadgetStartQueue);
  EXPECT_TRUE(Eventually([] { return StatusIs(InterlaceTestRunningText); }));
  EXPECT_FALSE(QueueRunning());
  testMayEnd = true;
  ASSERT_TRUE(Eventually([] { return !InterlaceTestRunning() && RunningThreadCount() == 0; }));
  EXPECT_TRUE(stageCalls.empty()) << "no job ran";
}

TEST_F(MainEventLoopTest, ClosingTheWindowDuringAJobEndsTheProgramAtOnce) {
  EXPECT_EXIT(
      {
        stageActions["ClassifySource"] = [] { std::promise<void>().get_future().wait(); };
        gui::SimulateClick(GadgetStartEncoding);
        gui::SimulateClose(WindowMain);
        RunMainEventLoop();
        std::exit(3);  // not reached: the loop ends the program
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(MainEventLoopTest, TheCheckBoxesOfManualCropEnableTheirFields) {
  StartLoop();
  const int six[] = {GadgetCropTop,   GadgetCropBottom,  GadgetCropLeft,
                     GadgetCropRight, GadgetManualWidth, GadgetManualHeight};
  for (const int field : six) gui::DisableControl(field, true);
  gui::SimulateClick(GadgetManualCropResize);  // on
  ASSERT_TRUE(Eventually([&] { return !gui::IsControlDisabled(GadgetManualHeight); }));
  for (const int field : six) EXPECT_FALSE(gui::IsControlDisabled(field)) << field;

  gui::SimulateClick(GadgetManualCrop);  // on: the crop fields stay enabled
  gui::SimulateClick(GadgetManualCrop);  // off: the four crop fields go
  ASSERT_TRUE(Eventually([] { return gui::IsControlDisabled(GadgetCropRight); }));
  for (const int field : {GadgetCropTop, GadgetCropBottom, GadgetCropLeft}) EXPECT_TRUE(gui::IsControlDisabled(field));
  EXPECT_FALSE(gui::IsControlDisabled(GadgetManualWidth));

  gui::SimulateClick(GadgetManualCropResize);  // off: all six go
  ASSERT_TRUE(Eventually([] { return gui::IsControlDisabled(GadgetManualHeight); }));
  EXPECT_TRUE(gui::IsControlDisabled(GadgetManualWidth));
}

TEST_F(MainEventLoopTest, AnamorphicSetsTheWidthOnEveryClick) {
  StartLoop();
  for (int click = 0; click < 2; ++click) {
    gui::SetText(GadgetOutputWidth, "640");
    gui::SimulateClick(GadgetAnamorphic);
    EXPECT_TRUE(Eventually([] { return gui::GetText(GadgetOutputWidth) == "AutoCrop Only"; })) << click;
  }
}

TEST_F(MainEventLoopTest, WidthOriginalAndResizerNoneShowTheHint) {
  StartLoop();
  gui::SimulateTyping(GadgetOutputWidth, "Original");
  EXPECT_TRUE(Eventually([] { return StatusIs(AnamorphicHintText); }));
  gui::SimulateTyping(GadgetOutputWidth, "640");
  EXPECT_TRUE(Eventually([] { return StatusIs(""); }));
  gui::SimulateTyping(GadgetResizer, "NONE");
  EXPECT_TRUE(Eventually([] { return StatusIs(AnamorphicHintText); }));
  gui::SimulateTyping(GadgetResizer, "LanczosResize");
  EXPECT_TRUE(Eventually([] { return StatusIs(""); }));
}

TEST_F(MainEventLoopTest, AComboReactsOnlyToAChosenItem) {
  gui::CreateEditableCombo(GadgetFfmpegEncoding, WindowMain, 500, 500, 100, 20);
  gui::AddItem(GadgetFfmpegEncoding, -1, "NONE");
  gui::AddItem(GadgetFfmpegEncoding, -1, "FLV");
  gui::SetText(GadgetAudioCodec1, "AAC");
  StartLoop();
  gui::SimulateTyping(GadgetFfmpegEncoding, "FLV");  // typed: no choice
  gui::SimulateClick(GadgetAnamorphic);              // handled after it
  ASSERT_TRUE(Eventually([] { return gui::GetText(GadgetOutputWidth) == "AutoCrop Only"; }));
  EXPECT_EQ(gui::GetText(GadgetAudioCodec1), "AAC");
  gui::SimulateChoose(GadgetFfmpegEncoding, 1);
  EXPECT_TRUE(Eventually([] { return gui::GetText(GadgetAudioCodec1) == "LAME"; }));
}

TEST_F(MainEventLoopTest, TheManualSizeIsCheckedOnEveryChange) {
  StartLoop();
  gui::SetText(GadgetManualHeight, "576");
  gui::SimulateTyping(GadgetManualWidth, "719");
  EXPECT_TRUE(Eventually([] { return gui::GetText(GadgetTrimOrModText) == "NO!"; }));
  gui::SimulateTyping(GadgetManualWidth, "720");
  EXPECT_TRUE(Eventually([] { return gui::GetText(GadgetTrimOrModText) == "MOD16"; }));
}

TEST_F(MainEventLoopTest, ACancelledSaveConfigurationRequesterSavesNothing) {
  StartLoop();
  gui::QueueRequesterAnswer("");
  sampleIniPath = "left over";
  gui::SimulateClick(GadgetSavePreset);
  gui::SimulateClick(GadgetAnamorphic);  // handled after it
  ASSERT_TRUE(Eventually([] { return gui::GetText(GadgetOutputWidth) == "AutoCrop Only"; }));
  EXPECT_EQ(sampleIniPath, "");
  EXPECT_TRUE(ListDirectory(appDir, "*.ini").empty());
}

TEST_F(MainEventLoopTest, CtrlF9AddsVfwSupportOnceWhenAvs2aviIsThere) {
  StartLoop();
  const int ctrlF9 = gui::ShortcutControl | gui::ShortcutF(9);
  ASSERT_TRUE(Eventually([&] { return gui::SimulateShortcut(WindowMain, ctrlF9); }));
  ASSERT_TRUE(Eventually([] { return gui::ShownMessages().size() == 1; }));
  EXPECT_EQ(gui::ShownMessages()[0], "Tolvana - Hidden Options\nWarning avs2avi.exe is missing in " + toolsDir +
                                         "encoder folder. Removed VFW Support");
  EXPECT_EQ(vfwEnabled, "");

  WriteFileBytes(toolsDir + "encoder/avs2avi.exe", "");
  gui::SimulateShortcut(WindowMain, ctrlF9);
  ASSERT_TRUE(Eventually([] { return gui::ShownMessages().size() == 2; }));
  EXPECT_EQ(gui::ShownMessages()[1], "Tolvana - Hidden Options\nAdded VFW Support");
  EXPECT_EQ(vfwEnabled, "s");

  gui::SimulateShortcut(WindowMain, ctrlF9);  // once on, nothing more
  gui::SimulateClick(GadgetAnamorphic);       // a later event, to know the shortcut was handled
  ASSERT_TRUE(Eventually([] { return gui::GetText(GadgetOutputWidth) == "AutoCrop Only"; }));
  EXPECT_EQ(gui::ShownMessages().size(), 2u);
}

TEST_F(MainEventLoopTest, CtrlF10RenamesTheHcencReleaseAndAddsItsSupport) {
  WriteFileBytes(toolsDir + "encoder/HCenc_022.exe", "hcenc");
  StartLoop();
  const int ctrlF10 = gui::ShortcutControl | gui::ShortcutF(10);
  ASSERT_TRUE(Eventually([&] { return gui::SimulateShortcut(WindowMain, ctrlF10); }));
  ASSERT_TRUE(Eventually([] { return gui::ShownMessages().size() == 1; }));
  EXPECT_EQ(gui::ShownMessages()[0], "Tolvana - Hidden Options\nAdded HCEnc Support");
  EXPECT_EQ(hcencEnabled, "s");
  EXPECT_TRUE(FileExists(toolsDir + "encoder/HCenc.exe"));
  EXPECT_FALSE(FileExists(toolsDir + "encoder/HCenc_022.exe"));
}

TEST(HiddenHcenc, WithoutAnyReleaseTheSupportStaysOff) {
  const std::string root = MakeTempFolder("hcenc");
  toolsDir = root;
  CreateDirectory(toolsDir + "encoder");
  hcencEnabled = "";
  gui::InitGui(gui::BackendChoice::Headless);
  gui::ClearShownMessages();
  EnableHiddenHcenc();
  ASSERT_EQ(gui::ShownMessages().size(), 1u);
  EXPECT_EQ(gui::ShownMessages()[0], "Tolvana - Hidden Options\nWarning Hcenc.exe is missing in " + toolsDir +
                                         "encoder folder. Removed HCenc Support");
  EXPECT_EQ(hcencEnabled, "");
  // With HCenc.exe there already, a release beside it is left as it is.
  WriteFileBytes(toolsDir + "encoder/HCenc.exe", "old");
  WriteFileBytes(toolsDir + "encoder/HCenc_021.exe", "new");
  EnableHiddenHcenc();
  EXPECT_EQ(hcencEnabled, "s");
  EXPECT_EQ(testing::ReadFileBytes(toolsDir + "encoder/HCenc.exe"), "old");
  EXPECT_TRUE(FileExists(toolsDir + "encoder/HCenc_021.exe"));
  gui::ShutdownGui();
  RemoveTempFolder(root);
}

class DivisibilityTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::BuildJobTestWindow(); }
  void TearDown() override { testing::CloseJobTestWindow(); }
};

TEST_F(DivisibilityTest, ColoursAndTextFollowTheLargestCommonStep) {
  const int red = gui::Rgb(255, 0, 0), blue = gui::Rgb(0, 153, 255), green = gui::Rgb(0, 204, 51);
  const struct {
    const char* width;
    const char* height;
    const char* text;
    int colour;
  } cases[] = {
      {"720", "576", "MOD16", green}, {"720", "480", "MOD16", green},  {"704", "396", "MOD4", blue},
      {"719", "576", "NO!", red},     {"", "", "MOD16", green},        {"720", "578", "MOD2", blue},
      {"712", "400", "MOD8", blue},   {" 720", "abc", "MOD16", green}, {"+720", "575", "NO!", red},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.width) + " x " + c.height);
    gui::SetText(GadgetManualWidth, c.width);
    gui::SetText(GadgetManualHeight, c.height);
    CheckManualSizeDivisibility();
    EXPECT_EQ(gui::GetText(GadgetTrimOrModText), c.text);
    EXPECT_EQ(gui::GetControlColour(GadgetTrimOrModText, gui::ColourPart::Back), c.colour);
    EXPECT_EQ(gui::GetControlColour(GadgetManualWidth, gui::ColourPart::Back), c.colour);
    EXPECT_EQ(gui::GetControlColour(GadgetManualHeight, gui::ColourPart::Back), c.colour);
  }
}

TEST_F(DivisibilityTest, ANegativeOddValueLeavesThePreviousResult) {
  gui::SetText(GadgetManualWidth, "704");
  gui::SetText(GadgetManualHeight, "396");
  CheckManualSizeDivisibility();
  gui::SetText(GadgetManualWidth, "-3");
  gui::SetText(GadgetManualHeight, "4");
  CheckManualSizeDivisibility();
  EXPECT_EQ(gui::GetText(GadgetTrimOrModText), "MOD4");
}

class DroppedSourceTest : public DivisibilityTest {
 protected:
  void SetUp() override {
    DivisibilityTest::SetUp();
    gui::ClearShownMessages();
    ThisJob().source.sourcePath = SourcePlaceholder;
    gui::SetText(GadgetSourceFile, SourcePlaceholder);
  }
};

TEST_F(DroppedSourceTest, TheFirstFileGivesSourceFolderAndName) {
  const std::string longFolder = "/media/" + std::string(180, 'f') + "/";
  const struct {
    std::string dropped;
    std::string source;
    std::string folder;
    std::string name;
  } cases[] = {
      {"/v/one.mkv\n/v/two.avi\n/v/three.ts", "/v/one.mkv", "/v/", "one"},
      {longFolder + "film.vob", longFolder + "film.vob", longFolder, "film"},
      {"/v/clip", "/v/clip", "/v/", "clip"},
      {"/v/my.movie.part1.avi", "/v/my.movie.part1.avi", "/v/", "my.movie.part1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    TakeDroppedSource(c.dropped);
    EXPECT_EQ(droppedFilePath, c.source);
    EXPECT_EQ(gui::GetText(GadgetSourceFile), c.source);
    EXPECT_EQ(ThisJob().source.sourcePath, c.source);
    EXPECT_EQ(gui::GetText(GadgetOutputFolder), c.folder);
    EXPECT_EQ(gui::GetText(GadgetOutputName), c.name);
    EXPECT_EQ(outputDir, c.folder);
    EXPECT_EQ(ThisJob().workDir, c.folder);
  }
}

TEST_F(DroppedSourceTest, ANameThatWouldBreakTheScriptsIsRefused) {
  TakeDroppedSource("/v/say \"cheese\".mkv");
  EXPECT_EQ(gui::ShownMessages().size(), 1u);
  EXPECT_EQ(ThisJob().source.sourcePath, SourcePlaceholder);
  EXPECT_EQ(gui::GetText(GadgetSourceFile), SourcePlaceholder);
}

TEST(DispatchTable, EveryControlHasOneRow) {
  std::set<int> seen;
  for (const DispatchRow& row : MainWindowDispatchTable()) EXPECT_TRUE(seen.insert(row.control).second) << row.control;
  EXPECT_EQ(seen.size(), 73u);
}

}  // namespace
}  // namespace tolvana
