// The queue runner on jobs whose instances are stand-ins (shell scripts named
// by the lines of queue.bat in place of the program): one that makes its
// movie, one that fails with its reason in the job log, one whose job file
// is refused, one that crashes, one that hangs past its limit, ... Each ends
// as it does, the next one runs, and at the end the status bar and
// queue.log tell how many made their movie and why each other did not; the
// jobs that made their movie have left the queue, the others stay in it.
#include "app/queue_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/app_test_support.h"
#include "app/run_application.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/state/queue_job_names.h"
#include "frameserver/io/io_test_support.h"
#include "job/services/job_record.h"
#include "platform/gui/gui.h"
#include "platform/system/system.h"

namespace tolvana {
namespace {

namespace stdfs = std::filesystem;

constexpr std::int64_t TestLimitSeconds = 2;
std::int64_t TestLimit(std::int64_t) { return TestLimitSeconds; }

// One job: what its instance does ($LOG is its job log, $PIDS a file for the
// process numbers of what it leaves running), and how the queue must see it.
struct JobCase {
  const char* what;
  const char* script;  // "" for a program that is not there
  const char* reason;  // "" when it makes its movie
  int endAction = 0;   // the state of GadgetEndAction it was saved with
};

std::ostream& operator<<(std::ostream& out, const JobCase& c) { return out << c.what; }

const JobCase makesItsMovie{"makes its movie", "echo \"10:00:00 Encoding finished\" >> \"$LOG\"\nexit 0\n", ""};

class QueueRunnerTest : public testing::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    SetPowerDryRun(true);
    ASSERT_TRUE(PowerDryRun());
    Put("exe/BeSweet/neroAacEnc.exe", "a stand-in encoder");
    MakeFolder("out");
    MakeFolder("jobs");
    char name[] = "tolvana";
    char* argv[] = {name, nullptr};
    ASSERT_EQ(PrepareApplication(1, argv), StartUpResult::Continue);
    gui::ClearShownMessages();
  }
  void TearDown() override {
    SetPowerDryRun(false);
    ProgramFolderTest::TearDown();
  }

  // Job n: its file, its stand-in instance and its line of queue.bat.
  void PutJob(int n, const JobCase& c) {
    const std::string number = std::to_string(n);
    Put(QueueJobFileName(n), "; Tolvana queue parameters\r\n[Tolvana]\r\nInput File = " + dir + "films/movie" + number +
                                 ".avi\r\nOutput Folder = " + dir + "out/\r\nMovie Name = movie" + number +
                                 "\r\nEnable Shutdown = " + std::to_string(c.endAction) + "\r\n");
    const std::string program = dir + "jobs/job" + number + ".sh";
    if (*c.script) {
      Put("jobs/job" + number + ".sh", "#!/bin/sh\nLOG=\"" + dir + "out/movie" + number + ".log\"\nPIDS=\"" + dir +
                                           "jobs/job" + number + ".pids\"\n" + c.script);
      chmod(program.c_str(), 0755);
    }
    batch_ += "\"" + program + "\" " + QueueJobFileName(n) + " start kill\r\n";
    Put("queue.bat", batch_);
  }

  std::string Text(const std::string& name) const {
    std::ifstream in(dir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> Listed() const {
    std::vector<std::string> items;
    for (int i = 0; i < gui::CountItems(GadgetJobList); ++i) items.push_back(gui::GetItemText(GadgetJobList, i));
    return items;
  }

  // Whether every process named in a job's file of process numbers is gone
  // (or only waits to be collected by whoever took it over).
  bool LeftNothingRunning(int n) const {
    std::ifstream pids(dir + "jobs/job" + std::to_string(n) + ".pids");
    int pid = 0;
    while (pids >> pid) {
      for (int wait = 0; wait < 100; ++wait) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string field, state;
        if (!(stat >> field >> field >> state) || state == "Z") break;
        if (wait == 99) return false;
        SleepMilliseconds(20);
      }
    }
    return true;
  }

  std::string batch_;
};

TEST_F(QueueRunnerTest, EveryJobRunsWhateverTheOnesBeforeItDidAndEachEndIsTold) {
  const std::vector<JobCase> jobs = {
      makesItsMovie,
      {"fails with its reason in its log",
       "echo \"10:00:00 Job FAILED: mux: cannot start mkvmerge\" >> \"$LOG\"\nexit 1\n", "mux: cannot start mkvmerge"},
      {"has its job file refused", "echo 'tolvana: No job started: settings file is empty: queue3.ini' >&2\nexit 2\n",
       "No job started: settings file is empty: queue3.ini"},
      {"crashes", "echo \"10:00:00 Let's Encode\" >> \"$LOG\"\nkill -SEGV $$\n",
       "its program was ended by signal 11 (Segmentation fault) before the job's end"},
      {"hangs, with a program it started", "sleep 300 &\necho $! > \"$PIDS\"\necho $$ >> \"$PIDS\"\nexec sleep 300\n",
       "no end within 2 seconds: the queue ended it"},
      {"ends with a program of it still running", "sleep 300 &\necho $! > \"$PIDS\"\nexit 0\n", ""},
      {"is not there", "", "its program could not be started: "},
      {"ends with an exit code and nothing else", "exit 5\n", "its program ended with exit code 5"},
  };
  for (std::size_t i = 0; i < jobs.size(); ++i) PutJob(static_cast<int>(i + 1), jobs[i]);
  // A failure of an earlier run stands in job 2's log already.
  Put("out/movie2.log", "09:00:00 Job FAILED: video: an earlier run's reason\r\n");
  ThisJob().source.sourcePath = dir + "films/window.avi";
  outputDir = dir + "out/";

  ::testing::internal::CaptureStdout();
  const int result = RunQueueJobs(TestLimit);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, QueueSomeFailed);

