// Emptying and removing the work folder: only the job's own folder whose
// name passes the guard, and nothing in the output folder; keeping the work
// folder under a new name.
#include "job/work_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/job_test_window.h"
#include "job/services/date_values.h"
#include "job/services/job_record.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"

namespace tolvana {
namespace {

using testing::MakeTempFolder;
using testing::ReadFileBytes;
using testing::RemoveTempFolder;
using testing::WriteFileBytes;

// Work folders are opened, cleaned, removed, kept and moved here on real files below a temporary
// root, with app/ as the program folder and out/ as the output folder. The functions under test
// take their folder from ThisJob(), so a test first sets or opens workDir, fills it, makes the
// call, and then looks at both the disk and the record. ThisJob() is the record of a
// RunningJobScope while one is open on the thread and the window's record otherwise. The window
// must exist before the output name is set, since that name is read from a gadget.
class WorkFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::BuildJobTestWindow();
    root = MakeTempFolder("wf");
    appDir = root + "app/";
    outputDir = root + "out/";
    CreateDirectory(appDir);
    CreateDirectory(outputDir);
    // KeepWorkFolder and one of the tests set this flag, and CleanUpAfterJob then leaves the
    // folder alone, so each test has to begin with it cleared.
    ThisJob().workFolderKept = false;
    gui::SetText(GadgetOutputName, "movie");
  }
  void TearDown() override {
    testing::CloseJobTestWindow();
    RemoveTempFolder(root);
  }
  // The job's work folder in the output folder, as the start of a job takes it.
  void OpenJobFolder() {
    // OpenWorkFolder also puts WorkFolderMarker in the folder, by which IsJobWorkFolder knows it
    // later. A failed assertion here leaves only this helper, not the test that called it.
    ASSERT_TRUE(OpenWorkFolder());
    ASSERT_EQ(ThisJob().workDir, outputDir + "temp/");
  }
  // A work folder with two files and a DVD rip subfolder.
  void FillWorkFolder(const std::string& folder) {
    // The names are appended as they are, so the folder passed in must end with a slash. It may
    // exist already, as it does after OpenJobFolder.
    CreateDirectory(folder);
    WriteFileBytes(folder + "movie.avs", "x");
    WriteFileBytes(folder + "audio1.ac3", "y");
    CreateDirectory(folder + "dvd");
    WriteFileBytes(folder + "dvd/VTS_01_1.VOB", "z");
  }
  std::string root;
};

TEST(WorkFolderGuard, TheFolderNameMustHoldTemp) {
  // Each folder is tried with case respected and with case ignored: "/out/TEMP/" passes only in
  // the second way. A slash at the end makes no difference, and "temp" may stand anywhere in the
  // last name, so "mytemplates" passes while "/home/temp/out/" does not.
  const struct {
    const char* folder;
    bool caseSensitive;
    bool ignoringCase;
  } cases[] = {
      {"/out/temp/", true, true},        {"/out/temp", true, true},
      {"/out/TEMP/", false, true},       {"/out/Temp/", false, true},
      {"/out/mytemplates/", true, true}, {"/home/temp/out/", false, false},  // only the folder's own name counts
      {"/out/", false, false},           {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WorkFolderNamePassesGuard(c.folder, false), c.caseSensitive) << c.folder;
    EXPECT_EQ(WorkFolderNamePassesGuard(c.folder, true), c.ignoringCase) << c.folder;
  }
}

TEST_F(WorkFolderTest, CleanTempFolderEmptiesFilesOnlyAndLeavesAnEmptyDummyLog) {
  OpenJobFolder();
  FillWorkFolder(ThisJob().workDir);
  CleanTempFolder();
  EXPECT_FALSE(FileExists(ThisJob().workDir + "movie.avs"));
  EXPECT_FALSE(FileExists(ThisJob().workDir + "audio1.ac3"));
  // The rip lies one level down, and the cleaning does not go into subfolders.
  EXPECT_EQ(ReadFileBytes(ThisJob().workDir + "dvd/VTS_01_1.VOB"), "z");
  EXPECT_EQ(FileSize(ThisJob().workDir + "dummy.log"), 0);
  EXPECT_EQ(gui::GetText(StatusBarMain), "Cleaning temporary directory");
}

TEST_F(WorkFolderTest, CleanTempFolderDeletesNothingOutsideAGuardedFolder) {
  // "TEMP/" would pass the guard only with case ignored, so this name shows that the cleaning
  // respects case; "work/" passes in neither way.
  for (const char* name : {"TEMP/", "work/"}) {
    ThisJob().workDir = outputDir + name;
    FillWorkFolder(ThisJob().workDir);
    CleanTempFolder();
    EXPECT_EQ(ReadFileBytes(ThisJob().workDir + "movie.avs"), "x") << name;
    EXPECT_EQ(ReadFileBytes(ThisJob().workDir + "audio1.ac3"), "y") << name;
  }
  // The output folder itself, as workDir is between jobs.
  WriteFileBytes(outputDir + "movie.mkv", "finished");
  ThisJob().workDir = outputDir;
  CleanTempFolder();
  EXPECT_EQ(ReadFileBytes(outputDir + "movie.mkv"), "finished");
}

