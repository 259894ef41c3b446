// Whole jobs (their stages replaced by recorders) on odd output and temp
// folders: each job takes a fresh work folder or fails clearly before it
// writes anything, writes nothing outside its work folder but its log, and
// leaves every file that was there before byte for byte as it was.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "folder_tree.h"
#include "job/encoding_job.h"
#include "job/job_stage_calls.h"
#include "job/job_test_window.h"
#include "job/services/job_record.h"
#include "job/stage_recorder.h"
#include "job/work_folder.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"

namespace tolvana {
namespace {

namespace stdfs = std::filesystem;
using testing::WriteFileBytes;

struct OddFolderCase {
  const char* what;
  // Lays out the odd folders in `root`; `out` is root + "out/", made already.
  std::function<void(const std::string& root, const std::string& out)> layOut;
  const char* outputFolder;               // outputDir, relative to root ("" = "out/" of root)
  const char* workFolder;                 // the work folder the job takes, relative to root; "" = the job fails
  const char* told;                       // what the log (when the job works) or the failure says
  std::vector<std::string> deleted = {};  // earlier files (relative to root) the job deletes
  bool readOnlyOutput = false;
};

void PrintTo(const OddFolderCase& c, std::ostream* out) { *out << c.what; }

void Put(const std::string& path, const std::string& bytes) {
  stdfs::create_directories(stdfs::path(path).parent_path());
  WriteFileBytes(path, bytes);
}

// The folder an earlier job left: marked, with its files and a DVD rip.
void EarlierJobsFolder(const std::string& folder) {
  Put(folder + WorkFolderMarker, "");
  Put(folder + "old.avs", "an earlier job's script");
  Put(folder + "dvd/VTS_01_1.VOB", "an earlier job's rip");
}

const OddFolderCase oddFolderCases[] = {
    {"temp holds the user's files",
     [](const std::string&, const std::string& out) {
       Put(out + "temp/notes.txt", "mine");
       Put(out + "temp/movie.avs", "my own script");
     },
     "", "out/temp_1/", "temp is a folder that no job made (it has no .tolvana-work)"},
    {"temp links to another folder",
     [](const std::string& root, const std::string& out) {
       Put(root + "elsewhere/movie.avs", "not the job's");
       Put(root + "elsewhere/" + WorkFolderMarker, "");
       stdfs::create_directory_symlink(root + "elsewhere", out + "temp");
     },
     "", "out/temp_1/", "temp is a symbolic link"},
    {"temp is a link to nowhere",
     [](const std::string& root, const std::string& out) { stdfs::create_symlink(root + "gone", out + "temp"); }, "",
     "out/temp_1/", "temp is a symbolic link"},
    {"temp is a file", [](const std::string&, const std::string& out) { Put(out + "temp", "a file of the user's"); },
     "", "out/temp_1/", "temp is a file"},
    {"temp and temp_1 are taken",
     [](const std::string& root, const std::string& out) {
       Put(out + "temp/notes.txt", "mine");
       Put(root + "elsewhere/notes.txt", "mine too");
       stdfs::create_directory_symlink(root + "elsewhere", out + "temp_1");
     },
     "", "out/temp_2/", "temp is a folder that no job made"},
    {"the source lies in an earlier job's temp",
     [](const std::string&, const std::string& out) {
       EarlierJobsFolder(out + "temp/");
       Put(out + "temp/clip.avi", "the source");
       ThisJob().source.sourcePath = out + "temp/clip.avi";
     },
     "", "out/temp_1/", "temp holds the job's source"},
    {"an earlier job's temp is used again",
     [](const std::string&, const std::string& out) { EarlierJobsFolder(out + "temp/"); },
     "",
     "out/temp/",
     "",
     {"out/temp/old.avs"}},
    {"the output folder has no final separator", [](const std::string&, const std::string&) {}, "out", "out/temp/", ""},
    {"the output folder is missing", [](const std::string&, const std::string&) {}, "nowhere/", "",
     "the output folder does not exist: <root>nowhere/"},
    {"the output folder is a file",
     [](const std::string& root, const std::string&) { Put(root + "film.mkv", "a movie"); }, "film.mkv", "",
     "the output folder is a file, not a folder: <root>film.mkv/"},
    {"the output folder is read-only",
     [](const std::string&, const std::string& out) { Put(out + "earlier.mkv", "a movie"); },
     "",
     "",
     "the output folder cannot be written: <root>out/",
     {},
     true},
};

class OddFoldersTest : public ::testing::TestWithParam<OddFolderCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing::UsePowerDryRun());
    testing::BuildJobTestWindow();
    root = testing::MakeTempFolder("odd");
    appDir = root + "app/";
    CreateDirectory(appDir);
    CreateDirectory(root + "out");
    Put(root + "films/clip.avi", "the source");
    ThisJob().source.sourcePath = root + "films/clip.avi";
    versionText = "0.98.3";
    batchMode = "n";
    commandLineAfter = "";
    gui::SetText(GadgetOutputName, "movie");
    gui::SetText(GadgetEncoder, "X264");
    gui::SetState(GadgetDeleteTemp, 1);
    testing::RecordStages();
    jobStageCalls.cleanUpAfterJob = CleanUpAfterJob;
    testing::stageActions["EncodeVideoStage"] = [] { WriteFileBytes(ThisJob().workDir + "movie.264", "video"); };
  }
  void TearDown() override {
    testing::RestoreStages();
    testing::CloseJobTestWindow();
    std::error_code ignored;
    stdfs::permissions(root + "out", stdfs::perms::owner_all, ignored);
    testing::RemoveTempFolder(root);
  }
  std::string Rooted(std::string text) const {
    for (std::size_t at; (at = text.find("<root>")) != std::string::npos;) text.replace(at, 6, root);
    return text;
  }

  // Runs the job in a child process (as nobody for a read-only output
  // folder when the test runs as root, who may write anywhere); what it
  // said on standard error, and the work folder its encode stage wrote to.
  std::string RunJobElsewhere(bool readOnly) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return "no pipe";
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(pipeEnds[1], 2);
      ::close(pipeEnds[0]);
      // A relative path would land in the current folder: the root, which is watched.
      if (::chdir(root.c_str()) != 0) ::_exit(3);
      if (readOnly && ::geteuid() == 0 &&
          (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
        ::_exit(4);
      testing::stageActions["AnalyseSourceAndAutocrop"] = [] {
        std::fprintf(stderr, "working in %s\n", ThisJob().workDir.c_str());
      };
      RunEncodingJob(1);
      std::fprintf(stderr, "status bar: %s\n", gui::GetText(StatusBarMain).c_str());
      std::fflush(stderr);
      ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, std::size_t(got));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    return said;
  }

  std::string root;
};