  const std::string log = Text("queue.log");
  std::vector<std::string> remaining;
  std::string failedNames;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const JobCase& c = jobs[i];
    SCOPED_TRACE(c.what);
    const std::string name = QueueJobFileName(static_cast<int>(i + 1));
    EXPECT_NE(log.find(name + " started (job " + std::to_string(i + 1) + " of 8)"), std::string::npos) << log;
    if (!*c.reason) {
      EXPECT_NE(log.find(name + " made its movie"), std::string::npos) << log;
      EXPECT_FALSE(Exists(name)) << "a job that made its movie leaves the queue";
    } else {
      EXPECT_NE(log.find(name + " FAILED: " + c.reason), std::string::npos) << log;
      EXPECT_NE(log.find("  " + name + ": " + c.reason), std::string::npos) << "in the summary\n" << log;
      EXPECT_TRUE(Exists(name)) << "a job that made no movie stays queued";
      remaining.push_back(name);
      failedNames += (failedNames.empty() ? "" : ", ") + name;
    }
    EXPECT_TRUE(LeftNothingRunning(static_cast<int>(i + 1))) << "a program of the job still runs";
  }
  const std::string summary = "Queue finished: 2 of 8 jobs made their movie; failed: " + failedNames +
                              " (they stay queued; queue.log tells why)";
  EXPECT_NE(log.find(summary), std::string::npos) << log;
  EXPECT_EQ(gui::GetText(StatusBarMain), summary);
  EXPECT_EQ(log.find("an earlier run's reason"), std::string::npos) << "only what this run logged counts";
  // What an instance printed is passed on under its job's name.
  EXPECT_NE(out.find("queue3.ini: tolvana: No job started"), std::string::npos) << out;

  // The ends the runner saw for itself are written into the job's log too.
  EXPECT_NE(Text("out/movie4.log").find("Job FAILED: queue: its program was ended by signal 11"), std::string::npos);
  EXPECT_NE(Text("out/movie5.log").find("Job FAILED: queue: no end within 2 seconds"), std::string::npos);
  EXPECT_EQ(Text("out/movie2.log").find("Job FAILED: queue:"), std::string::npos) << "it told its own reason";

  // The queue left holds the jobs that made no movie, in list, queue.bat and on disk.
  EXPECT_EQ(Listed(), remaining);
  std::string lines;
  for (const std::string& name : remaining)
    lines += "\"" + stdfs::read_symlink("/proc/self/exe").string() + "\" " + name + " start kill\r\n";
  EXPECT_EQ(Text("queue.bat"), lines);
  // The window's own job is as it was, and the queue can run again.
  EXPECT_EQ(ThisJob().source.sourcePath, dir + "films/window.avi");
  EXPECT_EQ(outputDir, dir + "out/");
  EXPECT_EQ(batchMode, "n");
  EXPECT_FALSE(QueueRunning());
  EXPECT_FALSE(gui::IsControlDisabled(GadgetAddToQueue));
  EXPECT_FALSE(gui::IsControlDisabled(GadgetStartQueue));
}

