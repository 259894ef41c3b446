#pragma once
// The chapter editor (window 4) of the "Chapter" button: the user types
// chapter times and names, or loads the chapter file the DVD analysis left
// (ChapterListPath), and saves the list as the job's chapter file
// (chapterFile), which the muxer hands on. And the external subtitles of
// the "!!!" button, which the muxer adds to the movie or the video script
// burns in.
#include <string>
#include <vector>

#include "platform/gui/gui.h"

namespace tolvana {

constexpr int WindowChapterEditor = 4;

constexpr int GadgetChapterText = 600;
constexpr int GadgetChapterTimeLabel = 601;
constexpr int GadgetChapterNameLabel = 602;
constexpr int GadgetAddChapter = 603;
constexpr int GadgetChapterTime = 604;
constexpr int GadgetChapterName = 605;
constexpr int GadgetRemoveLastChapter = 606;
constexpr int GadgetSaveChapterFile = 607;
constexpr int GadgetExitChapterEditor = 608;

// The editor's line counter: 0 for a new list, after a load the number of
// the list's last line.
extern int chapterLineCount;

// The thread of "Chapter": the window, the offer to load the chapter file
// when there is one, and the window's own event loop until "Save Chapter
// File" has saved or "Exit Without Saving" (or a close) ends it. One editor
// at a time: a second start while one is open only brings that one up.
void RunChapterEditor(int value);
// Starts RunChapterEditor as a thread (its number to helperThread).
void StartChapterEditor();
void CreateChapterEditorWindow();

// The halves of RunChapterEditor, for tests: the window with the offer to
// load, and its events until it closes (each event by
// HandleChapterEditorEvent, false once the editor is done).
void OpenChapterEditor();
void RunChapterEditorEvents();
bool HandleChapterEditorEvent(const gui::Event& event);

// The editor's lines as the list's operations count them: an empty editor
// is one empty line.
std::vector<std::string> ChapterEditorLines();

// "!!!" of the external subtitle: a requester adds the chosen file to
// externalSubtitleList (in double quotes, one blank between files); a
// cancelled one clears the list. A box tells what is loaded.
void ChooseExternalSubtitle();

}  // namespace tolvana