TEST_P(OddFoldersTest, TakesAFreshFolderOrFailsAndLosesNothing) {
  const OddFolderCase& c = GetParam();
  c.layOut(root, root + "out/");
  outputDir = root + (*c.outputFolder ? c.outputFolder : "out/");
  if (c.readOnlyOutput) {
    // Every folder on the way open to nobody, the output folder to read only.
    stdfs::permissions(root, stdfs::perms::owner_all | stdfs::perms::group_read | stdfs::perms::group_exec |
                                 stdfs::perms::others_read | stdfs::perms::others_exec);
    stdfs::permissions(root + "out", stdfs::perms::owner_read | stdfs::perms::owner_exec | stdfs::perms::group_read |
                                         stdfs::perms::group_exec | stdfs::perms::others_read |
                                         stdfs::perms::others_exec);
  }
  const testing::FolderTree before = testing::FolderTreeOf(root);

  const std::string said = RunJobElsewhere(c.readOnlyOutput);
  const std::string log = testing::ReadFileBytes(root + "out/movie.log");

  if (*c.workFolder) {
    EXPECT_NE(said.find("working in " + root + c.workFolder + "\n"), std::string::npos) << said;
    EXPECT_EQ(said.find("FAILED"), std::string::npos) << said;
    EXPECT_NE(log.find(Rooted(c.told)), std::string::npos) << log;
  } else {
    EXPECT_EQ(said.find("working in"), std::string::npos) << said;
    EXPECT_NE(said.find("tolvana: Job FAILED: " + Rooted(c.told)), std::string::npos) << said;
    EXPECT_NE(said.find("status bar: Job FAILED: " + Rooted(c.told)), std::string::npos) << said;
  }

  // What the job may have added: its log, and its work folder (removed at
  // its end unless an earlier job's DVD rip keeps it).
  const testing::FolderTree after = testing::FolderTreeOf(root);
  for (const auto& [path, kind] : after) {
    if (before.count(path)) continue;
    const bool inWorkFolder = *c.workFolder && (path + "/").starts_with(root + c.workFolder);
    EXPECT_TRUE(path == root + "out/movie.log" || inWorkFolder) << "the job left " << path;
  }
  for (const auto& [path, kind] : before) {
    const bool deleted = std::find(c.deleted.begin(), c.deleted.end(), path.substr(root.size())) != c.deleted.end();
    if (deleted) {
      EXPECT_EQ(after.count(path), 0u) << path << " is an earlier job's file";
      continue;
    }
    ASSERT_EQ(after.count(path), 1u) << "the job deleted " << path;
    EXPECT_EQ(after.at(path), kind) << "the job changed " << path;
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, OddFoldersTest, ::testing::ValuesIn(oddFolderCases),
                         [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace tolvana