TEST_F(WorkFolderTest, CleanUpAfterJobRemovesTheWorkFolderAndTheNamedLeftoversOnly) {
  OpenJobFolder();
  WriteFileBytes(ThisJob().workDir + "movie.264", "v");
  // Two of these four are leftovers that the clean-up deletes by name; tolvana.ini and
  // x264profile.xml must outlive it.
  for (const char* file : {"checkmedia.txt", "dvdinfo.txt", "tolvana.ini", "x264profile.xml"})
    WriteFileBytes(appDir + file, "a");
  // The job writes none of these: the profile names too are the user's here.
  for (const char* file : {"x264profile.xml", "xvidprofile.xml", "wmvprofile.xml", "movie.mkv", "movie.log",
                           "divxprofile.xml", "notes.txt"})
    WriteFileBytes(outputDir + file, "o");

  CleanUpAfterJob();

  EXPECT_FALSE(FileExists(ThisJob().workDir));
  EXPECT_FALSE(FileExists(appDir + "checkmedia.txt"));
  EXPECT_FALSE(FileExists(appDir + "dvdinfo.txt"));
  EXPECT_TRUE(FileExists(appDir + "tolvana.ini"));
  EXPECT_TRUE(FileExists(appDir + "x264profile.xml")) << "the working copies in appDir stay";
  for (const char* file : {"x264profile.xml", "xvidprofile.xml", "wmvprofile.xml", "movie.mkv", "movie.log",
                           "divxprofile.xml", "notes.txt"})
    EXPECT_EQ(ReadFileBytes(outputDir + file), "o") << file;
}

TEST_F(WorkFolderTest, CleanUpAfterJobKeepsAFolderThatHoldsTheDvdRip) {
  OpenJobFolder();
  FillWorkFolder(ThisJob().workDir);
  // The two files go, but the dvd subfolder still holds a VOB, so the folder itself has to stay
  // and keeps its marker.
  CleanUpAfterJob();
  EXPECT_FALSE(FileExists(ThisJob().workDir + "movie.avs"));
  EXPECT_EQ(ReadFileBytes(ThisJob().workDir + "dvd/VTS_01_1.VOB"), "z");
  EXPECT_TRUE(FileExists(ThisJob().workDir + WorkFolderMarker)) << "still a work folder for the next job";
}

TEST_F(WorkFolderTest, CleanUpAfterJobLeavesFoldersOutsideTheGuardAndAKeptFolder) {
  WriteFileBytes(outputDir + "movie.mkv", "finished");
  ThisJob().workDir = outputDir;  // no "temp" in its name
  CleanUpAfterJob();
  EXPECT_EQ(ReadFileBytes(outputDir + "movie.mkv"), "finished");

  // The name passes the guard because "temptation" begins with "temp", so here the name gives no
  // protection and the flag set below marks the folder as kept.
  ThisJob().workDir = outputDir + "temptation_1234/";  // a kept folder whose name holds "temp"
  FillWorkFolder(ThisJob().workDir);
  ThisJob().workFolderKept = true;
  CleanUpAfterJob();
  EXPECT_EQ(ReadFileBytes(ThisJob().workDir + "movie.avs"), "x");
}

TEST_F(WorkFolderTest, TheKeptNameIsTheOutputNameAndTheDateBesideTheWorkFolder) {
  ThisJob().workDir = outputDir + "temp/";
  // The clock may move on during the call, so the date in the name is held between a reading
  // before and one after it, not compared with a single value.
  const std::int64_t before = DateValueNow();
  const std::string kept = KeptWorkFolderPath();
  const std::int64_t after = DateValueNow();
  const std::string prefix = outputDir + "movie_";
  ASSERT_EQ(kept.compare(0, prefix.size(), prefix), 0) << kept;
  // What follows "movie_" has to be a number: stoll throws when no digits are there.
  const std::int64_t date = std::stoll(kept.substr(prefix.size()));
  EXPECT_GE(date, before);
  EXPECT_LE(date, after);
}

