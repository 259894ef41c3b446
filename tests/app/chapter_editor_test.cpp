// The chapter editor: new lists and loaded ones numbered on, the last
// chapter removed, the list saved as the job's chapter file (or kept open
// when it cannot be), where chapters.txt lies, the "Chapter" button; and the
// external subtitles of "!!!" with their boxes.
#include "app/chapter_editor.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/main_event_loop.h"
#include "app/state/chapter_list_path.h"
#include "job/services/job_threads.h"
#include "job/services/job_threads.h"
#include "settings/main_window_fixture.h"

namespace tolvana {
namespace {

namespace stdfs = std::filesystem;
using Lines = std::vector<std::string>;

// Drives the chapter editor on the test's own thread. The helpers queue simulated typing and
// clicks, and nothing happens until Handle takes those events off the queue, so the editor must be
// open before they are used. They return whether the editor is still open: tests expect true after
// an edit and false after a successful save or an exit.
class ChapterEditorTest : public testing::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // This global outlives a test; clearing it lets the tests see that no save has taken place.
    chapterSaved.clear();
  }

  // The user's actions on the editor, each handled as the editor's loop
  // would; false once the editor is done.
  static bool Handle() {
    bool open = true;
    // The wait can be 0 because an event is known to be pending. The loop stops at the event that
    // ends the editor and leaves later ones on the queue; with nothing pending the answer is true.
    while (open && gui::PendingEventCount(WindowChapterEditor) > 0)
      open = HandleChapterEditorEvent(gui::WaitEvent(WindowChapterEditor, 0));
    return open;
  }
  static bool Add(const std::string& time, const std::string& name) {
    // EXPECT is used in these helpers because the ASSERT macros return without a value and so do
    // not compile in a function that returns bool.
    EXPECT_TRUE(gui::SimulateTyping(GadgetChapterTime, time));
    EXPECT_TRUE(gui::SimulateTyping(GadgetChapterName, name));
    EXPECT_TRUE(gui::SimulateClick(GadgetAddChapter));
    return Handle();
  }
  static bool Click(int button) {
    EXPECT_TRUE(gui::SimulateClick(button));
    return Handle();
  }
};

// Pins captions and some of the layout, so a deliberate change to either in the editor needs the
// same change here.
TEST_F(ChapterEditorTest, TheWindowHasItsControls) {
  OpenChapterEditor();
  EXPECT_EQ(gui::GetWindowTitle(WindowChapterEditor), "Chapter Editor");
  EXPECT_EQ(gui::WindowWidth(WindowChapterEditor), 330);
  EXPECT_EQ(gui::WindowHeight(WindowChapterEditor), 530);
  const std::pair<int, const char*> captions[] = {{GadgetChapterTimeLabel, "Time HH:MM:SS"},
                                                  {GadgetChapterNameLabel, "Chapter Name"},
                                                  {GadgetAddChapter, "Add Chapter"},
                                                  {GadgetRemoveLastChapter, "Remove Last Chapter"},
                                                  {GadgetSaveChapterFile, "Save Chapter File"},
                                                  {GadgetExitChapterEditor, "Exit Without Saving"}};
  for (const auto& [control, caption] : captions) EXPECT_EQ(gui::GetText(control), caption);
  EXPECT_EQ(gui::ControlKind(GadgetChapterText), gui::Kind::Editor);
  EXPECT_EQ(gui::ControlWidth(GadgetChapterText), 310);
  EXPECT_EQ(gui::ControlY(GadgetRemoveLastChapter), 440);
}

TEST_F(ChapterEditorTest, ANewListIsNumberedFromOne) {
  OpenChapterEditor();
  ASSERT_TRUE(Add("00:00:00", "Intro"));
  ASSERT_TRUE(Add("00:10:00", "Main"));
  // A new list keeps the empty first line of an empty editor, so its chapters begin at index 1.
  EXPECT_EQ(ChapterEditorLines(), (Lines{"", "CHAPTER01=00:00:00.000", "CHAPTER01NAME=Intro",
                                         "CHAPTER02=00:10:00.000", "CHAPTER02NAME=Main"}));
  // Two chapters of two lines each; the empty first line is not counted.
  EXPECT_EQ(chapterLineCount, 4);
  ASSERT_TRUE(Click(GadgetRemoveLastChapter));
  EXPECT_EQ(ChapterEditorLines(), (Lines{"", "CHAPTER01=00:00:00.000", "CHAPTER01NAME=Intro"}));
  ASSERT_TRUE(Add("00:20:00", "End"));
  // The removal took the count back as well, so the new chapter is 02 again and not 03.
  EXPECT_EQ(ChapterEditorLines().back(), "CHAPTER02NAME=End");
}

