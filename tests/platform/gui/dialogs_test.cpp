// Message boxes and requesters of the headless backend, and choosing it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/gui/gui.h"
#include "platform/gui/gui_test_fixture.h"

namespace tolvana::gui {
namespace {

struct BoxCase {
  const char* what;
  int flags;
  int result;
};

class HeadlessMessageBox : public testing::HeadlessGui, public ::testing::WithParamInterface<BoxCase> {};

// The first button is the default: OK, OK (of OK and Cancel), Yes; or the
// second when the box says so.
TEST_P(HeadlessMessageBox, AnswersItsFirstButtonAndPrintsOnStandardError) {
  ::testing::internal::CaptureStderr();
  const int result = MessageBox("Tolvana - Hidden Options", "Added VFW Support", GetParam().flags);
  const std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, GetParam().result);
  EXPECT_NE(printed.find("Tolvana - Hidden Options"), std::string::npos);
  EXPECT_NE(printed.find("Added VFW Support"), std::string::npos);
  EXPECT_EQ(ShownMessages(), std::vector<std::string>{"Tolvana - Hidden Options\nAdded VFW Support"});
}

INSTANTIATE_TEST_SUITE_P(
    Table, HeadlessMessageBox,
    ::testing::Values(BoxCase{"ok", MessageOk, ResultOk}, BoxCase{"ok_info", MessageOk | IconInfo, ResultOk},
                      BoxCase{"ok_cancel", MessageOkCancel | IconWarning, ResultOk},
                      BoxCase{"yes_no", MessageYesNo | IconQuestion, ResultYes},
                      BoxCase{"error", MessageOk | IconError, ResultOk},
                      // A box that names its second button the default gets that.
                      BoxCase{"yes_no_second", MessageYesNo | MessageDefaultSecond, ResultNo},
                      BoxCase{"ok_cancel_second", MessageOkCancel | MessageDefaultSecond, ResultCancel},
                      BoxCase{"ok_second", MessageOk | MessageDefaultSecond, ResultOk}),
    [](const auto& info) { return std::string(info.param.what); });

class HeadlessDialogs : public testing::HeadlessGui {};

TEST_F(HeadlessDialogs, QueuedAnswersComeFirstThenTheDefault) {
  QueueMessageBoxAnswer(ResultNo);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBox("Chapter Load", "Chapter file found. Allow To LOAD IT ?", MessageYesNo), ResultNo);
  EXPECT_EQ(MessageBox("Chapter Load", "again", MessageYesNo), ResultYes);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(ShownMessages().size(), 2u);
  ClearShownMessages();
  EXPECT_TRUE(ShownMessages().empty());
}

TEST_F(HeadlessDialogs, RequestersAnswerNothingUnlessTold) {
  const auto before = std::filesystem::current_path();
  EXPECT_EQ(OpenFileRequester("Open File to Encode", "/movies/*", "All, (*.*)|*.*"), "");
  EXPECT_EQ(SaveFileRequester("Save Cofiguration", "Sample.ini", "Ini (*.ini)|*.ini"), "");
  EXPECT_EQ(PathRequester("Choose directory to output", "/movies/"), "");
  QueueRequesterAnswer("/movies/a.srt");
  QueueRequesterAnswer("");
  QueueRequesterAnswer("/movies/out");
  EXPECT_EQ(OpenFileRequester("Select External Subtitle", "", "SRT|*.srt|*.*|*.*"), "/movies/a.srt");
  EXPECT_EQ(OpenFileRequester("Select External Subtitle", "", "SRT|*.srt|*.*|*.*"), "") << "cancelled";
  EXPECT_EQ(PathRequester("Choose directory to output", ""), "/movies/out/") << "a folder ends with /";
  EXPECT_EQ(std::filesystem::current_path(), before);
}

TEST(Backends, HeadlessWhenAskedByTheEnvironment) {
  ShutdownGui();
  setenv("TOLVANA_HEADLESS", "1", 1);
  EXPECT_EQ(InitGui(BackendChoice::Auto), Backend::Headless);
  EXPECT_TRUE(IsHeadless());
  ShutdownGui();
}

TEST(Backends, HeadlessWhenNoDisplayCanBeOpened) {
  ShutdownGui();
  unsetenv("DISPLAY");
  unsetenv("TOLVANA_HEADLESS");
  EXPECT_EQ(InitGui(BackendChoice::Fltk), Backend::Headless);
  EXPECT_EQ(InitGui(BackendChoice::Auto), Backend::Headless);
  EXPECT_EQ(DesktopWidth(), 1920);
  EXPECT_EQ(DesktopHeight(), 1080);
  ShutdownGui();
}

TEST(Backends, ShutdownEmptiesTheStoreAndEndsWaits) {
  ShutdownGui();
  InitGui(BackendChoice::Headless);
  ASSERT_TRUE(OpenWindow(0, 0, 0, 100, 100, "Main", 0));
  CreateButton(7, 0, 0, 0, 10, 10, "Start");
  // Whether it waits before the shutdown or comes after it, the wait ends.
  std::thread waiter([] { EXPECT_EQ(WaitEvent(0, -1).kind, EventNone); });
  ShutdownGui();
  waiter.join();
  EXPECT_FALSE(IsWindow(0));
  EXPECT_FALSE(IsControl(7));
}

}  // namespace
}  // namespace tolvana::gui
