// The registry stand-in, opening documents, the power actions (dry run only),
// the beep, the clock, short paths and the environment.
#include "platform/system/system.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/files/temp_folder.h"
#include "platform/process/case_name.h"
#include "platform/process/run_support.h"

namespace tolvana {
namespace {

// Every test gets its own configuration folder and leaves the environment as
// it found it.
class SystemTest : public testing::TempFolderTest {
 protected:
  // The base class goes first because `dir` belongs to it and is needed below. The variables are
  // recorded before the first one is changed, so TearDown restores what was there before the test.
  void SetUp() override {
    TempFolderTest::SetUp();
    for (const char* name : {"XDG_CONFIG_HOME", "PATH", "LD_LIBRARY_PATH", "NUMBER_OF_PROCESSORS", "windir",
                             "TOLVANA_POWER_DRY_RUN", "XDG_SESSION_ID", "PROBE_RECORD"}) {
      const char* value = std::getenv(name);
      // The text is copied at once, since the pointer from getenv may not outlive a later setenv.
      // An absent variable is kept as nullopt, which tells it apart from one set to an empty text.
      saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    // Puts the registry store below the test's own folder, so that writes in these tests do not
    // reach the settings of the user who runs them.
    setenv("XDG_CONFIG_HOME", (dir + "config").c_str(), 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved) {
      // A variable that was absent has to be removed again; setting it to "" would leave it
      // present for the next test.
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    // The switch set by SetPowerDryRun is separate from the environment variable, so restoring the
    // variables alone would leave dry run on for later tests.
    SetPowerDryRun(false);
    TempFolderTest::TearDown();
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// ---- Registry stand-in ------------------------------------------------------

const char* const root = "HKEY_CURRENT_USER";
// Backslashes separate the parts here as on Windows, and the store joins root and key with one
// more in its section header.
const char* const key = "Software\\Freeware\\VirtualDubMod";

TEST_F(SystemTest, RegistryStoreLivesInTheUserConfigFolder) {
  EXPECT_EQ(RegistryStorePath(), dir + "config/tolvana/registry.ini");
  // Without XDG_CONFIG_HOME the path falls back to .config below HOME. Only the path is worked out
  // here; nothing is written to that folder.
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(RegistryStorePath(), "/home/someone/.config/tolvana/registry.ini");
}

TEST_F(SystemTest, AMissingStoreKeyOrValueReadsAsAbsent) {
  // 77 is a marker: after three failed reads it must still be there, so a caller can put its
  // default in the variable beforehand and ignore the result.
  std::uint32_t value = 77;
  EXPECT_FALSE(ReadRegistryStoreDword(root, key, "SeenWelcome", value));
  // The read above found no store at all. This write creates one, so the next two reads fail for
  // other reasons: first the value name is absent, then the key.
  ASSERT_TRUE(WriteRegistryStoreDword(root, key, "Other", 3));
  EXPECT_FALSE(ReadRegistryStoreDword(root, key, "SeenWelcome", value));
  EXPECT_FALSE(ReadRegistryStoreDword(root, "Software\\Else", "Other", value));
  EXPECT_EQ(value, 77u);
}

TEST_F(SystemTest, AWrittenValueReadsBackWithoutRegardToCaseOrSlashes) {
  ASSERT_TRUE(WriteRegistryStoreDword(root, key, "SeenWelcome", 1));
  std::uint32_t value = 0;
  EXPECT_TRUE(ReadRegistryStoreDword(root, key, "SeenWelcome", value));
  EXPECT_EQ(value, 1u);
  value = 0;
  // Root, key and name differ in case, the separators are forward slashes and a backslash trails;
  // all of it must still lead to the same entry.
  EXPECT_TRUE(ReadRegistryStoreDword("hkey_current_user", "software/freeware/virtualdubmod\\", "seenwelcome", value));
  EXPECT_EQ(value, 1u);
  // Pins the exact bytes: names in the spelling first written, CRLF line ends and the number as
  // eight hex digits.
  EXPECT_EQ(Content("config/tolvana/registry.ini"),
            "[HKEY_CURRENT_USER\\Software\\Freeware\\VirtualDubMod]\r\n\"SeenWelcome\"=dword:00000001\r\n");
}

TEST_F(SystemTest, WritingReplacesTheValueAndKeepsEverythingElse) {
  ASSERT_TRUE(WriteRegistryStoreDword(root, key, "SeenWelcome", 1));
  // The largest 32-bit number, to show that no bit is lost or taken for a sign on the way through
  // the text form.
  ASSERT_TRUE(WriteRegistryStoreDword(root, "Software\\Other", "A", 0xffffffffu));
  ASSERT_TRUE(WriteRegistryStoreDword(root, key, "Second", 2));
  // The other spelling must overwrite the 1 written above instead of adding a second entry; the
  // read by the first spelling then gives 0.
  ASSERT_TRUE(WriteRegistryStoreDword(root, key, "seenwelcome", 0));
  std::uint32_t value = 9;
  EXPECT_TRUE(ReadRegistryStoreDword(root, key, "SeenWelcome", value));
  EXPECT_EQ(value, 0u);
  EXPECT_TRUE(ReadRegistryStoreDword(root, key, "Second", value));
  EXPECT_EQ(value, 2u);
  EXPECT_TRUE(ReadRegistryStoreDword(root, "Software\\Other", "A", value));
  EXPECT_EQ(value, 0xffffffffu);
  // A finished write leaves no registry.ini.new beside the store.
  EXPECT_FALSE(Exists("config/tolvana/registry.ini.new"));
}

TEST_F(SystemTest, AHandWrittenStoreIsRead) {
  MakeFolder("config/tolvana");
  // Looser than what the program writes: LF line ends, a comment line, an indented name without
  // quotes and blanks around the equals sign. 0000000A reads as 10, while the nine digits of
  // "Wide" would need 33 bits.
  Put("config/tolvana/registry.ini",
      "; written by hand\n[HKEY_CURRENT_USER\\Software\\Freeware\\VirtualDubMod]\n  SeenWelcome = dword:0000000A\n"
      "\"Text\"=\"hello\"\n\"Wide\"=dword:123456789\n");
  std::uint32_t value = 0;
  EXPECT_TRUE(ReadRegistryStoreDword(root, key, "SeenWelcome", value));
  EXPECT_EQ(value, 10u);
  EXPECT_FALSE(ReadRegistryStoreDword(root, key, "Text", value));  // not a DWORD
  EXPECT_FALSE(ReadRegistryStoreDword(root, key, "Wide", value));  // more than 32 bits
}

// ---- Shell open ----------------------------------------------------------------

TEST_F(SystemTest, ADocumentIsHandedToXdgOpenAsOneArgument) {
  MakeFolder("bin");
  // The probe takes the name xdg-open in a folder that then becomes the whole PATH, so no real
  // xdg-open of the machine can be found and started.
  std::filesystem::create_symlink(testing::ProbePath(), dir + "bin/xdg-open");
  setenv("PATH", (dir + "bin").c_str(), 1);
  setenv("PROBE_RECORD", (dir + "record.txt").c_str(), 1);
  // A shell would split this name at the blanks and semicolon and run the parts in $( ) and
  // backticks. The record must show it unchanged on one line, which proves it travelled as a
  // single argument.
  const std::string document = dir + "Read me; $(rm -rf x) `y` & z.txt";
  ASSERT_TRUE(OpenWithDefaultProgram(document, dir));
  // The opened program runs on its own, so its record is polled for: at most 6000 waits of 10 ms,
  // about 60 seconds, ending as soon as something is written.
  for (int i = 0; i < 6000 && Content("record.txt").empty(); ++i) SleepMilliseconds(10);
  EXPECT_EQ(Content("record.txt"), document + "\n");
}

TEST_F(SystemTest, OpeningFailsWithoutXdgOpen) {
  // No folder "empty" was made, so the search for xdg-open has nowhere to succeed.
  setenv("PATH", (dir + "empty").c_str(), 1);
  EXPECT_FALSE(OpenWithDefaultProgram("https://example.org/", ""));
}

// ---- Power actions (never for real) -----------------------------------------------

struct PowerCase {
  PowerAction action;
  // The text expected after "power action: "; it also serves as the case's name in the test
  // output.
  const char* printed;
};

// GoogleTest finds this overload through the argument's namespace; without it a failing case would
// be shown as the raw bytes of the struct.
void PrintTo(const PowerCase& c, std::ostream* out) { testing::PrintCaseName(c.printed, out); }

class PowerDryRunTest : public SystemTest, public ::testing::WithParamInterface<PowerCase> {};

TEST_P(PowerDryRunTest, PrintsTheCommandItWouldRun) {
  setenv("TOLVANA_POWER_DRY_RUN", "1", 1);
  // Only the LogOff case has the session in its command, as "terminate-session c7".
  setenv("XDG_SESSION_ID", "c7", 1);
  // Has to be an ASSERT: if dry run were off, the test must stop here, before the next call could
  // really switch the machine off.
  ASSERT_TRUE(PowerDryRun());
  ::testing::internal::CaptureStdout();
  bool ok = RunPowerAction(GetParam().action);
  std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(ok);
  EXPECT_EQ(printed, std::string("power action: ") + GetParam().printed + "\n");
}

INSTANTIATE_TEST_SUITE_P(Actions, PowerDryRunTest,
                         ::testing::Values(PowerCase{PowerAction::LogOff, "loginctl terminate-session c7"},
                                           PowerCase{PowerAction::Shutdown, "systemctl poweroff"},
                                           PowerCase{PowerAction::Reboot, "systemctl reboot"},
                                           PowerCase{PowerAction::Suspend, "systemctl suspend"}));

TEST_F(SystemTest, DryRunIsSwitchedByTheEnvironmentOrTheFunction) {
  unsetenv("TOLVANA_POWER_DRY_RUN");
  SetPowerDryRun(false);
  EXPECT_FALSE(PowerDryRun());
  // Being set is not enough: "0" counts as off.
  setenv("TOLVANA_POWER_DRY_RUN", "0", 1);
  EXPECT_FALSE(PowerDryRun());
  setenv("TOLVANA_POWER_DRY_RUN", "1", 1);
  EXPECT_TRUE(PowerDryRun());
  // With the variable gone, only the switch set by the function can make the next check true.
  unsetenv("TOLVANA_POWER_DRY_RUN");
  SetPowerDryRun(true);
  EXPECT_TRUE(PowerDryRun());
}

// ---- Beep, clock, short paths ------------------------------------------------------

TEST_F(SystemTest, BeepRingsTheTerminalBell) {
  ::testing::internal::CaptureStderr();
  Beep(500, 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "\a");
}

TEST_F(SystemTest, TheTickCountNeverGoesBackAndSleepLastsAtLeastItsLength) {
  std::int64_t before = ElapsedMilliseconds();
  SleepMilliseconds(20);
  std::int64_t after = ElapsedMilliseconds();
  // Only the lower bound is checked, since a busy machine may wake the sleeper much later than 20
  // ms.
  EXPECT_GE(after - before, 20);
  SleepMilliseconds(-5);  // nothing to wait for
  EXPECT_GE(ElapsedMilliseconds(), after);
}

TEST_F(SystemTest, AShortPathIsThePathItself) {
  // Windows would shorten a path with a blank and long names like these; here it must come back
  // unchanged, and so must an empty one.
  EXPECT_EQ(ShortPathName("/opt/Tolvana Folder/exe/matroska/VirtualDubMod/VirtualDubMod.exe"),
            "/opt/Tolvana Folder/exe/matroska/VirtualDubMod/VirtualDubMod.exe");
  EXPECT_EQ(ShortPathName(""), "");
}

// ---- Environment -------------------------------------------------------------------

struct ListCase {
  const char* name;
  const char* value;
  const char* expected;
};

void PrintTo(const ListCase& c, std::ostream* out) { testing::PrintCaseName(c.value, out); }

class FolderListTest : public SystemTest, public ::testing::WithParamInterface<ListCase> {};

// Semicolons become colons and empty entries go, so ";;/a;;" gives "/a". An empty entry left in
// PATH would mean the current folder on Linux. Colons already in the list stay.
TEST_P(FolderListTest, WindowsListsBecomeLinuxListsWithoutEmptyEntries) {
  ASSERT_TRUE(SetEnvironmentVariable(GetParam().name, GetParam().value));
  EXPECT_EQ(GetEnvironmentVariable(GetParam().name), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderListTest,
    ::testing::Values(
        ListCase{"PATH", "/usr/bin:/bin;/t/exe/encoder/;/t/exe/BeSweet;/t/exe/filter;/t/exe/eac3to;/t/exe/matroska;",
                 "/usr/bin:/bin:/t/exe/encoder/:/t/exe/BeSweet:/t/exe/filter:/t/exe/eac3to:/t/exe/matroska"},
        ListCase{"PATH", ";;/a;;", "/a"}, ListCase{"LD_LIBRARY_PATH", "/t/lib;", "/t/lib"},
        // Other variables keep their value as given.
        ListCase{"OTHER_TOLVANA_TEST", "a;b:c;", "a;b:c;"}));

TEST_F(SystemTest, VariableNamesCompareWithoutRegardToCase) {
  // The value must land in the existing PATH, converted like any list, and no second variable
  // spelled "Path" may appear, because Linux would treat the two as different.
  ASSERT_TRUE(SetEnvironmentVariable("Path", "/x;/y"));
  EXPECT_EQ(std::string(std::getenv("PATH")), "/x:/y");
  EXPECT_EQ(std::getenv("Path"), nullptr);
  EXPECT_EQ(GetEnvironmentVariable("path"), "/x:/y");
  EXPECT_EQ(GetEnvironmentVariable("TOLVANA_NOT_SET_ANYWHERE"), "");
  // An empty name, or one with an equals sign, cannot name an environment variable, so both are
  // refused with false.
  EXPECT_FALSE(SetEnvironmentVariable("", "x"));
  EXPECT_FALSE(SetEnvironmentVariable("A=B", "x"));
}

TEST_F(SystemTest, StartedProgramsInheritTheVariables) {
  ASSERT_TRUE(SetEnvironmentVariable("NUMBER_OF_PROCESSORS", "12"));
  std::string probe = testing::ProbePath();
  // The probe prints nothing of the environment, so ask the kernel.
  int p = StartProgramWithArguments(probe, {"wait", dir + "gate"}, dir, programHide);
  ASSERT_NE(p, 0);
  // The kernel shows here the environment the process was started with, as entries that each end
  // in a zero byte. It has to be read while the probe is still alive.
  std::ifstream in("/proc/" + std::to_string(ProgramProcessId(p)) + "/environ", std::ios::binary);
  std::string environment((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The probe was told to wait for this file, so it is made after the read above and before
  // WaitProgram, which would otherwise wait for a program that is itself waiting.
  Put("gate", "");
  WaitProgram(p);
  CloseProgram(p);
  // The closing zero byte makes the match cover the whole value, so that 120 would not pass for
  // 12.
  EXPECT_NE(environment.find(std::string("NUMBER_OF_PROCESSORS=12") + '\0'), std::string::npos);
}

TEST_F(SystemTest, PrepareEnvironmentFillsOnlyWhatIsAbsent) {
  unsetenv("NUMBER_OF_PROCESSORS");
  unsetenv("windir");
  PrepareEnvironment();
  cpu_set_t set;
  // The expected number is that of the processors this process may run on, which can be lower than
  // what the machine has.
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  EXPECT_EQ(GetEnvironmentVariable("NUMBER_OF_PROCESSORS"), std::to_string(CPU_COUNT(&set)));
  EXPECT_EQ(WindowsFolder(), dir + "config/tolvana/windows");
  EXPECT_EQ(GetEnvironmentVariable("windir"), WindowsFolder());
  EXPECT_TRUE(std::filesystem::is_directory(WindowsFolder() + "/system32"));

  // The second half: both variables are set now, so another call must leave them alone.
  setenv("NUMBER_OF_PROCESSORS", "3", 1);
  setenv("windir", "/elsewhere", 1);
  PrepareEnvironment();
  EXPECT_EQ(GetEnvironmentVariable("NUMBER_OF_PROCESSORS"), "3");
  EXPECT_EQ(GetEnvironmentVariable("windir"), "/elsewhere");
}

}  // namespace
}  // namespace tolvana