TEST_F(ChapterEditorTest, RemovingFromAnEmptyListKeepsTheCountAtZero) {
  OpenChapterEditor();
  ASSERT_TRUE(Click(GadgetRemoveLastChapter));
  // The second removal matters: a count that sank below zero would show up in the number of the
  // next chapter, which must be 01.
  ASSERT_TRUE(Click(GadgetRemoveLastChapter));
  EXPECT_EQ(chapterLineCount, 0);
  ASSERT_TRUE(Add("00:01:00", "One"));
  EXPECT_EQ(ChapterEditorLines(), (Lines{"", "CHAPTER01=00:01:00.000", "CHAPTER01NAME=One"}));
}

TEST_F(ChapterEditorTest, ALoadedListIsNumberedOn) {
  testing::WriteWholeFile(ChapterListPath(),
                          "CHAPTER01=00:00:00.000\r\nCHAPTER01NAME=A\r\nCHAPTER02=00:05:00.000\r\nCHAPTER02NAME=B\r\n");
  OpenChapterEditor();  // the question is answered Yes
  ASSERT_EQ(gui::ShownMessages(), Lines{"Chapter Load\nChapter file found. Allow To LOAD IT ?"});
  // Four lines were loaded and the count is one less, unlike the 4 of a typed list with two
  // chapters. The next chapter must come out as 03 all the same.
  EXPECT_EQ(chapterLineCount, 3);
  ASSERT_TRUE(Add("00:09:00", "C"));
  const Lines lines = ChapterEditorLines();
  // Stops the test before the indexes 4 and 5 could reach past the end. A loaded list has no empty
  // first line, so the new chapter follows directly on the four loaded lines.
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[4], "CHAPTER03=00:09:00.000");
  EXPECT_EQ(lines[5], "CHAPTER03NAME=C");
  ASSERT_TRUE(Click(GadgetRemoveLastChapter));
  ASSERT_TRUE(Click(GadgetRemoveLastChapter));
  EXPECT_EQ(ChapterEditorLines()[1], "CHAPTER01NAME=A");
  EXPECT_EQ(ChapterEditorLines().size(), 3u) << "the second chapter went too";
}

TEST_F(ChapterEditorTest, NoLoadLeavesTheListEmpty) {
  testing::WriteWholeFile(ChapterListPath(), "CHAPTER01=00:00:00.000\r\nCHAPTER01NAME=A\r\n");
  // Queued before the editor opens, because the question is asked during the opening; with no
  // answer queued it counts as Yes, as in the test above.
  gui::QueueMessageBoxAnswer(gui::ResultNo);
  OpenChapterEditor();
  EXPECT_EQ(ChapterEditorLines(), Lines{""});
  EXPECT_EQ(chapterLineCount, 0);
}

TEST_F(ChapterEditorTest, SavingWritesTheJobsChapterFileAndCloses) {
  OpenChapterEditor();
  ASSERT_TRUE(Add("00:00:00", "Intro"));
  ASSERT_TRUE(Add("00:00:04", "Later"));
  gui::QueueRequesterAnswer("");  // cancelled: the editor stays
  ASSERT_TRUE(Click(GadgetSaveChapterFile));
  EXPECT_TRUE(gui::IsWindow(WindowChapterEditor));
  // A cancelled requester must not mark the chapters as saved.
  EXPECT_EQ(chapterSaved, "");
  const std::string saved = Path("my chapters.txt");
  gui::QueueRequesterAnswer(saved);
  // False here means that the successful save has ended the editor.
  EXPECT_FALSE(Click(GadgetSaveChapterFile));
  // The file is compared as raw bytes: each line ends with CR LF, the last one too, and the typed
  // times have gained ".000".
  EXPECT_EQ(testing::ReadWholeFile(saved),
            "CHAPTER01=00:00:00.000\r\nCHAPTER01NAME=Intro\r\nCHAPTER02=00:00:04.000\r\nCHAPTER02NAME=Later\r\n")
      << "the new list's empty first line is not written";
  EXPECT_EQ(chapterFile, saved);
  EXPECT_EQ(chapterSaved, "y");
}

