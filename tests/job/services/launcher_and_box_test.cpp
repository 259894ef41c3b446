// The .vbs wrapper of a batch file, byte for byte, and the message box with
// a system icon.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/state/globals.h"
#include "job/job_test_window.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/process/process.h"

namespace tolvana {
namespace {

using testing::MakeTempFolder;
using testing::ReadFileBytes;
using testing::RemoveTempFolder;
using testing::WriteFileBytes;

class HiddenBatchLauncherTest : public ::testing::Test {
 protected:
  void SetUp() override { ThisJob().workDir = MakeTempFolder("launcher"); }
  void TearDown() override { RemoveTempFolder(ThisJob().workDir); }
  std::string Expected(const std::string& batch) const {
    return "set objShell = CreateObject(\"WScript.Shell\")\r\n"
           "objShell.Run \"\"\"" +
           ThisJob().workDir + batch + "\"\"\",7,True\r\n";
  }
};

TEST_F(HiddenBatchLauncherTest, TheTwoLinesForMovielenght) {
  WriteHiddenBatchLauncher("movielenght.bat");
  EXPECT_EQ(ReadFileBytes(ThisJob().workDir + "movielenght.vbs"), Expected("movielenght.bat"));
}

TEST_F(HiddenBatchLauncherTest, WritingAgainGivesTheSameBytesWhateverWasThere) {
  WriteHiddenBatchLauncher("prerender.bat");
  const std::string first = ReadFileBytes(ThisJob().workDir + "prerender.vbs");
  WriteFileBytes(ThisJob().workDir + "prerender.vbs", first + std::string(500, 'x'));
  WriteHiddenBatchLauncher("prerender.bat");
  EXPECT_EQ(ReadFileBytes(ThisJob().workDir + "prerender.vbs"), first);
}

TEST_F(HiddenBatchLauncherTest, AMissingWorkFolderWritesNothing) {
  const std::string kept = ThisJob().workDir;
  ThisJob().workDir = kept + "gone/";
  WriteHiddenBatchLauncher("x264.bat");
  EXPECT_FALSE(FileExists(ThisJob().workDir));
  ThisJob().workDir = kept;
}

// The wrapper as the script-host runner reads it: the batch file runs, and
// the start of the wrapper returns only once the batch file has ended.
TEST_F(HiddenBatchLauncherTest, TheScriptHostRunsTheBatchFileAndWaitsForIt) {
  const char* dist = std::getenv("TOLVANA_DIST");
  if (!dist) GTEST_SKIP() << "needs the program folder (TOLVANA_DIST)";
  setenv("TOLVANA_APPDIR", dist, 1);
  WriteFileBytes(ThisJob().workDir + "probe.bat",
                 "@echo off\r\n\"" + std::string(IDLE_PROBE) + "\" \"" + ThisJob().workDir + "report.txt\"\r\n");
  WriteHiddenBatchLauncher("probe.bat");
  const int wrapper = StartProgram(ThisJob().workDir + "probe.vbs", "", ThisJob().workDir, programWait);
  ASSERT_NE(wrapper, 0);
  CloseProgram(wrapper);
  // The probe writes its report only at its end.
  EXPECT_EQ(ReadFileBytes(ThisJob().workDir + "report.txt").substr(0, 5), "nice=");
}

TEST(HiddenLauncherName, TheExtensionBecomesVbs) {
  const struct {
    const char* batch;
    const char* wrapper;
  } cases[] = {
      {"x264.bat", "x264.vbs"},
      {"movielenght.bat", "movielenght.vbs"},
      {"mkvmaudio_aac1.bat", "mkvmaudio_aac1.vbs"},
      {"two.dots.bat", "two.dots.vbs"},
      {"sound_wma.cmd", "sound_wma.vbs"},
      {"noextension", "noextension.vbs"},
  };
  for (const auto& c : cases) EXPECT_EQ(HiddenLauncherName(c.batch), c.wrapper) << c.batch;
}

class MessageBoxWithIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::InitGui(gui::BackendChoice::Headless);
    gui::ClearShownMessages();
  }
  void TearDown() override { gui::ShutdownGui(); }
};

TEST_F(MessageBoxWithIconTest, ShowsCaptionAndTextAndReturnsThePressedButton) {
  gui::QueueMessageBoxAnswer(gui::ResultNo);
  const int answer = ShowMessageBoxWithIcon(0, "AutoResize", "Use the suggested width?",
                                            gui::MessageYesNo | MessageStyleUserIcon, SystemIconQuestion);
  EXPECT_EQ(answer, 7);
  ASSERT_EQ(gui::ShownMessages().size(), 1u);
  EXPECT_EQ(gui::ShownMessages()[0], "AutoResize\nUse the suggested width?");
}

TEST_F(MessageBoxWithIconTest, WithoutAnAnswerTheFirstButtonCounts) {
  EXPECT_EQ(ShowMessageBoxWithIcon(5, "Title", "Text", gui::MessageYesNo, SystemIconQuestion), 6);
  EXPECT_EQ(ShowMessageBoxWithIcon(0, "Title", "Text", gui::MessageOk, 0), 1);
  // ... unless the style makes the second button the default.
  EXPECT_EQ(
      ShowMessageBoxWithIcon(0, "Title", "Text", gui::MessageYesNo | MessageStyleUserIcon | MessageStyleDefaultSecond,
                             SystemIconQuestion),
      7);
}

}  // namespace
}  // namespace tolvana
