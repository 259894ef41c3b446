// The script writer checks each script it wrote only while "Allow AVS check"
// is set.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "avisynth/script_test_fixture.h"
#include "avisynth/write_avisynth_script.h"
#include "frameserver/io/io_test_support.h"
#include "job/services/job_record.h"

namespace tolvana {
namespace {

// Writes movie.avs through the script writer, once with the AVS check box cleared and once with it
// set, and reads the outcome back from the log gadget, the status bar and the list of shown
// messages. SetUp links the lib folder into the test folder and selects the encoder; Log joins the
// rows of the log gadget so that one search covers them all.
class ScriptCheckWiringTest : public testing::ScriptFolderTest {
 protected:
  void SetUp() override {
    ScriptFolderTest::SetUp();
    std::filesystem::create_symlink(testing::DistPath("lib"), Folder() + "lib");
    gui::SetText(GadgetEncoder, "X264");
    gui::SetText(GadgetFfmpegEncoding, "NONE");
  }
  static std::string Log() {
    std::string log;
    for (int i = 0; i < gui::CountItems(GadgetLog); ++i) log += gui::GetItemText(GadgetLog, i) + "\n";
    return log;
  }
};

TEST_F(ScriptCheckWiringTest, WithoutTheBoxNothingIsChecked) {
  gui::SetState(GadgetAllowAvsCheck, 0);
  WriteAviSynthScript("movie.avs");
  EXPECT_EQ(Log().find("Checking script"), std::string::npos) << Log();
  EXPECT_EQ(gui::GetText(StatusBarMain).find("Checked script"), std::string::npos);
  EXPECT_TRUE(gui::ShownMessages().empty());
}

TEST_F(ScriptCheckWiringTest, WithTheBoxTheWrittenScriptIsChecked) {
  gui::SetState(GadgetAllowAvsCheck, 1);
  WriteAviSynthScript("movie.avs");  // its source, /media/films/film.mkv, is not there
  EXPECT_NE(Log().find("Checking script...movie.avs"), std::string::npos) << Log();
  EXPECT_NE(Log().find("!!!!ERROR!!!! - "), std::string::npos) << Log();
  EXPECT_EQ(gui::GetText(StatusBarMain), "Checked script..." + ThisJob().workDir + "movie.avs");
  // SetUp left this gadget at "NONE", so "h264 Fast" can only come from the run itself.
  EXPECT_EQ(gui::GetText(GadgetFfmpegEncoding), "h264 Fast");
}

}  // namespace
}  // namespace tolvana