TEST_F(ChapterEditorTest, APlaceThatCannotTakeTheFileKeepsTheEditorOpen) {
  OpenChapterEditor();
  ASSERT_TRUE(Add("00:00:00", "Intro"));
  // An earlier choice is put in place so that the checks after the loop can show that a failed
  // save leaves it alone.
  chapterFile = "/earlier/chapters.txt";
  // Two kinds of refusal: a folder that does not exist, and a file name that holds quotes.
  for (const std::string& place : {Path("missing/folder/chapters.txt"), Path("a \"quoted\" name.txt")}) {
    gui::ClearShownMessages();
    gui::QueueRequesterAnswer(place);
    EXPECT_TRUE(Click(GadgetSaveChapterFile)) << place;
    // The messages are cleared on each turn, so this is exactly one message for each place.
    EXPECT_EQ(gui::ShownMessages().size(), 1u) << place;
  }
  EXPECT_EQ(chapterFile, "/earlier/chapters.txt");
  EXPECT_EQ(chapterSaved, "");
  // Three lines are the empty first one and the two of the chapter.
  EXPECT_EQ(ChapterEditorLines().size(), 3u) << "the list is still there";
}

TEST_F(ChapterEditorTest, ExitWritesNothing) {
  OpenChapterEditor();
  ASSERT_TRUE(Add("00:00:00", "Intro"));
  EXPECT_FALSE(Click(GadgetExitChapterEditor));
  EXPECT_FALSE(stdfs::exists(ChapterListPath()));
  EXPECT_EQ(chapterSaved, "");
}

TEST_F(ChapterEditorTest, ChaptersLieInTheToolsFolderOrElseInTheUsersFolder) {
  EXPECT_EQ(ChapterListPath(), toolsDir + "chapters.txt");
  // Moves the user's folder into the test's own folder before toolsDir is made useless, so that
  // the fallback writes there.
  setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
  // toolsDir is a global, so its value is kept here and put back at the end.
  const std::string tools = toolsDir;
  toolsDir = Path("no such folder/");
  EXPECT_EQ(ChapterListPath(), Path("config/tolvana/chapters.txt"));
  // The editor saves there, making the folder, and offers that file next time.
  OpenChapterEditor();
  ASSERT_TRUE(Add("00:00:00", "Intro"));
  gui::QueueRequesterAnswer(ChapterListPath());
  EXPECT_FALSE(Click(GadgetSaveChapterFile));
  EXPECT_TRUE(stdfs::exists(Path("config/tolvana/chapters.txt")));
  gui::ClearShownMessages();
  OpenChapterEditor();
  // The one message is the question whether to load the file, which shows that the editor found it
  // in the user's folder.
  EXPECT_EQ(gui::ShownMessages().size(), 1u);
  EXPECT_EQ(chapterLineCount, 1) << "one chapter: the lines read less one";
  // The path and the environment variable would otherwise reach into the tests that follow.
  toolsDir = tools;
  unsetenv("XDG_CONFIG_HOME");
}

