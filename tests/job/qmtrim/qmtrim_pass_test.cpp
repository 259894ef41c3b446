// The QMtrim passes of a job in a headless window: the threshold list of the
// second pass by AutoResize's width, the cleaning of QMtrim's console text,
// and QMtrim.exe of the program folder run on the work folder's statfile.txt
// into t.txt (one line, CR LF), once more without -u and -c when the first
// run gives nothing, and the job failed with the reason when neither does;
// and the first pass played through x264 on a clip whose second half carries
// heavy grain, its statistics written by the script's QMwritefile line.
#include "job/qmtrim_pass.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "job/intake/intake_window.h"
#include "job/intake/source_analysis.h"
#include "job/services/job_failure.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "platform/files/files.h"
#include "platform/process/process.h"

namespace tolvana {
namespace {

struct ThresholdCase {
  bool autoLevels;
  float percent;
  const char* thresholds;
};

const ThresholdCase thresholdCases[] = {
    {true, 100, "5,4,3,2,1,1,1"},   {true, 90, "5,4,3,2,1,1,1"}, {true, 89.9f, "4,5,4,3,2,1,1"},
    {true, 85, "4,5,4,3,2,1,1"},    {true, 80, "4,5,4,3,2,1,1"}, {true, 75, "3,4,5,4,3,2,1"},
    {true, 60, "2,3,4,5,4,3,2"},    {true, 55, "1,2,3,4,5,4,3"}, {true, 40, "1,2,3,4,5,4,4"},
    {true, 39.9f, "1,2,3,4,5,5,4"}, {true, 0, "1,2,3,4,5,5,4"},  {false, 85, "1,2,3,3,2,2,1"},
    {false, 40, "1,2,3,3,2,2,1"},
};

TEST(QmtrimThresholds, FollowTheChosenWidthOnlyWithAutoLevels) {
  for (const ThresholdCase& c : thresholdCases) {
    SCOPED_TRACE(std::to_string(c.percent) + (c.autoLevels ? " AUTO" : ""));
    EXPECT_EQ(QmtrimThresholds(c.autoLevels, c.percent), c.thresholds);
  }
}

TEST(QmtrimText, LosesEveryCxAndEveryEqualsSign) {
  EXPECT_EQ(CleanQmtrimText("Cx 12 = 34"), "12  34");
  EXPECT_EQ(CleanQmtrimText("  Cx=C0.Trim(0,-5)++C3.Trim(5,-5)  "), "C0.Trim(0,-5)++C3.Trim(5,-5)");
  EXPECT_EQ(CleanQmtrimText(""), "");
}

class QmtrimPassTest : public testing::IntakeWindowTest {
 protected:
  void SetUp() override {
    IntakeWindowTest::SetUp();
    ClearJobFailure();
    gui::SetText(GadgetQmtrimUnsaw, "15");
    gui::SetText(GadgetQmtrimCValue, "5");
  }
  void TearDown() override {
    ClearJobFailure();
    IntakeWindowTest::TearDown();
  }
  // 20 calm frames, then from a cut 20 frames of grain.
  void WriteStatfile() {
    std::string text;
    for (int n = 0; n < 40; ++n)
      text += std::to_string(n) + (n < 20 ? " 110.00 0.40 0.20 3 0\n" : " 110.00 13.00 9.00 256 1\n");
    testing::WriteAll(ThisJob().workDir + "statfile.txt", text);
  }
};

struct SecondPassCase {
  const char* motionLevels;  // GadgetQmtrimMotionLevels
  const char* trimFile;      // t.txt afterwards
  const char* logged;        // the threshold line of the log; "" for none
};

// The grain's motion 13 with -c 5: over the bound 12 of "5,4,3,2,1,1,1" (5,
// 9, 12, 14, ...) it reaches level 3; over the bound 11 of the default list
// (1, 3, 6, 9, 11, 13, 14) level 5.
const SecondPassCase secondPassCases[] = {
    {"AUTO", "C0.Trim(0,-20)++C3.Trim(20,-20)\r\n", "QMTrim Threshold:   5,4,3,2,1,1,1"},
    {"1,2,3,3,2,2,1", "C0.Trim(0,-20)++C5.Trim(20,-20)\r\n", ""},
};

TEST_F(QmtrimPassTest, SecondPassWritesTheTrimLineWithTheThresholdsOfTheWidth) {
  for (const SecondPassCase& c : secondPassCases) {
    SCOPED_TRACE(c.motionLevels);
    WriteStatfile();
    testing::WriteAll(ThisJob().workDir + "t.txt", "an old trim line\r\n");
    std::filesystem::remove(JobLogPath());
    gui::SetText(GadgetOutputWidth, "Automatic");
    gui::SetText(GadgetQmtrimMotionLevels, c.motionLevels);
    ASSERT_NE(gui::GetText(GadgetResizer), "NONE");
    ThisJob().resizePercent = 95;
    RunQmtrimThresholdPass();
    EXPECT_FALSE(RunningJobFailed()) << RunningJobFailureText();
    EXPECT_EQ(testing::ReadAll(ThisJob().workDir + "t.txt"), c.trimFile);
    const std::string log = testing::ReadAll(JobLogPath());
    EXPECT_EQ(log.find("QMTrim Threshold:") != std::string::npos, *c.logged != '\0') << log;
    if (*c.logged) EXPECT_NE(log.find(c.logged), std::string::npos) << log;
  }
}

TEST_F(QmtrimPassTest, RunsAgainWithoutUnsawAndChangeWhenTheFirstRunGivesNothing) {
  WriteStatfile();
  gui::SetText(GadgetQmtrimUnsaw, "many");  // QMtrim.exe refuses it, and says so on its console
  RunQmtrimTool("1,2,3,3,2,2,1");
  EXPECT_FALSE(RunningJobFailed()) << RunningJobFailureText();
  // Without -c the grain lies over the bound 13.
  EXPECT_EQ(testing::ReadAll(ThisJob().workDir + "t.txt"), "C0.Trim(0,-20)++C6.Trim(20,-20)\r\n");
}

TEST_F(QmtrimPassTest, FailsTheJobWhenNoTrimLineComes) {
  testing::WriteAll(ThisJob().workDir + "statfile.txt", "");
  RunQmtrimTool("1,2,3,3,2,2,1");
  ASSERT_TRUE(RunningJobFailed());
  EXPECT_NE(RunningJobFailureText().find("QMtrim.exe made no trim line from statfile.txt"), std::string::npos)
      << RunningJobFailureText();
  EXPECT_FALSE(std::filesystem::exists(ThisJob().workDir + "t.txt"));
}

// x264's run through QMtrim.avs writes the statistics by the script's
// QMwritefile line; a statfile of an earlier job is not taken for them.
TEST_F(QmtrimPassTest, FirstPassGivesTheGrainyHalfOfTheClipTheHigherLevel) {
  ThisJob().source.sourceType = 4;
  ThisJob().source.sourceFilter = 2;
  ThisJob().source.sourcePath = source + "clip.avi";
  const int made = StartProgramWithArguments(
      "/usr/bin/ffmpeg",
      {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=176x144:rate=25", "-frames:v", "100", "-vf",
       "noise=alls=60:allf=t:enable='gte(n,50)'", "-pix_fmt", "yuv420p", "-c:v", "ffv1", ThisJob().source.sourcePath},
      "", programWait | programHide);
  ASSERT_NE(made, 0);
  ASSERT_EQ(ProgramExitCode(made), 0);
  CloseProgram(made);
  AnalyseSourceAndAutocrop();
  ASSERT_FALSE(RunningJobFailed()) << RunningJobFailureText();
  gui::SetText(GadgetOutputWidth, "Automatic");
  gui::SetText(GadgetResizer, "Spline36Resize (neutral sharp)");
  testing::WriteAll(scriptDir + "grain.lvl", "Spline36Resize(xxx,yyy)\r\nC0 = RemoveGrain(1)\r\n");
  gui::AddItem(GadgetQmtrimScript, -1, "grain.lvl");
  gui::SetText(GadgetQmtrimScript, "grain.lvl");
  testing::WriteAll(ThisJob().workDir + "statfile.txt", "0 1 0 0 0 0\n");  // a statfile of an earlier job

  RunQmtrimPass();
  ASSERT_FALSE(RunningJobFailed()) << RunningJobFailureText() << testing::ReadAll(ThisJob().workDir + "QMtrim.avs");
  const std::string trim = testing::ReadAll(ThisJob().workDir + "t.txt");
  std::smatch parts;
  ASSERT_TRUE(
      std::regex_match(trim, parts, std::regex("C([0-7])\\.Trim\\(0,-50\\)\\+\\+C([0-7])\\.Trim\\(50,-50\\)\r\n")))
      << trim;
  EXPECT_LT(std::stoi(parts[1]), std::stoi(parts[2])) << trim;
  EXPECT_EQ(ThisJob().qmtrimFlag, "y");
  EXPECT_FALSE(FileExists(ThisJob().workDir + "QMtrim.mp4")) << "the analysis encode is no track of the movie";
  const std::string log = testing::ReadAll(JobLogPath());
  EXPECT_NE(log.find("Running QMtrim pass:     UnSaw=15, Threshold="), std::string::npos) << log;
  EXPECT_NE(log.find("Finish QMtrim pass"), std::string::npos) << log;
}

}  // namespace
}  // namespace tolvana
