// The source, output folder and external audio requesters, and the small
// actions of the main window.
#include "app/source_output_selection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/small_actions.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/services/job_record.h"
#include "platform/gui/gui.h"
#include "settings/main_window_fixture.h"

namespace tolvana {
namespace {

using testing::Items;
using testing::MainWindowTest;
using testing::ReadWholeFile;
using testing::WriteWholeFile;

// Requester answers are queued before the action that opens the requester, in the order in which
// they will be used. An empty answer stands for a cancelled dialog.
class SourceSelectionTest : public MainWindowTest {};

// One chosen path feeds several places: "Holiday/clip.mkv" gives the folder "Holiday/", with its
// trailing slash, and the output name "clip". Controls and job state are both checked because they
// must agree.
TEST_F(SourceSelectionTest, SourceWithEmptyOutputFolderNamesFolderAndOutput) {
  std::filesystem::create_directories(Path("Holiday"));
  WriteWholeFile(Path("Holiday/clip.mkv"), "");
  gui::QueueRequesterAnswer(Path("Holiday/clip.mkv"));
  ChooseSourceFile();
  EXPECT_EQ(ThisJob().source.sourcePath, Path("Holiday/clip.mkv"));
  EXPECT_EQ(gui::GetText(GadgetSourceFile), ThisJob().source.sourcePath);
  EXPECT_EQ(gui::GetText(GadgetOutputFolder), Path("Holiday/"));
  EXPECT_EQ(outputDir, Path("Holiday/"));
  EXPECT_EQ(gui::GetText(GadgetOutputName), "clip");
  EXPECT_EQ(inputFolder, Path("Holiday/"));
  EXPECT_EQ(gui::GetText(StatusBarMain), "Input Selected :" + ThisJob().source.sourcePath);
}

// A folder already in the control takes precedence over the source's own folder, and the job's
// working folder follows the control.
TEST_F(SourceSelectionTest, ChosenOutputFolderStays) {
  gui::SetText(GadgetOutputFolder, Path("out/"));
  gui::QueueRequesterAnswer(Path("film"));
  ChooseSourceFile();
  EXPECT_EQ(gui::GetText(GadgetOutputFolder), Path("out/"));
  EXPECT_EQ(ThisJob().workDir, Path("out/"));
  EXPECT_EQ(gui::GetText(GadgetOutputName), "film") << "a name without extension is taken whole";
}

struct DvdCase {
  const char* path;
  const char* name;
};
void PrintTo(const DvdCase& c, std::ostream* out) { *out << c.path; }

class DvdNameTest : public SourceSelectionTest, public ::testing::WithParamInterface<DvdCase> {};

// For a DVD the file name says nothing about the film, so the name comes from the folder above
// VIDEO_TS.
TEST_P(DvdNameTest, NamesTheOutputAfterTheTitleFolder) {
  // A recognisable earlier name, so that a path which yields no title can be seen to leave it
  // alone.
  gui::SetText(GadgetOutputName, "before");
  gui::SetText(GadgetOutputFolder, Path(""));
  gui::QueueRequesterAnswer(GetParam().path);
  ChooseSourceFile();
  EXPECT_EQ(gui::GetText(GadgetOutputName), GetParam().name);
}

// Two rows differ from the plain rule: the short "/dv/" path keeps "before", and the path with
// "myifo" yields "media", its first folder. They fix the present results, so a change to the path
// handling will show up here.
INSTANTIATE_TEST_SUITE_P(Paths, DvdNameTest,
                         ::testing::Values(DvdCase{"/media/Movies/MyFilm/VIDEO_TS/VTS_01_0.IFO", "MyFilm"},
                                           DvdCase{"/dv/VIDEO_TS/VTS_01_0.ifo", "before"},
                                           DvdCase{"/media/cdrom0/VIDEO_TS/VTS_01_0.IFO", "cdrom0"},
                                           DvdCase{"/media/x/myifo/VIDEO_TS/VTS_01_0.Ifo", "media"}),
                         [](const auto& info) { return std::to_string(info.index); });

// For a chosen source -1 free bytes brings the low space warning, as LowDiskSpaceTest shows; here
// the placeholder must suppress it. The loop looks for that one text and lets other messages pass.
TEST_F(SourceSelectionTest, CancelledRequesterLeavesThePlaceholderAndNoWarning) {
  freeDiskBytes = -1;
  gui::QueueRequesterAnswer("");
  ChooseSourceFile();
  EXPECT_EQ(ThisJob().source.sourcePath, SourcePlaceholder);
  EXPECT_EQ(gui::GetText(GadgetSourceFile), SourcePlaceholder);
  for (const std::string& message : gui::ShownMessages())
    EXPECT_EQ(message.find("Low Disk Space"), std::string::npos) << message;
}

// A quote or a line break in the path makes the choice void, and the earlier source stays. The
// message count is checked before the second attempt, so it covers the quote alone.
TEST_F(SourceSelectionTest, SourceWithAQuoteIsRefused) {
  const std::string before = ThisJob().source.sourcePath;
  gui::QueueRequesterAnswer(Path("bad\"name.mkv"));
  ChooseSourceFile();
  EXPECT_EQ(ThisJob().source.sourcePath, before);
  EXPECT_EQ(gui::ShownMessages().size(), 1u);
  gui::QueueRequesterAnswer(Path("bad\nname.mkv"));
  ChooseSourceFile();
  EXPECT_EQ(ThisJob().source.sourcePath, before);
}

// The real amount differs from machine to machine, so the test asks for no more than a positive
// number.
TEST_F(SourceSelectionTest, FreeSpaceIsRead) {
  ReadFreeDiskSpace(Folder());
  EXPECT_GT(freeDiskBytes, 0);
}

struct SpaceCase {
  long long freeBytes;
  bool placeholder;
  bool warned;
};
void PrintTo(const SpaceCase& c, std::ostream* out) { *out << c.freeBytes << (c.placeholder ? " no source" : ""); }

class LowDiskSpaceTest : public SourceSelectionTest, public ::testing::WithParamInterface<SpaceCase> {};

// The limit itself still warns: 10000000 bytes bring the message and 10000001 do not. -1 counts as
// low too. Without a chosen source neither low value produces a message.
TEST_P(LowDiskSpaceTest, WarnsOnlyForAChosenSource) {
  ThisJob().source.sourcePath = GetParam().placeholder ? std::string(SourcePlaceholder) : Path("clip.mkv");
  freeDiskBytes = GetParam().freeBytes;
  WarnIfLowDiskSpace();
  EXPECT_EQ(gui::ShownMessages().size(), GetParam().warned ? 1u : 0u);
  if (GetParam().warned)
    EXPECT_EQ(gui::ShownMessages()[0], "Attention\nAttention - Low Disk Space or Read Only Destination");
}

INSTANTIATE_TEST_SUITE_P(Space, LowDiskSpaceTest,
                         ::testing::Values(SpaceCase{5000000, false, true}, SpaceCase{10000000, false, true},
                                           SpaceCase{10000001, false, false}, SpaceCase{-1, false, true},
                                           SpaceCase{5000000, true, false}, SpaceCase{-1, true, false}));

// Three requesters run in turn: a valid folder is taken, a cancelled one changes nothing, and one
// with a tab in its name is refused with a message. The control, outputDir and workDir have to
// stay on the same folder.
TEST_F(SourceSelectionTest, OutputFolderRequester) {
  gui::QueueRequesterAnswer(Path("chosen/"));
  ChooseOutputFolder();
  EXPECT_EQ(gui::GetText(GadgetOutputFolder), Path("chosen/"));
  EXPECT_EQ(outputDir, Path("chosen/"));
  gui::QueueRequesterAnswer("");
  ChooseOutputFolder();
  EXPECT_EQ(gui::GetText(GadgetOutputFolder), Path("chosen/")) << "cancelling keeps the folder";
  EXPECT_EQ(ThisJob().workDir, Path("chosen/"));
  gui::QueueRequesterAnswer(Path("with\ttab/"));
  ChooseOutputFolder();
  EXPECT_EQ(outputDir, Path("chosen/"));
  EXPECT_EQ(gui::ShownMessages().size(), 1u);
}

// With the control empty there is no earlier folder to keep, so cancelling has to supply one, and
// the program folder is used.
TEST_F(SourceSelectionTest, FirstCancelledOutputFolderFallsBackToTheProgramFolder) {
  gui::SetText(GadgetOutputFolder, "");
  gui::QueueRequesterAnswer("");
  ChooseOutputFolder();
  EXPECT_EQ(outputDir, appDir);
}

// ResetExternalAudio opens one requester for each track, so two answers are queued. With both
// cancelled each list holds "NONE" twice, the first entry is selected, and the chosen flag stays
// empty.
TEST_F(SourceSelectionTest, ExternalAudioBothCancelled) {
  gui::QueueRequesterAnswer("");
  gui::QueueRequesterAnswer("");
  ResetExternalAudio();
  EXPECT_EQ(Items(GadgetAudioTrack1), (std::vector<std::string>{"NONE", "NONE"}));
  EXPECT_EQ(Items(GadgetAudioTrack2), (std::vector<std::string>{"NONE", "NONE"}));
  EXPECT_EQ(gui::GetState(GadgetAudioTrack1), 0);
  EXPECT_EQ(gui::GetState(GadgetAudioTrack2), 0);
  EXPECT_EQ(externalAudioChosen, "");
}

// The file is added behind the two "NONE" entries and selected. One file is enough to set the flag
// to "y"; the status line ends in " - " because the name of the second file is empty.
TEST_F(SourceSelectionTest, ExternalAudioFirstChosen) {
  gui::QueueRequesterAnswer(Path("one.ac3"));
  gui::QueueRequesterAnswer("");
  ResetExternalAudio();
  EXPECT_EQ(Items(GadgetAudioTrack1), (std::vector<std::string>{"NONE", "NONE", Path("one.ac3")}));
  EXPECT_EQ(gui::GetText(GadgetAudioTrack1), Path("one.ac3"));
  EXPECT_EQ(externalAudio1, Path("one.ac3"));
  EXPECT_EQ(externalAudioChosen, "y");
  EXPECT_EQ(gui::GetText(StatusBarMain), "Manual Selection of Audio files : " + Path("one.ac3") + " - ");
}

// A refused name ends like a cancelled requester, except that a message is shown.
TEST_F(SourceSelectionTest, ExternalAudioWithAQuoteIsRefused) {
  gui::QueueRequesterAnswer(Path("a\"b.ac3"));
  gui::QueueRequesterAnswer("");
  ResetExternalAudio();
  EXPECT_EQ(externalAudio1, "");
  EXPECT_EQ(gui::GetText(GadgetAudioTrack1), "NONE");
  EXPECT_EQ(gui::ShownMessages().size(), 1u);
}

// A set commandLineFile means nobody is there to answer, so the queued file must not be picked up.
// The list keeps its single "NONE", which shows that the reset did not run either.
TEST_F(SourceSelectionTest, ExternalAudioIsNotAskedForInACommandLineJob) {
  commandLineFile = "queue1.ini";
  gui::QueueRequesterAnswer(Path("one.ac3"));
  ChooseExternalAudioFiles();
  EXPECT_EQ(externalAudio1, "");
  EXPECT_EQ(Items(GadgetAudioTrack1), std::vector<std::string>{"NONE"});
}

// ------------------------------------------------------------ small actions

class SmallActionsTest : public MainWindowTest {};

// The first call finds no scripts and must leave an empty list with nothing selected, index -1.
// The second shows that files with other endings, such as "notes.txt", are left out.
TEST_F(SmallActionsTest, QmtrimScriptsAreListedWithTheDefaultSelected) {
  ListQmtrimScripts();
  EXPECT_EQ(gui::CountItems(GadgetQmtrimScript), 0);
  EXPECT_EQ(gui::GetState(GadgetQmtrimScript), -1);
  for (const char* name : {"Light_All_Around_Denoise.lvl", "Strong.lvl", "notes.txt"})
    WriteWholeFile(Path(std::string("exe/Script/") + name), "");
  ListQmtrimScripts();
  EXPECT_EQ(Items(GadgetQmtrimScript), (std::vector<std::string>{"Light_All_Around_Denoise.lvl", "Strong.lvl"}));
  EXPECT_EQ(gui::GetText(GadgetQmtrimScript), "Light_All_Around_Denoise.lvl");
}

// Line feeds in the control become CR LF in the file, and the last line gets an ending as well,
// although the text has none.
TEST_F(SmallActionsTest, LogIsSavedWithCrLfLinesAndFailuresAreReported) {
  gui::SetText(GadgetLog, "first line\nsecond line");
  gui::QueueRequesterAnswer(Path("job.log"));
  SaveLogToFile();
  EXPECT_EQ(ReadWholeFile(Path("job.log")), "first line\r\nsecond line\r\n");
  EXPECT_EQ(gui::GetText(StatusBarMain), "Saved log");

  // A directory cannot be opened as a file for writing, so a save that goes through
  // "locked.log.new" fails. The old log must then survive intact.
  std::filesystem::create_directory(Path("locked.log.new"));
  WriteWholeFile(Path("locked.log"), "old");
  // Cleared because the first save left "Saved log" here, which would hide whether the failed save
  // reports success.
  gui::SetText(StatusBarMain, "");
  gui::QueueRequesterAnswer(Path("locked.log"));
  SaveLogToFile();
  EXPECT_EQ(ReadWholeFile(Path("locked.log")), "old");
  EXPECT_EQ(gui::ShownMessages().size(), 1u);
  EXPECT_NE(gui::GetText(StatusBarMain), "Saved log");

  ClearLogWindow();
  EXPECT_EQ(gui::GetText(GadgetLog), "");
}

// The editor text is written with a closing CR LF even though it has none. Cancelling the second
// requester must pass without a message.
TEST_F(SmallActionsTest, EditedProfileIsWrittenWhereChosen) {
  gui::SetText(GadgetProfileEditor, "<EncodingMode>9</EncodingMode>");
  gui::QueueRequesterAnswer(Path("mine.xml"));
  SaveEditedProfile();
  EXPECT_EQ(ReadWholeFile(Path("mine.xml")), "<EncodingMode>9</EncodingMode>\r\n");
  gui::QueueRequesterAnswer("");
  SaveEditedProfile();
  EXPECT_TRUE(gui::ShownMessages().empty());
}

}  // namespace
}  // namespace tolvana
