// The writers when a save cannot be made, and the names a preset may take.
#include "app/settings_writers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "platform/gui/gui.h"
#include "settings/main_window_fixture.h"

namespace tolvana {
namespace {

using testing::MainWindowTest;
using testing::ReadWholeFile;
using testing::WriteWholeFile;

// Each test runs a writer and then reads the folder back to see which files exist and what they
// hold. A save goes through a neighbour file with .new added to its name, so a failed one leaves
// the old file whole and gives one message, and a good one leaves no .new file behind. Preset
// names are checked before writing: the ending is completed, and names the program uses itself are
// refused.
class SettingsWritersTest : public MainWindowTest {};

TEST_F(SettingsWritersTest, FailedDefaultsSaveIsReportedAndKeepsTheOldFile) {
  WriteWholeFile(Path("tolvana.ini"), "old settings\r\n");
  // A folder takes the name the new file needs, so the save fails before the old file is touched.
  std::filesystem::create_directory(Path("tolvana.ini.new"));  // nothing can be written beside it
  SaveDefaultSettings();
  EXPECT_EQ(ReadWholeFile(Path("tolvana.ini")), "old settings\r\n");
  ASSERT_EQ(gui::ShownMessages().size(), 1u);
  // The one message must not be the success text.
  EXPECT_EQ(gui::ShownMessages()[0].find("Default Setting\nSaved"), std::string::npos);
}

TEST_F(SettingsWritersTest, ValueWithALineBreakFailsTheSave) {
  WriteWholeFile(Path("queue2.ini"), "old job\r\n");
  // The format keeps one key per line, so a line break inside a value would make its second half a
  // line of its own.
  audioTrackName1 = "two\nlines";
  EXPECT_FALSE(WriteQueueJobFile(2));
  EXPECT_EQ(ReadWholeFile(Path("queue2.ini")), "old job\r\n");
  EXPECT_FALSE(std::filesystem::exists(Path("queue2.ini.new")));
  EXPECT_EQ(gui::ShownMessages().size(), 1u);
}

TEST_F(SettingsWritersTest, SuccessfulSaveReplacesTheOldFileWhole) {
  WriteWholeFile(Path("tolvana.ini"), "old settings\r\n");
  SaveDefaultSettings();
  // Searching backwards from position 0 can match only at the start, so this checks that the file
  // begins with the new header.
  EXPECT_EQ(ReadWholeFile(Path("tolvana.ini")).rfind("; Tolvana default parameters\r\n", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(Path("tolvana.ini.new")));
}

struct PresetNameCase {
  const char* chosen;
  const char* written;  // "" : refused
};
void PrintTo(const PresetNameCase& c, std::ostream* out) { *out << c.chosen; }

class PresetNameTest : public SettingsWritersTest, public ::testing::WithParamInterface<PresetNameCase> {};

TEST_P(PresetNameTest, IsWrittenWhereChosenOrRefused) {
  std::filesystem::create_directories(Path("sub"));
  const PresetNameCase& c = GetParam();
  SavePresetSettings(Path(c.chosen));
  // An empty expected name marks a refusal: one message, and nothing under the chosen name.
  if (*c.written) {
    EXPECT_TRUE(std::filesystem::exists(Path(c.written))) << c.written;
    EXPECT_TRUE(gui::ShownMessages().empty());
    EXPECT_EQ(gui::GetText(StatusBarMain), "Saved personalized settings");
  } else {
    EXPECT_EQ(gui::ShownMessages().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(Path(c.chosen)));
  }
}

// Only a lower-case .ini counts as the ending, so "My.INI" becomes "My.INI.ini". Refusal ignores
// case, folder and a missing ending: "TOLVANA.ini", "Queue12" and "sub/queue5.ini" are all
// refused. A queue name is reserved only when digits alone follow "queue", so "queue.ini" and
// "queuex1.ini" are allowed.
INSTANTIATE_TEST_SUITE_P(Names, PresetNameTest,
                         ::testing::Values(PresetNameCase{"setup", "setup.ini"}, PresetNameCase{"my.txt", "my.txt.ini"},
                                           PresetNameCase{"My.INI", "My.INI.ini"}, PresetNameCase{"my.ini", "my.ini"},
                                           PresetNameCase{"sub/kept", "sub/kept.ini"},
                                           PresetNameCase{"queue.ini", "queue.ini"},
                                           PresetNameCase{"queuex1.ini", "queuex1.ini"},
                                           PresetNameCase{"tolvana.ini", ""}, PresetNameCase{"TOLVANA.ini", ""},
                                           PresetNameCase{"queue3.ini", ""}, PresetNameCase{"Queue12", ""},
                                           PresetNameCase{"sub/queue5.ini", ""}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(SettingsWritersTest, CancelledRequesterWritesNothing) {
  // An empty path stands for a cancelled requester and must not turn into a file named just
  // ".ini".
  SavePresetSettings("");
  EXPECT_TRUE(std::filesystem::is_empty(Path("exe/Script")));
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(Folder()))
    if (entry.is_regular_file()) files.push_back(entry.path().filename());
  EXPECT_TRUE(files.empty());
}

TEST_F(SettingsWritersTest, PresetListShowsNoneThenTheIniFiles) {
  SavePresetSettings(Path("setup"));
  WriteWholeFile(Path("queue1.ini"), "");
  WriteWholeFile(Path("notes.txt"), "");
  // A folder with the right ending must be left out, as the text file is, while queue1.ini is
  // listed although no preset may be saved under that name.
  std::filesystem::create_directory(Path("folder.ini"));
  ListPresetFiles();
  std::vector<std::string> items;
  for (int i = 0; i < gui::CountItems(GadgetPresetList); ++i) items.push_back(gui::GetItemText(GadgetPresetList, i));
  EXPECT_EQ(items, (std::vector<std::string>{"NONE", "queue1.ini", "setup.ini"}));
  EXPECT_EQ(gui::GetState(GadgetPresetList), 0);
}

}  // namespace
}  // namespace tolvana