TEST_F(WorkFolderTest, KeepingTheWorkFolderMovesItAndWorkDirFollows) {
  OpenJobFolder();
  FillWorkFolder(ThisJob().workDir);
  const std::string kept = outputDir + "movie_1233225600";
  ASSERT_TRUE(KeepWorkFolder(kept));
  // The new path is passed without a slash at its end, and workDir gets one, since file names are
  // appended to it directly.
  EXPECT_EQ(ThisJob().workDir, kept + "/");
  EXPECT_TRUE(ThisJob().workFolderKept);
  EXPECT_FALSE(FileExists(outputDir + "temp"));
  EXPECT_EQ(ReadFileBytes(kept + "/movie.avs"), "x");
  EXPECT_EQ(ReadFileBytes(kept + "/dvd/VTS_01_1.VOB"), "z");
  EXPECT_FALSE(FileExists(kept + "/" + WorkFolderMarker)) << "the kept folder is the user's";
  // The marker was removed with the move, so later code no longer takes this folder for one that a
  // job may empty.
  EXPECT_FALSE(IsJobWorkFolder(ThisJob().workDir));
}

// The job's work folder is the job's: the window, and the interlace test or
// the preview beside the job, keep the folder of the window's record, and
// the next job opens its own.
TEST_F(WorkFolderTest, AJobsWorkFolderIsItsOwnAndTheWindowKeepsItsFolder) {
  // No scope is open yet, so this sets the window's record. The value differs from every folder
  // the job uses below, which makes a mix-up show.
  ThisJob().workDir = appDir;
  // Each job takes the window's settings (the output folder among them) at its start.
  JobRecord first;
  first.settings = TakeJobSettings();
  {
    // From here to the end of the block ThisJob() on this thread is first; the folder opened and
    // kept inside is therefore found in first.workDir afterwards.
    const RunningJobScope job(first);
    OpenJobFolder();
    std::string seen;
    // The new thread has opened no scope, so ThisJob() gives it the window's record: it reads
    // appDir there, and what it writes does not reach the job.
    std::thread beside([&] {
      seen = ThisJob().workDir;
      ThisJob().workDir = root + "test/";
    });
    // The join comes before seen is read, as the other thread writes that string without a lock.
    beside.join();
    EXPECT_EQ(seen, appDir);
    EXPECT_EQ(ThisJob().workDir, outputDir + "temp/");
    ASSERT_TRUE(KeepWorkFolder(outputDir + "movie_1233225600"));
  }
  EXPECT_EQ(first.workDir, outputDir + "movie_1233225600/");
  // With the scope closed this is the window's record again, holding what the other thread wrote
  // and nothing of the job's kept folder.
  EXPECT_EQ(ThisJob().workDir, root + "test/");
  JobRecord second;
  second.settings = TakeJobSettings();
  const RunningJobScope job(second);
  EXPECT_EQ(ThisJob().workDir, "") << "the next job starts without a folder";
  OpenJobFolder();
  EXPECT_TRUE(IsJobWorkFolder(ThisJob().workDir));
}

TEST_F(WorkFolderTest, MoveFolderNeverReplacesWhatIsThere) {
  OpenJobFolder();
  FillWorkFolder(outputDir + "temp/");
  CreateDirectory(outputDir + "taken");
  WriteFileBytes(outputDir + "taken/keep.txt", "k");
  // The target exists and holds a file, so the move is refused with both folders unchanged;
  // nothing is merged.
  EXPECT_FALSE(MoveFolder(outputDir + "temp", outputDir + "taken"));
  EXPECT_EQ(ReadFileBytes(outputDir + "taken/keep.txt"), "k");
  EXPECT_EQ(ReadFileBytes(outputDir + "temp/movie.avs"), "x");
  // KeepWorkFolder meets the same occupied target. After its failure workDir must still name the
  // folder that is really there, and the kept flag must stay off.
  ThisJob().workDir = outputDir + "temp/";
  EXPECT_FALSE(KeepWorkFolder(outputDir + "taken"));
  EXPECT_EQ(ThisJob().workDir, outputDir + "temp/");
  EXPECT_FALSE(ThisJob().workFolderKept);
}

// Across file systems a rename is impossible: the folder is copied, then deleted.
TEST_F(WorkFolderTest, MoveFolderCopiesAcrossFileSystems) {
  struct stat here {
  }, shm{};
  // Different device numbers mean two file systems, between which rename fails. Where /dev/shm is
  // absent, not writable or on the same device, the copying cannot be tried and the test is
  // skipped.
  if (stat(root.c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev ||
      access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no second writable file system";
  FillWorkFolder(outputDir + "temp/");
  // The process number keeps test runs going on at the same time out of each other's target.
  const std::string target = "/dev/shm/tolvana-move-" + std::to_string(getpid());
  ASSERT_TRUE(MoveFolder(outputDir + "temp", target));
  EXPECT_FALSE(FileExists(outputDir + "temp"));
  EXPECT_EQ(ReadFileBytes(target + "/movie.avs"), "x");
  EXPECT_EQ(ReadFileBytes(target + "/dvd/VTS_01_1.VOB"), "z");
  // The target lies outside root, so TearDown would not remove it.
  RemoveTempFolder(target);
}

}  // namespace
}  // namespace tolvana
