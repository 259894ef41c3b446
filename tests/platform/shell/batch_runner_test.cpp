// The batch runner on every construct the program's batch files use, and
// the script-host runner on the .vbs wrapper.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/process/case_name.h"
#include "platform/process/process.h"
#include "platform/process/run_support.h"

namespace tolvana {
namespace {

using Lines = std::vector<std::string>;

// The probe as a batch line names it.
std::string Probe() { return "\"" + testing::ProbePath() + "\""; }

class BatchRunnerTest : public testing::ProgramTest {
 protected:
  // Writes the lines as a batch file (CR LF) and runs it in the test folder.
  testing::RunResult RunBatch(const Lines& lines, const std::string& name = "job.bat") {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    Put(name, text);
    return testing::RunCollecting(testing::DistBin() + "/batchrun", {name}, dir);
  }
  std::string Folder() const { return dir.substr(0, dir.size() - 1); }
};

TEST_F(BatchRunnerTest, EchoOnShowsEachLineAfterThePromptUntilEchoOff) {
  testing::RunResult r = RunBatch({Probe() + " out one", "@" + Probe() + " out two", "echo off", Probe() + " out three",
                                   "echo", "echo on", "echo"});
  EXPECT_EQ(r.lines, (Lines{"", Folder() + ">" + Probe() + " out one", "one", "two", "", Folder() + ">echo off",
                            "three", "ECHO is off.", "", Folder() + ">echo", "ECHO is on."}));
  EXPECT_EQ(r.exitCode, 0);
}

TEST_F(BatchRunnerTest, EchoRemAndLabels) {
  testing::RunResult r = RunBatch({"@echo off", "echo Hello,  World", "echo.", "rem " + Probe() + " out no & | ^",
                                   "REM", ":label", "::comment", "", "   ", "ECHO 100% done"});
  EXPECT_EQ(r.lines, (Lines{"Hello,  World", "", "100% done"}));
}

TEST_F(BatchRunnerTest, LinesRunInOrderEachAfterThePreviousHasEnded) {
  testing::RunResult r = RunBatch({"@echo off", Probe() + " slow-write first.txt 1", Probe() + " exists first.txt",
                                   Probe() + " slow-write second.txt 2", Probe() + " exists second.txt"});
  EXPECT_EQ(r.lines, (Lines{"yes", "yes"}));
}

TEST_F(BatchRunnerTest, ArgumentsAreSplitAsTheShellAndTheProgramSplitThem) {
  testing::RunResult r = RunBatch({"@" + Probe() + " args \"a b\" c \"\" \"d\\\"e\" f\\g \"h\"\"i\"  %PATH% %1 100%"});
  EXPECT_EQ(r.lines, (Lines{"[a b]", "[c]", "[]", "[d\"e]", "[f\\g]", "[h\"i]", "[%PATH%]", "[%1]", "[100%]"}));
}

TEST_F(BatchRunnerTest, AFileNameWithShellCharactersReachesTheProgramUnchanged) {
  const std::string name = "a $HOME \\ ` % & ; | 'x' (y) $(z) ~ ! * ?.avs";
  testing::RunResult r =
      RunBatch({"@echo off", Probe() + " args \"" + name + "\"", Probe() + " out written > \"" + name + "\""});
  EXPECT_EQ(r.lines, (Lines{"[" + name + "]"}));
  EXPECT_EQ(Content(name), "written\n");
  EXPECT_EQ(r.exitCode, 0);
}

struct RedirectCase {
  const char* name;
  Lines lines;   // "{p}" stands for the probe
  Lines output;  // what the batch run prints
  const char* file;
  const char* content;
};

void PrintTo(const RedirectCase& c, std::ostream* out) { testing::PrintCaseName(c.name, out); }

class BatchRedirectionTest : public BatchRunnerTest, public ::testing::WithParamInterface<RedirectCase> {};

TEST_P(BatchRedirectionTest, SendsTheHandleWhereTheLineSays) {
  const RedirectCase& c = GetParam();
  Put("input.txt", "from a file\n");
  Lines lines{"@echo off"};
  for (std::string line : c.lines) {
    for (std::size_t at = line.find("{p}"); at != std::string::npos; at = line.find("{p}", at))
      line.replace(at, 3, Probe());
    lines.push_back(line);
  }
  testing::RunResult r = RunBatch(lines);
  EXPECT_EQ(r.lines, c.output);
  if (*c.file) {
    EXPECT_EQ(Content(c.file), c.content);
  }
  EXPECT_FALSE(Exists("nul")) << "the NUL device became a file";
  EXPECT_FALSE(Exists("NUL"));
  EXPECT_FALSE(Exists("NuL"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BatchRedirectionTest,
    ::testing::Values(
        RedirectCase{"output", {"{p} both o e >out.txt"}, {"e"}, "out.txt", "o\n"},
        RedirectCase{"output blank", {"{p} both o e > \"out file.txt\""}, {"e"}, "out file.txt", "o\n"},
        RedirectCase{"output replaces", {"{p} out 1 > out.txt", "{p} out 2 > out.txt"}, {}, "out.txt", "2\n"},
        RedirectCase{"append",
                     {"{p} out 1 >out.txt", "{p} out 2 >>out.txt", "{p} out 3 >> out.txt"},
                     {},
                     "out.txt",
                     "1\n2\n3\n"},
        RedirectCase{"error", {"{p} both o e 2>err.txt"}, {"o"}, "err.txt", "e\n"},
        RedirectCase{"error blank", {"{p} both o e 2> err.txt"}, {"o"}, "err.txt", "e\n"},
        RedirectCase{"error append", {"{p} err 1 2>err.txt", "{p} err 2 2>>err.txt"}, {}, "err.txt", "1\n2\n"},
        RedirectCase{"both to one file", {"{p} both o e >all.txt 2>&1"}, {}, "all.txt", "o\ne\n"},
        RedirectCase{"error to output", {"{p} err e 2>&1 | {p} upper"}, {"E"}, "", ""},
        RedirectCase{"output to error", {"{p} out o 1>&2 2>err.txt"}, {"o"}, "", ""},
        RedirectCase{"input", {"{p} cat <input.txt"}, {"from a file"}, "", ""},
        RedirectCase{"input blank", {"{p} cat < \"input.txt\""}, {"from a file"}, "", ""},
        RedirectCase{"nul output", {"{p} both o e > nul", "{p} both o e 2>NUL", "{p} out o >NuL:"}, {"e", "o"}, "", ""},
        RedirectCase{"nul input", {"{p} cat < NUL", "echo end"}, {"end"}, "", ""},
        RedirectCase{"echo to a file",
                     {"echo some text> echo.txt", "echo more >> echo.txt"},
                     {},
                     "echo.txt",
                     "some text\nmore \n"},
        RedirectCase{
            "case of existing files", {"{p} out 1 > Out.TXT", "{p} out 2 >> OUT.txt"}, {}, "Out.TXT", "1\n2\n"}));

TEST_F(BatchRunnerTest, PipesConnectProgramsThatRunTogether) {
  Put("input.txt", "piped text\n");
  testing::RunResult r = RunBatch({"@echo off", Probe() + " out hello | " + Probe() + " upper",
                                   Probe() + " cat < input.txt|" + Probe() + " cat |" + Probe() + " upper",
                                   "echo from echo | " + Probe() + " upper"});
  EXPECT_EQ(r.lines, (Lines{"HELLO", "PIPED TEXT", "FROM ECHO "}));
  EXPECT_EQ(r.exitCode, 0);
}

TEST_F(BatchRunnerTest, ExeNamesAreFoundInThePathFolders) {
  MakeFolder("Encoder");
  std::filesystem::create_symlink(testing::ProbePath(), dir + "Encoder/X264.exe");
  setenv("PATH", (dir + "Encoder:" + savedPath).c_str(), 1);
  testing::RunResult r = RunBatch(
      {"@x264.exe out by-name", "@X264 out without-extension", "@\"" + dir + "encoder/x264.EXE\" out by-path"});
  EXPECT_EQ(r.lines, (Lines{"by-name", "without-extension", "by-path"}));
}

TEST_F(BatchRunnerTest, AMissingProgramIsNamedAndTheLaterLinesStillRun) {
  testing::RunResult r = RunBatch({"@echo off", "\"" + dir + "no such.exe\" --crf 20", Probe() + " out after"});
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_NE(r.lines[0].find("job.bat:2"), std::string::npos) << r.lines[0];
  EXPECT_NE(r.lines[0].find(dir + "no such.exe"), std::string::npos) << r.lines[0];
  EXPECT_EQ(r.lines[1], "after");
  EXPECT_EQ(r.exitCode, 127);
}

TEST_F(BatchRunnerTest, AnUnknownConstructIsReportedWithItsLineAndNothingRuns) {
  testing::RunResult r = RunBatch({"@echo off", Probe() + " slow-write ran.txt x", "if exist a.txt goto end",
                                   Probe() + " out a && " + Probe() + " out b"});
  EXPECT_EQ(r.lines,
            (Lines{"batchrun: job.bat:3: unknown construct: if", "batchrun: job.bat:4: unknown construct: &&"}));
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_FALSE(Exists("ran.txt"));
}

TEST_F(BatchRunnerTest, TheExitCodeIsThatOfTheLastCommand) {
  EXPECT_EQ(RunBatch({"@" + Probe() + " exit 0", "@" + Probe() + " exit 5"}).exitCode, 5);
  EXPECT_EQ(RunBatch({"@" + Probe() + " exit 5", "@" + Probe() + " exit 0"}).exitCode, 0);
  EXPECT_EQ(RunBatch({"@" + Probe() + " exit 0 | " + Probe() + " exit 3"}).exitCode, 3);
  EXPECT_EQ(RunBatch({"@rem nothing"}).exitCode, 0);
}

TEST_F(BatchRunnerTest, ARedirectionThatCannotOpenIsReported) {
  testing::RunResult r = RunBatch({"@" + Probe() + " out x > \"no folder/out.txt\""});
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_NE(r.lines[0].find("no folder/out.txt"), std::string::npos) << r.lines[0];
  EXPECT_NE(r.exitCode, 0);
}

TEST_F(BatchRunnerTest, BadCallsOfTheRunner) {
  EXPECT_EQ(testing::RunCollecting(testing::DistBin() + "/batchrun", {}, dir).exitCode, 2);
  testing::RunResult r = testing::RunCollecting(testing::DistBin() + "/batchrun", {"missing.bat"}, dir);
  EXPECT_EQ(r.exitCode, 2);
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_NE(r.lines[0].find("missing.bat"), std::string::npos);
}

struct UnreadableBatchCase {
  const char* what;
  bool folder;  // a folder of the batch file's name; else a file nobody may read
  const char* told;
};

void PrintTo(const UnreadableBatchCase& c, std::ostream* out) { testing::PrintCaseName(c.what, out); }

class UnreadableBatchTest : public BatchRunnerTest, public ::testing::WithParamInterface<UnreadableBatchCase> {};

TEST_P(UnreadableBatchTest, IsRefusedWithItsReasonAndNothingRuns) {
  const UnreadableBatchCase& c = GetParam();
  std::vector<std::string> command = {testing::DistBin() + "/batchrun", "job.bat"};
  if (c.folder) {
    MakeFolder("job.bat");
  } else {
    Put("job.bat", "@" + Probe() + " out ran\r\n");
    ::chmod((dir + "job.bat").c_str(), 0);
    // Whoever may read anything reads it as nobody, from a folder open to all.
    if (::geteuid() == 0) {
      ::chmod(dir.c_str(), 0755);
      command.insert(command.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
  }
  const testing::RunResult r =
      testing::RunCollecting(command[0], std::vector<std::string>(command.begin() + 1, command.end()), dir);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.lines, (Lines{std::string("batchrun: cannot read job.bat: ") + c.told}));
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableBatchTest,
                         ::testing::Values(UnreadableBatchCase{"a folder", true, "it is a folder"},
                                           UnreadableBatchCase{"a file nobody may read", false, "Permission denied"}));

TEST_F(BatchRunnerTest, TheBatchFileItselfIsFoundWithoutRegardToCase) {
  Put("Pass1.BAT", "@" + Probe() + " out found\r\n");
  EXPECT_EQ(testing::RunCollecting(testing::DistBin() + "/batchrun", {"pass1.bat"}, dir).lines, (Lines{"found"}));
}

// ---- The script-host runner ----------------------------------------------

class ScriptHostTest : public BatchRunnerTest {
 protected:
  testing::RunResult RunScript(const std::string& text) {
    Put("job.vbs", text);
    return testing::RunCollecting(testing::DistBin() + "/vbsrun", {"job.vbs"}, dir);
  }
  std::string Wrapper(const std::string& batch) {
    return "set objShell = CreateObject(\"WScript.Shell\")\r\nobjShell.Run \"\"\"" + batch + "\"\"\",7,True\r\n";
  }
};

TEST_F(ScriptHostTest, TheWrapperRunsItsBatchFileAndWaitsForIt) {
  Put("job.bat", "@" + Probe() + " slow-write done.txt finished\r\n@" + Probe() + " exit 4\r\n");
  testing::RunResult r = RunScript(Wrapper(dir + "job.bat"));
  EXPECT_EQ(Content("done.txt"), "finished");
  EXPECT_EQ(r.exitCode, 4);
}

TEST_F(ScriptHostTest, TheBatchFileRunsInTheCurrentFolderAndIsFoundWithoutRegardToCase) {
  Put("Movielenght.BAT", "@" + Probe() + " cwd\r\n");
  testing::RunResult r = RunScript(Wrapper(dir + "movielenght.bat"));
  EXPECT_EQ(r.lines, (Lines{Folder()}));
  EXPECT_EQ(r.exitCode, 0);
}

struct ScriptCase {
  const char* name;
  const char* text;
};

void PrintTo(const ScriptCase& c, std::ostream* out) { testing::PrintCaseName(c.name, out); }

class ScriptHostRefusalTest : public ScriptHostTest, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(ScriptHostRefusalTest, AnyOtherScriptIsRefused) {
  Put("job.bat", "@" + Probe() + " slow-write ran.txt x\r\n");
  std::string text = GetParam().text;
  std::size_t at = text.find("{b}");
  if (at != std::string::npos) text.replace(at, 3, dir + "job.bat");
  testing::RunResult r = RunScript(text);
  EXPECT_EQ(r.exitCode, 2);
  ASSERT_FALSE(r.lines.empty());
  EXPECT_NE(r.lines[0].find("not a batch-file wrapper"), std::string::npos) << r.lines[0];
  EXPECT_FALSE(Exists("ran.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptHostRefusalTest,
    ::testing::Values(
        ScriptCase{"empty", ""}, ScriptCase{"one line", "set objShell = CreateObject(\"WScript.Shell\")\r\n"},
        ScriptCase{"not waiting",
                   "set objShell = CreateObject(\"WScript.Shell\")\r\nobjShell.Run \"\"\"{b}\"\"\",7,False\r\n"},
        ScriptCase{"other style",
                   "set objShell = CreateObject(\"WScript.Shell\")\r\nobjShell.Run \"\"\"{b}\"\"\",0,True\r\n"},
        ScriptCase{"third line",
                   "set objShell = CreateObject(\"WScript.Shell\")\r\nobjShell.Run "
                   "\"\"\"{b}\"\"\",7,True\r\nWScript.Quit\r\n"},
        ScriptCase{"quote in path",
                   "set objShell = CreateObject(\"WScript.Shell\")\r\nobjShell.Run \"\"\"{b}\" x\"\"\",7,True\r\n"},
        ScriptCase{
            "other object",
            "set objShell = CreateObject(\"Scripting.FileSystemObject\")\r\nobjShell.Run \"\"\"{b}\"\"\",7,True\r\n"}));

TEST_F(ScriptHostTest, AMissingBatchFileIsNamed) {
  testing::RunResult r = RunScript(Wrapper(dir + "absent.bat"));
  EXPECT_EQ(r.exitCode, 127);
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_NE(r.lines[0].find(dir + "absent.bat"), std::string::npos) << r.lines[0];
}

TEST_F(ScriptHostTest, LfLinesAndATrailingEmptyLineAreAccepted) {
  Put("job.bat", "@" + Probe() + " out ok\r\n");
  testing::RunResult r = RunScript("set objShell = CreateObject(\"WScript.Shell\")\nobjShell.Run \"\"\"" + dir +
                                   "job.bat\"\"\",7,True\n\n");
  EXPECT_EQ(r.lines, (Lines{"ok"}));
}

}  // namespace
}  // namespace tolvana
