// The program itself, run headless from a program folder of its own: its
// exit code and what it prints.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/run_application.h"
#include "app_test_support.h"
#include "folder_tree.h"

namespace tolvana {
namespace {

class ProgramRunTest : public testing::ProgramFolderTest {
 protected:
  // Runs dist/tolvana with `arguments` in the test's folder; standard output
  // and standard error go to files read back into out and err.
  int Run(const std::vector<std::string>& arguments) {
    const char* dist = std::getenv("TOLVANA_DIST");
    if (!dist) {
      ADD_FAILURE() << "TOLVANA_DIST is not set";
      return -1;
    }
    const std::string program = std::string(dist) + "/tolvana";
    const pid_t pid = ::fork();
    if (pid == 0) {
      std::freopen((dir + "out.txt").c_str(), "w", stdout);
      std::freopen((dir + "err.txt").c_str(), "w", stderr);
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      std::_Exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    out = Read("out.txt");
    err = Read("err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Read(const std::string& name) {
    std::ifstream file(dir + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  std::string out, err;
};

TEST_F(ProgramRunTest, EveryHelpSwitchShowsTheHelpAndEndsWithZero) {
  for (const char* help : {"/?", "?", "--?", "-?", "--help", "-help"}) {
    SCOPED_TRACE(help);
    EXPECT_EQ(Run({help}), 0);
    EXPECT_NE(err.find("Tolvana Command line parameters"), std::string::npos) << err;
    EXPECT_NE(err.find("There are 8 parameters"), std::string::npos);
    EXPECT_EQ(out.find("started without a window"), std::string::npos);
  }
}

TEST_F(ProgramRunTest, InteractiveHeadlessRunPrintsWhatItDid) {
  Put("exe/BeSweet/noneroAacEnc.here", "");
  EXPECT_EQ(Run({}), 0);
  EXPECT_NE(out.find("Tolvana 0.98.3 started without a window"), std::string::npos) << out;
  EXPECT_NE(out.find("interactive mode"), std::string::npos);
  EXPECT_NE(out.find("no tolvana.ini"), std::string::npos);
}

TEST_F(ProgramRunTest, CommandLineRunWithAndWithoutStart) {
  Put("exe/BeSweet/noneroAacEnc.here", "");
  PutJobFile("queue1.ini");
  EXPECT_EQ(Run({"queue1.ini"}), 0);
  EXPECT_NE(out.find("command-line mode"), std::string::npos) << out;
  EXPECT_NE(out.find("job queue1.ini loaded"), std::string::npos);

  EXPECT_EQ(out.find("encoding job started"), std::string::npos);

  // The job of a settings file that names no source fails, and says so by its exit code.
  EXPECT_EQ(Run({"queue1.ini", "start", "kill"}), 1);
  EXPECT_NE(out.find("encoding job started"), std::string::npos) << out;
  EXPECT_EQ(err.find("RebuildQueue"), std::string::npos);

  EXPECT_EQ(Run({"queue7.ini", "start", "kill"}), JobNotStartedExitCode) << "the job did not start";
  EXPECT_NE(out.find("No job started: settings file not found: queue7.ini"), std::string::npos) << out;
  EXPECT_EQ(out.find("encoding job started"), std::string::npos);
}

// A job file that is no settings file the program could have written, run
// with "start kill" headless: refused with its reason, a non-zero exit, and
// nothing written or changed in the program folder (which holds the source
// and output folders too).
struct BadJobFileCase {
  const char* what;
  // The job file's bytes, given the program folder (ending with "/").
  std::function<std::string(const std::string& dir)> bytes;
  const char* told;  // what follows "settings file " in the refusal
  std::string name = "queue1.ini";
  bool folder = false;  // the job file is a folder
};

void PrintTo(const BadJobFileCase& c, std::ostream* out) { *out << c.what; }

// The job file the queue writer writes, without the lines that start with
// `without`, and with `extraLine` at its end.
std::string JobText(const std::string& dir, const std::string& without = "", const std::string& extraLine = "") {
  const std::vector<std::string> lines = {"; Tolvana queue parameters",
                                          "[Tolvana]",
                                          "Input File = " + dir + "films/clip.mkv",
                                          "Input Folder = " + dir + "films/",
                                          "Output Folder = " + dir + "out/",
                                          "Source on DVD = 0",
                                          "Container = MKV",
                                          "Movie Name = clip"};
  std::string text;
  for (const std::string& line : lines)
    if (without.empty() || !line.starts_with(without)) text += line + "\r\n";
  return extraLine.empty() ? text : text + extraLine + "\r\n";
}

std::string Utf16(const std::string& text) {
  std::string wide = "\xFF\xFE";
  for (const char c : text) wide += std::string{c, '\0'};
  return wide;
}

const BadJobFileCase badJobFileCases[] = {
    {"random bytes",
     [](const std::string&) {
       std::string bytes;
       for (int i = 0; i < 4096; ++i) bytes += static_cast<char>((i * 7919) % 251);
       return bytes;
     },
     "is not text (it holds control bytes)"},
    {"empty", [](const std::string&) { return std::string(); }, "is empty"},
    {"UTF-16", [](const std::string& dir) { return Utf16(JobText(dir)); }, "is UTF-16 text, not single-byte text"},
    {"cut in the middle of a path",
     [](const std::string& dir) {
       const std::string text = JobText(dir);
       return text.substr(0, text.find("Output Folder = ") + std::string("Output Folder = ").size() + dir.size() + 1);
     },
     "is cut short (its last line has no end)"},
    {"without its group", [](const std::string& dir) { return JobText(dir, "["); }, "has no [Tolvana] group"},
    {"without its source", [](const std::string& dir) { return JobText(dir, "Input File"); },
     "lacks the key \"Input File\""},
    {"without its output folder", [](const std::string& dir) { return JobText(dir, "Output Folder"); },
     "lacks the key \"Output Folder\""},
    {"a name of 300 bytes", [](const std::string&) { return std::string(); },
     "name is longer than a file name can be (255 bytes)", std::string(296, 'q') + ".ini"},
    {"an output folder with a double quote",
     [](const std::string& dir) { return JobText(dir, "Output Folder", "Output Folder = " + dir + "o\"ut/"); },
     "names an unusable output folder (the output folder's name holds a double quote"},
    {"an output folder with a line break",
     [](const std::string& dir) { return JobText(dir, "Output Folder", "Output Folder = " + dir + "o\nut/"); },
     "has the value of \"Output Folder\" broken by a line break"},
    {"an output folder with a line break at its end",
     [](const std::string& dir) { return JobText(dir, "Output Folder", "Output Folder = " + dir + "out\r\n/"); },
     "has the value of \"Output Folder\" broken by a line break"},
    {"an output folder that is no full path",
     [](const std::string& dir) { return JobText(dir, "Output Folder", "Output Folder = out/"); },
     "names an unusable output folder (the output folder is not a full path: out/)"},
    {"a movie name of 300 bytes",
     [](const std::string& dir) { return JobText(dir, "Movie Name", "Movie Name = " + std::string(300, 'm')); },
     "has a movie name longer than 239 bytes"},
    {"a folder", [](const std::string&) { return std::string(); }, "is a folder", "queue1.ini", true},
};

class BadJobFileTest : public ProgramRunTest, public ::testing::WithParamInterface<BadJobFileCase> {};

TEST_P(BadJobFileTest, IsRefusedAndNothingIsWritten) {
  const BadJobFileCase& c = GetParam();
  Put("exe/BeSweet/noneroAacEnc.here", "");
  Put("films/clip.mkv", "the source");
  MakeFolder("out");
  if (c.folder)
    MakeFolder(c.name);
  else if (c.name.size() <= 255)
    Put(c.name, c.bytes(dir));
  Put("out.txt", "");
  Put("err.txt", "");
  const testing::FolderTree before = testing::FolderTreeOf(dir);

  EXPECT_EQ(Run({c.name, "start", "kill"}), JobNotStartedExitCode) << err;
  EXPECT_NE(err.find("tolvana: settings file " + std::string(c.told)), std::string::npos) << err;
  EXPECT_NE(err.find("[Tolvana - Attention] Settings file " + std::string(c.told)), std::string::npos) << err;
  EXPECT_NE(err.find("tolvana: No job started: settings file " + std::string(c.told)), std::string::npos) << err;
  EXPECT_EQ(out.find("encoding job started"), std::string::npos) << out;

  // The harness writes out.txt and err.txt; config/ stands in for the
  // user's configuration, which start-up prepares.
  testing::FolderTree after = testing::FolderTreeOf(dir);
  for (const char* harness : {"out.txt", "err.txt"}) after[dir + harness] = before.at(dir + harness);
  std::erase_if(after, [&](const auto& entry) { return entry.first.starts_with(dir + "config/"); });
  EXPECT_EQ(after, before) << "the refused job wrote or changed something";
}

INSTANTIATE_TEST_SUITE_P(JobFiles, BadJobFileTest, ::testing::ValuesIn(badJobFileCases),
                         [](const auto& info) { return std::to_string(info.index); });

// Without "kill" a window would stay open; without a window the program ends
// as well, and says so. Without "start" nothing was to run.
TEST_F(ProgramRunTest, ARefusedJobFileWithoutKillOrStart) {
  Put("exe/BeSweet/noneroAacEnc.here", "");
  Put("queue1.ini", "");
  EXPECT_EQ(Run({"queue1.ini", "start"}), JobNotStartedExitCode);
  EXPECT_NE(err.find("No job started: settings file is empty: queue1.ini"), std::string::npos) << err;
  EXPECT_EQ(Run({"queue1.ini"}), 0);
  EXPECT_NE(err.find("[Tolvana - Attention] Settings file is empty: queue1.ini"), std::string::npos) << err;
  EXPECT_NE(out.find("settings file is empty: queue1.ini"), std::string::npos) << out;
}

}  // namespace
}  // namespace tolvana
