// The safe output name, the elapsed-time text and the end actions, which
// reach the power layer only in its printing mode here.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/end_actions.h"
#include "job/job_test_window.h"
#include "job/services/date_values.h"
#include "job/services/output_name.h"
#include "platform/gui/gui.h"
#include "platform/system/system.h"

namespace tolvana {
namespace {

TEST(SafeOutputName, EachUnsafeCharacterBecomesAnUnderscore) {
  const struct {
    const char* name;
    const char* safe;
  } cases[] = {
      {"a/b", "a_b"},
      {"a.b", "a_b"},
      {"a\\b", "a_b"},
      {"a*b", "a_b"},
      {"a\"b", "a_b"},
      {"a<b", "a_b"},
      {"a>b", "a_b"},
      {"a?b", "a_b"},
      {"a|b", "a_b"},
      {"a!b", "a_b"},
      {"my.movie/part?", "my_movie_part_"},
      {"..//", "____"},
      {"keep: these - (chars) & 100%", "keep: these - (chars) & 100%"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeOutputName(c.name), c.safe) << c.name;
}

TEST(ElapsedClockText, HoursMinutesSecondsWithHoursModulo24) {
  const struct {
    std::int64_t seconds;
    const char* text;
  } cases[] = {
      {0, "00:00:00"},     {59, "00:00:59"},        {61, "00:01:01"},  {3661, "01:01:01"},
      {86399, "23:59:59"}, {86400 + 5, "00:00:05"}, {-10, "00:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(ElapsedClockText(c.seconds), c.text) << c.seconds;
}

TEST(EndActionFor, EachChoiceHasItsPowerAction) {
  EXPECT_EQ(EndActionFor("Shutdown"), PowerAction::Shutdown);
  EXPECT_EQ(EndActionFor("Reboot"), PowerAction::Reboot);
  EXPECT_EQ(EndActionFor("LogOff"), PowerAction::LogOff);
  EXPECT_EQ(EndActionFor("Suspend"), PowerAction::Suspend);
  EXPECT_EQ(EndActionFor("Stay ON"), std::nullopt);
  EXPECT_EQ(EndActionFor("shutdown"), std::nullopt);
  EXPECT_EQ(EndActions().size(), 4u);
}

class EndActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing::UsePowerDryRun());
    testing::BuildJobTestWindow();
    batchMode = "n";
  }
  void TearDown() override { testing::CloseJobTestWindow(); }
  // What RunEndAction printed for the choice.
  std::string PrintedFor(const std::string& choice) {
    gui::SetText(GadgetEndAction, choice);
    gui::SetText(StatusBarMain, "");
    ::testing::internal::CaptureStdout();
    RunEndAction();
    return ::testing::internal::GetCapturedStdout();
  }
};

constexpr const char* ShutdownNotice = "Tolvana - Shutdown. After 30 seconds Tolvana will shutdown your pc";

TEST_F(EndActionTest, EachChoiceRunsItsPowerCommandAfterTheNotice) {
  const struct {
    const char* choice;
    const char* command;
  } cases[] = {
      {"Shutdown", "power action: systemctl poweroff"},
      {"Reboot", "power action: systemctl reboot"},
      {"Suspend", "power action: systemctl suspend"},
      {"LogOff", "power action: loginctl terminate-session"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(PowerDryRun());
    EXPECT_NE(PrintedFor(c.choice).find(c.command), std::string::npos) << c.choice;
    EXPECT_EQ(gui::GetText(StatusBarMain), ShutdownNotice) << c.choice;
  }
}

TEST_F(EndActionTest, StayOnAndBatchModeDoNothing) {
  EXPECT_EQ(PrintedFor("Stay ON"), "");
  EXPECT_EQ(gui::GetText(StatusBarMain), "");
  batchMode = "y";
  EXPECT_EQ(PrintedFor("Shutdown"), "");
  EXPECT_EQ(gui::GetText(StatusBarMain), "");
}

}  // namespace
}  // namespace tolvana