// A movie off its size made its movie all the same: the line after it in
// queue.log gives the size its log told; an earlier run's size counts not.
TEST_F(QueueRunnerTest, AMovieOffItsSizeMadeItsMovieAndQueueLogSaysTheSize) {
  const std::string verdict = "Movie size: 5321523 bytes, 1.50 % over the target of 5242880 bytes";
  const std::string script = "echo \"10:00:00 Encoding finished:       00:00:09 elapsed time\" >> \"$LOG\"\n"
                             "echo \"10:00:00 " + verdict + "\" >> \"$LOG\"\nexit 0\n";
  PutJob(1, {"off its size", script.c_str(), ""});
  PutJob(2, makesItsMovie);
  Put("out/movie2.log", "09:00:00 Movie size: 1 bytes, 99.99 % under the target of 5242880 bytes\r\n");
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(RunQueueJobs(TestLimit), QueueAllMade);
  ::testing::internal::GetCapturedStdout();
  const std::string log = Text("queue.log");
  EXPECT_NE(log.find(QueueJobFileName(1) + " made its movie. " + verdict + "\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(QueueJobFileName(2) + " made its movie\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("99.99 %"), std::string::npos) << "only what this run logged counts\n" << log;
}

TEST_F(QueueRunnerTest, TheEndActionRunsOnceWhenTheWholeQueueIsDone) {
  // Saved with Shutdown, Reboot and Stay ON: the last that asks for one.
  JobCase shutdown = makesItsMovie, reboot = makesItsMovie, stay = makesItsMovie;
  shutdown.endAction = 1;
  reboot.endAction = 2;
  PutJob(1, shutdown);
  PutJob(2, reboot);
  PutJob(3, stay);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(RunQueueJobs(TestLimit), QueueAllMade);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("power action: systemctl poweroff"), std::string::npos) << out;
  const std::size_t reboot_at = out.find("power action: systemctl reboot");
  ASSERT_NE(reboot_at, std::string::npos) << out;
  EXPECT_EQ(out.find("power action:", reboot_at + 1), std::string::npos) << "once";
  EXPECT_GT(reboot_at, out.find("Queue finished: 3 of 3 jobs made their movie")) << "after the last job";
  EXPECT_TRUE(Listed().empty());
  EXPECT_FALSE(Exists("queue.bat")) << "a queue that is done leaves no batch file behind";
}

TEST_F(QueueRunnerTest, AQueueBatItCannotReadRunsNothing) {
  const struct {
    const char* what;
    const char* batch;
    const char* problem;
  } cases[] = {
      {"a construct of the shell", "\"<job>\" queue1.ini start kill && echo done\r\n", "queue.bat line 1: "},
      {"a line that runs no queue job", "\"<job>\" queue1.ini start kill\r\n\"<job>\" preset.ini start kill\r\n",
       "queue.bat line 2 runs no queue job: "},
      {"no queue.bat", nullptr, "there is no queue.bat in "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PutJob(1, {"leaves a mark", "echo ran > \"$PIDS.ran\"\nexit 0\n", ""});
    const std::string job = dir + "jobs/job1.sh";
    if (c.batch)
      Put("queue.bat", testing::Substituted(c.batch, "<job>", job));
    else
      stdfs::remove(dir + "queue.bat");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(RunQueueJobs(TestLimit), QueueNotRun);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(gui::GetText(StatusBarMain).rfind(std::string("Queue not started: ") + c.problem, 0), 0u)
        << gui::GetText(StatusBarMain);
    EXPECT_FALSE(Exists("jobs/job1.pids.ran"));
    EXPECT_TRUE(Exists("queue1.ini"));
    batch_.clear();
  }
}

TEST_F(QueueRunnerTest, AJobRemovedBeforeItsTurnIsSkipped) {
  // The first job deletes the second's file, as "Delete Job" during the run would.
  PutJob(1, {"deletes the next job", "rm -f queue2.ini\nexit 0\n", ""});
  PutJob(2, {"leaves a mark", "echo ran > \"$PIDS.ran\"\nexit 0\n", ""});
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(RunQueueJobs(TestLimit), QueueAllMade);
  ::testing::internal::GetCapturedStdout();
  EXPECT_NE(Text("queue.log").find("queue2.ini is no longer queued: skipped"), std::string::npos);
  EXPECT_FALSE(Exists("jobs/job2.pids.ran"));
  EXPECT_NE(Text("queue.log").find("Queue finished: 1 of 1 job made their movie"), std::string::npos);
}

TEST(QueueJobLimit, AnHourAndSixMoreForEveryGiBOfTheSource) {
  const std::int64_t GiB = std::int64_t{1} << 30;
  const struct {
    std::int64_t bytes, seconds;
  } cases[] = {
      {0, 3600}, {-1, 3600}, {GiB, 7 * 3600}, {GiB / 2, 4 * 3600}, {9 * GiB / 2, 28 * 3600}, {100 * GiB, 601 * 3600},
  };
  for (const auto& c : cases) EXPECT_EQ(QueueJobTimeLimitSeconds(c.bytes), c.seconds) << c.bytes;
}

}  // namespace
}  // namespace tolvana
