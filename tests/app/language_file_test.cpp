// The language choice and the captions of the language file tolvana.<code>.
#include <gtest/gtest.h>

#include "app/build_main_window.h"
#include "app/language_codes.h"
#include "app/state/gadgets.h"
#include "app_test_support.h"
#include "platform/gui/gui.h"

namespace tolvana {
namespace {

class LanguageFileTest : public testing::ProgramFolderTest {
 protected:
  void Build() {
    gui::InitGui(gui::BackendChoice::Headless);
    FillLanguageCodeTable();
    ASSERT_TRUE(BuildMainWindow());
  }
  void SaveLanguage(const std::string& code) { Put("tolvana.ini", "[Tolvana]\r\nLanguage = " + code + "\r\n"); }
  static std::vector<std::string> Choices() {
    std::vector<std::string> items;
    for (int i = 0; i < gui::CountItems(GadgetLanguage); ++i) items.push_back(gui::GetItemText(GadgetLanguage, i));
    return items;
  }
};

TEST_F(LanguageFileTest, WithoutFilesEnglishIsChosenAndCaptionsStay) {
  Build();
  EXPECT_EQ(Choices(), std::vector<std::string>{"eng"});
  EXPECT_EQ(gui::GetText(GadgetLanguage), "eng");
  EXPECT_EQ(gui::GetText(GadgetStartEncoding), "Start Encoding");
  EXPECT_EQ(gui::GetText(GadgetResizeFrame), "Resizing Options");
  EXPECT_EQ(gui::GetText(GadgetCropTopLabel), "Top CROP");
}

TEST_F(LanguageFileTest, EmptyLanguageFileIsNotOffered) {
  Put("tolvana.ita", "");
  Put("tolvana.fre", "[Tolvana language parameters]\r\n");
  Build();
  EXPECT_EQ(Choices(), (std::vector<std::string>{"eng", "fre"}));
}

TEST_F(LanguageFileTest, EnglishFileIsListedTwice) {
  Put("tolvana.eng", "[Tolvana language parameters]\r\n");
  Build();
  EXPECT_EQ(Choices(), (std::vector<std::string>{"eng", "eng"}));
}

TEST_F(LanguageFileTest, ChosenFileSetsCaptionsAndMissingKeysShowTheKey) {
  Put("tolvana.ita", "[Tolvana language parameters]\r\nStart Encoding = Avvia\r\n");
  SaveLanguage("ita");
  Build();
  EXPECT_EQ(gui::GetText(GadgetLanguage), "ita");
  EXPECT_EQ(gui::GetText(GadgetStartEncoding), "Avvia");
  // Keys the file lacks give the key itself, which differs from four of the
  // captions the controls were created with.
  EXPECT_EQ(gui::GetText(GadgetResizeFrame), "Resizers");
  EXPECT_EQ(gui::GetText(GadgetCropTopLabel), "Top CROP:");
  EXPECT_EQ(gui::GetText(GadgetDemuxFrame), "Demuxing and Indexing Options");
  EXPECT_EQ(gui::GetText(GadgetUseQmtrim), "Enable QMTrim (\xC2\xA9)");
  EXPECT_EQ(gui::GetText(GadgetAddToQueue), "Add to Queue");
  // Not translated: tab captions and items.
  EXPECT_EQ(gui::GetItemText(GadgetMainPanel, TabLog), "Tolvana LOG");
}

TEST_F(LanguageFileTest, KeysMatchWithoutCaseAndBlanks) {
  Put("tolvana.ita",
      "; comment\r\n[Tolvana language parameters]\r\n  start encoding   =   Avvia  \r\nHIQUAL=Alta\r\n"
      "[Other]\r\nAbout = Ignored\r\n");
  SaveLanguage("ITA");
  Build();
  EXPECT_EQ(gui::GetText(GadgetStartEncoding), "Avvia");
  EXPECT_EQ(gui::GetText(GadgetHiQualLabel1), "Alta");
  EXPECT_EQ(gui::GetText(GadgetHiQualLabel2), "Alta");
  EXPECT_EQ(gui::GetText(GadgetAbout), "About");
}

TEST_F(LanguageFileTest, FileWithoutTheGroupSetsEveryKeyText) {
  Put("tolvana.ita", "[Something else]\r\nStart Encoding = Avvia\r\n");
  SaveLanguage("ita");
  Build();
  EXPECT_EQ(gui::GetText(GadgetStartEncoding), "Start Encoding");
  EXPECT_EQ(gui::GetText(GadgetResizeFrame), "Resizers");
}

TEST_F(LanguageFileTest, SavedLanguageWithoutItsFileSelectsNothing) {
  SaveLanguage("ita");
  Build();
  EXPECT_EQ(gui::GetState(GadgetLanguage), -1);
  EXPECT_EQ(gui::GetText(GadgetResizeFrame), "Resizing Options");
}

TEST_F(LanguageFileTest, EmptySavedLanguageClearsTheChoice) {
  SaveLanguage("");
  Build();
  EXPECT_EQ(gui::GetState(GadgetLanguage), -1);
  EXPECT_EQ(gui::GetText(GadgetStartEncoding), "Start Encoding");
}

}  // namespace
}  // namespace tolvana