TEST_F(ChapterEditorTest, TheChapterButtonOpensTheEditorBesideTheWindow) {
  gui::DisableControl(GadgetChapter, false);  // as the source analysis does
  ASSERT_TRUE(gui::SimulateClick(GadgetChapter));
  ASSERT_TRUE(HandleMainWindowEvent(gui::WaitEvent(WindowMain, 0)));
  // The button starts the editor on a helper thread, so the test polls for up to 500 times 10 ms,
  // about 5 seconds. It waits for the exit button, which it clicks later, and not just for the
  // window.
  for (int i = 0; i < 500 && !gui::IsControl(GadgetExitChapterEditor); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(gui::IsWindow(WindowChapterEditor));
  EXPECT_NE(helperThread, 0);
  // A second click opens no second editor.
  ASSERT_TRUE(gui::SimulateClick(GadgetChapter));
  ASSERT_TRUE(HandleMainWindowEvent(gui::WaitEvent(WindowMain, 0)));
  // The refusal appears in the status bar and not as a message box.
  EXPECT_EQ(gui::GetText(StatusBarMain), "The chapter editor is open already");
  ASSERT_TRUE(gui::SimulateClick(GadgetExitChapterEditor));
  // No call of Handle is needed here, since the editor's own thread takes the click.
  for (int i = 0; i < 500 && gui::IsWindow(WindowChapterEditor); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(gui::IsWindow(WindowChapterEditor));
  // A closed window does not mean that the thread has ended; this gives it time to finish before
  // the fixture is torn down.
  for (int i = 0; i < 500 && ThreadRunning(helperThread); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// A job that must end the editor's thread (the zone optimiser does) asks it
// as the user would, by closing its window: the thread ends, and nothing is
// saved.
TEST_F(ChapterEditorTest, AThreadAskedToEndClosesItsWindowAndEnds) {
  gui::DisableControl(GadgetChapter, false);
  ASSERT_TRUE(gui::SimulateClick(GadgetChapter));
  ASSERT_TRUE(HandleMainWindowEvent(gui::WaitEvent(WindowMain, 0)));
  for (int i = 0; i < 500 && !gui::IsControl(GadgetExitChapterEditor); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Shows that the thread is alive before it is asked to end, without which the checks below would
  // prove nothing.
  ASSERT_TRUE(ThreadRunning(helperThread));
  EXPECT_TRUE(EndThreadThroughItsWindow(helperThread, 5000));
  EXPECT_FALSE(ThreadRunning(helperThread));
  EXPECT_FALSE(gui::IsWindow(WindowChapterEditor));
  // An ended thread is ended at once.
  EXPECT_TRUE(EndThreadThroughItsWindow(helperThread, 0));
}

// ---- external subtitles ----

TEST_F(ChapterEditorTest, SubtitlesAreListedUntilARequesterIsCancelled) {
  // One answer is queued for each call, as each call opens one requester.
  gui::QueueRequesterAnswer("/subs/a.srt");
  ChooseExternalSubtitle();
  gui::QueueRequesterAnswer("/subs/b b.idx");
  ChooseExternalSubtitle();
  // The list holds the paths quoted and parted by a blank, so the blank inside "b b.idx" does not
  // split it; externalSubtitlePath keeps just the latest path, without quotes.
  EXPECT_EQ(externalSubtitleList, "\"/subs/a.srt\" \"/subs/b b.idx\"");
  EXPECT_EQ(externalSubtitlePath, "/subs/b b.idx");
  EXPECT_EQ(gui::ShownMessages(), (Lines{"External Subtitle\nExternal Subtitle loaded \"/subs/a.srt\"",
                                         "External Subtitle\nExternal Subtitle loaded \"/subs/a.srt\" \"/subs/b b.idx\""}));
  gui::ClearShownMessages();
  ChooseExternalSubtitle();  // cancelled
  // Cancelling drops the whole list, not only the last entry.
  EXPECT_EQ(externalSubtitleList, "");
  EXPECT_EQ(gui::ShownMessages(), Lines{"External Subtitle\nNo SubTitle loaded"});
}

TEST_F(ChapterEditorTest, AWmvMovieNeedsTheSubtitleBurnt) {
  gui::SetText(GadgetContainer, "WMV");
  // Makes sure that the control took the text; otherwise the test would run under another
  // container.
  ASSERT_EQ(gui::GetText(GadgetContainer), "WMV");
  gui::QueueRequesterAnswer("/subs/a.ass");
  ChooseExternalSubtitle();
  // The usual message about the loaded subtitle comes first, so the warning is at index 1.
  ASSERT_EQ(gui::ShownMessages().size(), 2u);
  EXPECT_EQ(gui::ShownMessages()[1],
            "External Subtitle\nYou must check on Advanced Settings \"Burn Subtitle\" for view subtitle loaded");
}

TEST_F(ChapterEditorTest, ASubtitleNameThatWouldBreakTheMuxLineIsRefused) {
  externalSubtitleList = "\"/subs/a.srt\"";
  gui::QueueRequesterAnswer("/subs/x\".srt");
  ChooseExternalSubtitle();
  // A refusal differs from a cancelled requester: the list chosen earlier stays, and the refused
  // path is not stored.
  EXPECT_EQ(externalSubtitleList, "\"/subs/a.srt\"");
  EXPECT_EQ(externalSubtitlePath, "");
}

TEST_F(ChapterEditorTest, TheSubtitleButtonChoosesOne) {
  gui::QueueRequesterAnswer("/subs/a.srt");
  ASSERT_TRUE(gui::SimulateClick(GadgetExternalSubtitle));
  // The tests above call ChooseExternalSubtitle directly; this one goes through the main window's
  // events and so checks that the button leads there. The choice is made before the call returns,
  // so no waiting is needed.
  ASSERT_TRUE(HandleMainWindowEvent(gui::WaitEvent(WindowMain, 0)));
  EXPECT_EQ(externalSubtitleList, "\"/subs/a.srt\"");
}

}  // namespace
}  // namespace tolvana
