// The real main window on an X server: start-up opens it, and each of its
// five tabs is drawn. The test runs itself again on a virtual X server of its
// own and takes a screenshot of every tab with ImageMagick's import. With
// TOLVANA_SCREENSHOT_DIR set the screenshots are kept there.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/main_window_controls.h"
#include "app/run_application.h"
#include "app/state/gadgets.h"
#include "app_test_support.h"
#include "platform/gui/gui.h"
#include "platform/system/system.h"
#include "window_font_measure.h"

namespace tolvana {
namespace {

std::string SelfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

bool OnPath(const std::string& program) {
  std::string path = GetEnvironmentVariable("PATH");
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = path.find(':', start);
    const std::string folder = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

int RunCommand(const std::vector<std::string>& command) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    std::_Exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A virtual X server that picks a free display number itself and reports it
// on a pipe once it accepts connections (xvfb-run -a guesses the number from
// lock files, which two tests starting side by side can both take). The
// server's process id, or -1; `display` gets ":<number>".
pid_t StartXvfb(std::string& display) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // the server goes with the test, however the test ends
    ::close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  ::close(fds[1]);
  std::string number;
  char ch;
  while (pid > 0 && ::read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
  ::close(fds[0]);
  if (pid > 0 && !number.empty()) {
    display = ":" + number;
    return pid;
  }
  if (pid > 0) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
  }
  return -1;
}

std::size_t DistinctColours(const std::vector<std::uint8_t>& rgba) {
  std::set<std::uint32_t> colours;
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) colours.insert(rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2]);
  return colours.size();
}

class MainWindowOnScreen : public testing::ProgramFolderTest {
 protected:
  // Outside an X server, runs this test again on a virtual X server of its
  // own and returns false; the test's body then runs in that child.
  static bool UnderXvfb() {
    if (GetEnvironmentVariable("TOLVANA_XVFB_CHILD") == "1") {
      ::unsetenv("TOLVANA_HEADLESS");
      return true;
    }
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string display;
    const pid_t server = StartXvfb(display);
    EXPECT_GT(server, 0) << "Xvfb did not start";
    if (server <= 0) return false;
    const std::string previousDisplay = GetEnvironmentVariable("DISPLAY");
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("TOLVANA_XVFB_CHILD", "1", 1);
    const int result =
        RunCommand({SelfPath(), std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()});
    ::unsetenv("TOLVANA_XVFB_CHILD");
    if (previousDisplay.empty())
      ::unsetenv("DISPLAY");
    else
      ::setenv("DISPLAY", previousDisplay.c_str(), 1);
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    EXPECT_EQ(result, 0) << "the test on Xvfb " << display << " failed";
    return false;
  }
};

TEST_F(MainWindowOnScreen, OpensAndDrawsEveryTab) {
  if (!OnPath("Xvfb") || !OnPath("import")) GTEST_SKIP() << "Xvfb or ImageMagick's import missing";
  if (!UnderXvfb()) return;
  // Nothing that would wait for an answer: no Nero question, no tip.
  Put("exe/BeSweet/noneroAacEnc.here", "");
  char name[] = "tolvana";
  char* argv[] = {name, nullptr};
  ASSERT_EQ(PrepareApplication(1, argv), StartUpResult::Continue);
  ASSERT_FALSE(gui::IsHeadless()) << "no display could be opened";
  ASSERT_TRUE(gui::IsWindow(WindowMain));
  EXPECT_FALSE(gui::IsWindowHidden(WindowMain));

  const std::string keep = GetEnvironmentVariable("TOLVANA_SCREENSHOT_DIR");
  std::vector<std::uint8_t> previousTab;
  for (int tab = TabBasicSettings; tab <= TabLog; ++tab) {
    SCOPED_TRACE("tab " + std::to_string(tab));
    gui::SetState(GadgetMainPanel, tab);
    const std::string shot = dir + "tab" + std::to_string(tab) + ".png";
    // The window is drawn by the toolkit's own thread: take screenshots until
    // two in a row agree and differ from the tab before.
    std::vector<std::uint8_t> pixels, last;
    bool drawn = false;
    for (int attempt = 0; attempt < 100 && !drawn; ++attempt) {
      SleepMilliseconds(150);
      ASSERT_EQ(RunCommand({"import", "-window", "root", shot}), 0);
      ASSERT_TRUE(gui::LoadPicture(9000, shot));
      pixels = gui::PicturePixels(9000);
      drawn = pixels == last && pixels != previousTab && DistinctColours(pixels) > 8;
      last = pixels;
    }
    EXPECT_TRUE(drawn) << "tab " << tab << " was not drawn (" << DistinctColours(pixels) << " colours)";
    previousTab = pixels;
    if (!keep.empty()) {
      std::error_code ignored;
      std::filesystem::copy_file(shot, keep + "/tab" + std::to_string(tab) + ".png",
                                 std::filesystem::copy_options::overwrite_existing, ignored);
    }
  }
}

// Every caption fits its control in the font the toolkit draws it with
// (Tahoma 8 points stands as Helvetica at 11 pixels, 7 points at 9).
TEST_F(MainWindowOnScreen, CaptionsFitTheirControls) {
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb missing";
  if (!UnderXvfb()) return;
  ASSERT_NE(fl_open_display_for_test(), 0) << "no display";
  for (const TabSpec& tab : MainWindowTabs())
    for (const ControlSpec& c : tab.controls) {
      if (!c.caption || !*c.caption) continue;
      int margin = 6;  // texts, links and fields
      if (c.kind == gui::Kind::CheckBox || c.kind == gui::Kind::Option) margin = 22;
      if (c.kind == gui::Kind::Button || c.kind == gui::Kind::Frame) margin = 8;
      const int width = CaptionWidth(c.caption, (c.options & ControlSmallFont) ? 9 : 11);
      EXPECT_LE(width + margin, c.w) << c.number << " \"" << c.caption << "\"";
    }
}

}  // namespace
}  // namespace tolvana
