// The program itself, run headless from a program folder of its own: its
// exit code and what it prints.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/run_application.h"
#include "app_test_support.h"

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

  EXPECT_EQ(Run({"queue1.ini", "start", "kill"}), 0);
  EXPECT_NE(out.find("encoding job started"), std::string::npos) << out;
  EXPECT_EQ(err.find("RebuildQueue"), std::string::npos);

  EXPECT_EQ(Run({"queue7.ini", "start", "kill"}), JobNotStartedExitCode) << "the job did not start";
  EXPECT_NE(out.find("No job started: settings file not found: queue7.ini"), std::string::npos) << out;
  EXPECT_EQ(out.find("encoding job started"), std::string::npos);
}

}  // namespace
}  // namespace tolvana
