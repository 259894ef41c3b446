// The queue in the headless main window: the list rebuilt at start-up from
// the job files left in the program folder, "Add to Queue", "Edit Job" and
// "Resave Job", "Delete Job" and "Clear Job List", each pressed as a user
// presses it and handled by the window's event loop. After every step the
// list, queue.bat and the job files on disk must agree; names that are no
// job files are left alone; the buttons that need a selected job do nothing
// without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "app/command_line.h"
#include "app/job_queue.h"
#include "app/main_event_loop.h"
#include "app/queue_files.h"
#include "app/run_application.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/state/queue_job_names.h"
#include "platform/gui/gui.h"

namespace tolvana {
namespace {

namespace stdfs = std::filesystem;

TEST(QueueJobNames, OnlyQueueAndAPositiveNumberInPlainDecimalNameAJob) {
  const struct {
    const char* name;
    int number;
  } cases[] = {
      {"queue1.ini", 1},          {"queue12.ini", 12}, {"queue2147483647.ini", INT_MAX},
      {"queue2147483648.ini", 0},  // beyond any job number
      {"queue03.ini", 0},          // not plain decimal: queue3.ini is another file
      {"queue0.ini", 0},          {"queueABC.ini", 0}, {"queue.ini", 0},
      {"queue-1.ini", 0},         {"queue 1.ini", 0},  {"queue1a.ini", 0},
      {"Queue3.ini", 0},          {"queue3.INI", 0},   {"queue3.ini.new", 0},
      {"myqueue3.ini", 0},        {"tolvana.ini", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(QueueJobNumberOfName(c.name), c.number) << c.name;
  EXPECT_EQ(QueueJobFileName(7), "queue7.ini");
}

TEST(QueueJobNames, AQueuedJobsCommandLineIsAJobFileStartAndKill) {
  const struct {
    const char *file, *start, *after;
    bool queued;
  } cases[] = {
      {"queue3.ini", "start", "kill", true},
      {"queue3.ini", "start", "wait", false},
      {"queue3.ini", "start", "", false},
      {"queue3.ini", "Start", "kill", false},
      {"queue03.ini", "start", "kill", false},
      {"preset.ini", "start", "kill", false},
      {"", "", "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsQueuedJobCommandLine(c.file, c.start, c.after), c.queued) << c.file << " " << c.start << " " << c.after;
}

TEST(QueueJobNames, QueueLinesAndQueueFilesRunWithoutAWindow) {
  const struct {
    std::vector<std::string> arguments;
    bool unattended;
  } cases[] = {
      {{"tolvana", "queue3.ini", "start", "kill"}, true},
      {{"tolvana", "queue.bat"}, true},
      {{"tolvana", "/x/Queue.BAT"}, true},
      {{"tolvana", "queue3.ini", "start", "wait"}, false},
      {{"tolvana", "queue3.ini"}, false},
      {{"tolvana", "preset.ini", "start", "kill"}, false},
      {{"tolvana", ".bat"}, false},
      {{"tolvana"}, false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    EXPECT_EQ(IsUnattendedCommandLine(static_cast<int>(arguments.size()), argv.data()), c.unattended)
        << arguments.back();
  }
}

class QueueWindowTest : public testing::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    Put("exe/BeSweet/neroAacEnc.exe", "a stand-in encoder");
    MakeFolder("out");
    program_ = stdfs::read_symlink("/proc/self/exe").string();
  }

  // The program started without a settings file, as a user starts it.
  void StartProgram() {
    char name[] = "tolvana";
    char* argv[] = {name, nullptr};
    ASSERT_EQ(PrepareApplication(1, argv), StartUpResult::Continue);
  }

  // A user's action on a control, and the event loop's turn that handles it;
  // false when the control does not take it (disabled, hidden).
  static bool Press(int control) { return gui::SimulateClick(control) && HandleTurn(); }
  static bool Select(int control, int row) { return gui::SimulateChoose(control, row) && HandleTurn(); }
  static bool HandleTurn() { return HandleMainWindowEvent(gui::WaitEvent(WindowMain, 1000)); }

  // A job file the way the program writes one, for a source in the folder.
  void PutQueueJob(const std::string& name, const std::string& movie) const {
    Put(name, "; Tolvana queue parameters\r\n[Tolvana]\r\nInput File = " + dir + movie +
                  ".avi\r\nOutput Folder = " + dir + "out/\r\nMovie Name = " + movie + "\r\n");
  }

  // Job files on disk (the names the queue takes), by number.
  std::vector<std::string> JobFilesOnDisk() const {
    std::map<int, std::string> byNumber;
    for (const stdfs::directory_entry& entry : stdfs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (const int number = QueueJobNumberOfName(name)) byNumber[number] = name;
    }
    std::vector<std::string> names;
    for (const auto& [number, name] : byNumber) names.push_back(name);
    return names;
  }

  // The list, queue.bat and the disk all hold exactly `jobs`, in this order.
  void ExpectQueueHolds(const std::vector<std::string>& jobs) const {
    std::vector<std::string> listed;
    for (int i = 0; i < gui::CountItems(GadgetJobList); ++i) listed.push_back(gui::GetItemText(GadgetJobList, i));
    EXPECT_EQ(listed, jobs) << "the list";
    EXPECT_EQ(JobFilesOnDisk(), jobs) << "the job files";
    std::string lines;
    for (const std::string& job : jobs) lines += "\"" + program_ + "\" " + job + " start kill\r\n";
    EXPECT_EQ(Text("queue.bat"), lines) << "queue.bat";
    // The job log's queue line tells this total.
    EXPECT_EQ(queueJobTotal, static_cast<int>(jobs.size())) << "the queue's job total";
  }

  // What stands in a file of the program folder; "" for a missing one.
  std::string Text(const std::string& name) const {
    std::ifstream in(dir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string program_;
};

TEST_F(QueueWindowTest, TheListQueueBatAndTheDiskAgreeAfterEveryStep) {
  // Left from earlier runs: two jobs with a gap between them, names that are
  // no job files, and a queue.bat that still runs a job whose file is gone.
  PutQueueJob("queue2.ini", "first");
  PutQueueJob("queue5.ini", "second");
  const std::vector<std::string> strays = {"queueABC.ini", "queue03.ini", "queue0.ini"};
  for (const std::string& stray : strays) Put(stray, "[Tolvana]\r\nMovie Name = " + stray + "\r\n");
  Put("queue.bat", "\"" + program_ + "\" queue4.ini start kill\r\n");

  // Start-up rebuilds the list from the job files.
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ExpectQueueHolds({"queue2.ini", "queue5.ini"});
  EXPECT_EQ(queueJobCount, 2);
  EXPECT_EQ(gui::GetText(StatusBarMain), "Verified queue: 2 queued works");
  EXPECT_EQ(MessageText("Queue"),
            "There are 2 queued job waiting. Click Start Queue or Clear Job List (or ignore this message)");
  EXPECT_FALSE(gui::IsControlHidden(GadgetStartQueue));
  // Nothing is selected: the buttons that act on a selected job take no click.
  EXPECT_TRUE(gui::IsControlDisabled(GadgetDeleteJob));
  EXPECT_TRUE(gui::IsControlDisabled(GadgetEditJob));
  EXPECT_TRUE(gui::IsControlDisabled(GadgetResaveJob));
  EXPECT_FALSE(Press(GadgetDeleteJob));

  // A new job takes the number one above the highest, not the count plus one.
  ASSERT_TRUE(Press(GadgetAddToQueue));
  ExpectQueueHolds({"queue2.ini", "queue5.ini", "queue6.ini"});
  EXPECT_EQ(Text("queue6.ini").rfind("; Tolvana queue parameters\r\n[Tolvana]\r\n", 0), 0u);
  EXPECT_EQ(queueJobCount, 6);
  EXPECT_TRUE(gui::IsControlDisabled(GadgetStartEncoding));
  EXPECT_FALSE(gui::IsControlDisabled(GadgetStartQueue));
  ASSERT_TRUE(Press(GadgetAddToQueue));
  ExpectQueueHolds({"queue2.ini", "queue5.ini", "queue6.ini", "queue7.ini"});

  // Edit and resave the job with a gap before it.
  ASSERT_TRUE(Select(GadgetJobList, 1));
  EXPECT_FALSE(gui::IsControlDisabled(GadgetDeleteJob));
  ASSERT_TRUE(Press(GadgetEditJob));
  EXPECT_EQ(gui::GetText(GadgetResaveJob), "Resave Job 5");
  EXPECT_EQ(gui::GetText(StatusBarMain), "Editing queue work 5");
  EXPECT_EQ(gui::GetText(GadgetOutputName), "second");
  const std::string batchBefore = Text("queue.bat");
  gui::SetText(GadgetOutputName, "renamed");
  ASSERT_TRUE(Press(GadgetResaveJob));
  EXPECT_NE(Text("queue5.ini").find("\r\nMovie Name = renamed\r\n"), std::string::npos) << Text("queue5.ini");
  EXPECT_EQ(gui::GetText(StatusBarMain), "Resaved queue work 5");
  EXPECT_TRUE(gui::IsControlDisabled(GadgetResaveJob));
  EXPECT_EQ(Text("queue.bat"), batchBefore);
  ExpectQueueHolds({"queue2.ini", "queue5.ini", "queue6.ini", "queue7.ini"});

  // Delete one job of several: no "all deleted".
  ASSERT_TRUE(Select(GadgetJobList, 2));
  ASSERT_TRUE(Press(GadgetDeleteJob));
  ExpectQueueHolds({"queue2.ini", "queue5.ini", "queue7.ini"});
  EXPECT_NE(gui::GetText(StatusBarMain), "Deleted all queue jobs");
  EXPECT_TRUE(gui::IsControlDisabled(GadgetDeleteJob)) << "the deleted job was the selected one";

  // A job deleted while it is being edited is not written again by "Resave Job".
  ASSERT_TRUE(Select(GadgetJobList, 2));
  ASSERT_TRUE(Press(GadgetEditJob));
  ASSERT_TRUE(Select(GadgetJobList, 2));
  ASSERT_TRUE(Press(GadgetDeleteJob));
  EXPECT_TRUE(gui::IsControlDisabled(GadgetResaveJob));
  ResaveQueuedJob();
  ExpectQueueHolds({"queue2.ini", "queue5.ini"});

  // "Clear Job List" removes every job; the names that are no jobs stay.
  ASSERT_TRUE(Press(GadgetClearJobs));
  ExpectQueueHolds({});
  EXPECT_FALSE(stdfs::exists(dir + "queue.bat"));
  EXPECT_EQ(queueJobCount, 0);
  EXPECT_FALSE(gui::IsControlDisabled(GadgetStartEncoding));
  EXPECT_FALSE(gui::IsControlDisabled(GadgetAddToQueue));
  for (const std::string& stray : strays) EXPECT_EQ(Text(stray), "[Tolvana]\r\nMovie Name = " + stray + "\r\n");
}

TEST_F(QueueWindowTest, WithoutASelectedJobDeleteEditAndResaveDoNothing) {
  PutQueueJob("queue1.ini", "first");
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  const std::string job = Text("queue1.ini"), batch = Text("queue.bat");
  DeleteQueuedJob();
  EditQueuedJob();
  ResaveQueuedJob();
  EXPECT_EQ(queueJobNumber, 0);
  EXPECT_TRUE(gui::IsControlDisabled(GadgetResaveJob));
  EXPECT_EQ(Text("queue1.ini"), job);
  EXPECT_EQ(Text("queue.bat"), batch);
  EXPECT_FALSE(stdfs::exists(dir + "queue0.ini"));
  ExpectQueueHolds({"queue1.ini"});
}

TEST_F(QueueWindowTest, DeletingTheOnlyJobGivesStartEncodingBack) {
  PutQueueJob("queue3.ini", "only");
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_TRUE(Press(GadgetAddToQueue));
  ASSERT_TRUE(Select(GadgetJobList, 0));
  ASSERT_TRUE(Press(GadgetDeleteJob));
  ASSERT_TRUE(Select(GadgetJobList, 0));
  ASSERT_TRUE(Press(GadgetDeleteJob));
  ExpectQueueHolds({});
  EXPECT_EQ(gui::GetText(StatusBarMain), "Deleted all queue jobs");
  EXPECT_FALSE(gui::IsControlDisabled(GadgetStartEncoding));
  EXPECT_TRUE(gui::IsControlDisabled(GadgetStartQueue));
}

TEST_F(QueueWindowTest, ClearJobListRemovesEveryJobHoweverMany) {
  std::vector<std::string> none;
  for (int n = 1; n <= 120; ++n) PutQueueJob(QueueJobFileName(n), "movie" + std::to_string(n));
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  EXPECT_EQ(gui::CountItems(GadgetJobList), 120);
  EXPECT_EQ(JobFilesOnDisk().back(), "queue120.ini") << "listed by number";
  ASSERT_TRUE(Press(GadgetClearJobs));
  ExpectQueueHolds(none);
}

TEST_F(QueueWindowTest, ANewJobReplacesNoFileInAnySpelling) {
  // A file that differs only in case still holds the name on this system's
  // lookups, so the new job goes above it.
  PutQueueJob("queue1.ini", "first");
  Put("Queue9.ini", "a file of the user's");
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  EXPECT_EQ(NextQueueJobNumber(), 10);
  ASSERT_TRUE(Press(GadgetAddToQueue));
  ExpectQueueHolds({"queue1.ini", "queue10.ini"});
  EXPECT_EQ(Text("Queue9.ini"), "a file of the user's");

  // No number is left above the highest job: nothing is written.
  PutQueueJob("queue2147483647.ini", "last");
  ASSERT_TRUE(Press(GadgetAddToQueue));
  EXPECT_EQ(gui::GetText(StatusBarMain), "No job number is left for a new queue job");
  EXPECT_EQ(JobFilesOnDisk(), (std::vector<std::string>{"queue1.ini", "queue10.ini", "queue2147483647.ini"}));
}

TEST_F(QueueWindowTest, AnEmptyQueueAsksNothingAtStartUp) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ExpectQueueHolds({});
  EXPECT_EQ(CountMessages("Queue"), 0);
  EXPECT_TRUE(gui::IsControlHidden(GadgetStartQueue));
}

}  // namespace
}  // namespace tolvana
