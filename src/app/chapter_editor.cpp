#include "app/chapter_editor.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "app/state/chapter_list_path.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/state/path_text.h"
#include "app/window_thread.h"
#include "job/mux/mux_globals.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/system/system.h"
#include "platform/system/user_config.h"

namespace tolvana {

int chapterLineCount = 0;

namespace {

// Set while an editor is open, so that a second "Chapter" opens none.
std::atomic<bool> editorOpen{false};

void SetEditorLines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  gui::SetText(GadgetChapterText, text);
}

// Inserts `line` at `index` (at the end when the list is shorter).
void InsertLine(std::vector<std::string>& lines, int index, const std::string& line) {
  const auto at = std::min<std::size_t>(std::size_t(std::max(index, 0)), lines.size());
  lines.insert(lines.begin() + std::ptrdiff_t(at), line);
}

void RemoveLine(std::vector<std::string>& lines, int index) {
  if (index >= 0 && std::size_t(index) < lines.size()) lines.erase(lines.begin() + index);
}

std::string TwoDigits(int number) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", number);
  return text;
}

void AddChapter() {
  std::vector<std::string> lines = ChapterEditorLines();
  const std::string nn = TwoDigits((chapterLineCount + 3) / 2);
  InsertLine(lines, chapterLineCount + 1, "CHAPTER" + nn + "=" + gui::GetText(GadgetChapterTime) + ".000");
  InsertLine(lines, chapterLineCount + 2, "CHAPTER" + nn + "NAME=" + gui::GetText(GadgetChapterName));
  chapterLineCount += 2;
  SetEditorLines(lines);
}

void RemoveLastChapter() {
  std::vector<std::string> lines = ChapterEditorLines();
  RemoveLine(lines, chapterLineCount);
  RemoveLine(lines, chapterLineCount - 1);
  chapterLineCount = std::max(chapterLineCount - 2, 0);
  SetEditorLines(lines);
}

// The chapter file found where the DVD analysis leaves it, when the user wants it.
void OfferToLoad() {
  const std::string path = ChapterListPath();
  if (!FileExists(path)) return;
  if (gui::MessageBox("Chapter Load", "Chapter file found. Allow To LOAD IT ?", gui::MessageYesNo | gui::IconQuestion) !=
      gui::ResultYes)
    return;
  std::vector<std::string> lines = ReadTextLines(path);
  chapterLineCount = int(lines.size());
  lines.push_back("");  // each line was followed by its line break
  if (std::size_t(chapterLineCount + 1) >= lines.size() || lines[std::size_t(chapterLineCount + 1)].size() < 3) {
    RemoveLine(lines, chapterLineCount + 1);
    --chapterLineCount;
  }
  SetEditorLines(lines);
}

// Writes the list; true when the editor may close. A place that cannot
// take the file is told, and the editor stays open with the list.
bool SaveChapterFile() {
  // A new list keeps the editor's empty first line above its chapters; an
  // empty line names no chapter and is not written.
  std::vector<std::string> lines = ChapterEditorLines();
  std::erase(lines, std::string());
  const std::string proposed = ChapterListPath();
  CreateFolderChain(FolderOfPath(proposed));
  const std::string path = gui::SaveFileRequester("Save your CHAPTERs file", proposed, "TXT(*.txt)|*.txt");
  if (path.empty()) return false;
  // The muxer's command line names the file between double quotes.
  if (!AcceptPathText(path, "chapter file")) return false;
  if (!WriteTextLines(path, lines)) {
    gui::MessageBox("Chapter Editor", "The chapter file " + path + " could not be written", gui::MessageOk | gui::IconError);
    return false;
  }
  chapterFile = path;
  chapterSaved = "y";
  return true;
}

}  // namespace

std::vector<std::string> ChapterEditorLines() {
  std::vector<std::string> lines;
  const int count = gui::CountItems(GadgetChapterText);
  for (int i = 0; i < count; ++i) lines.push_back(gui::GetItemText(GadgetChapterText, i));
  if (lines.empty()) lines.push_back("");
  return lines;
}

void CreateChapterEditorWindow() {
  gui::OpenWindow(WindowChapterEditor, 100, 100, 330, 530, "Chapter Editor", gui::WindowCloseBox | gui::WindowParentCentred);
  gui::CreateEditor(GadgetChapterText, WindowChapterEditor, 10, 10, 310, 350, gui::EditorVScroll);
  gui::CreateText(GadgetChapterTimeLabel, WindowChapterEditor, 140, 380, 80, 20, "Time HH:MM:SS");
  gui::CreateText(GadgetChapterNameLabel, WindowChapterEditor, 240, 380, 80, 20, "Chapter Name");
  gui::CreateButton(GadgetAddChapter, WindowChapterEditor, 10, 410, 120, 20, "Add Chapter");
  gui::CreateString(GadgetChapterTime, WindowChapterEditor, 140, 410, 80, 20, "");
  gui::CreateString(GadgetChapterName, WindowChapterEditor, 240, 410, 80, 20, "");
  gui::CreateButton(GadgetRemoveLastChapter, WindowChapterEditor, 120, 440, 120, 20, "Remove Last Chapter");
  gui::CreateButton(GadgetSaveChapterFile, WindowChapterEditor, 120, 470, 120, 20, "Save Chapter File");
  gui::CreateButton(GadgetExitChapterEditor, WindowChapterEditor, 120, 500, 120, 20, "Exit Without Saving");
  for (int control = GadgetChapterText; control <= GadgetExitChapterEditor; ++control)
    gui::SetControlFont(control, guiFont);
}

void OpenChapterEditor() {
  chapterLineCount = 0;
  CreateChapterEditorWindow();
  OfferToLoad();
}

bool HandleChapterEditorEvent(const gui::Event& event) {
  if (event.kind == gui::EventCloseWindow || !gui::IsWindow(WindowChapterEditor)) return false;
  if (event.kind != gui::EventGadget) return true;
  if (event.control == GadgetAddChapter) AddChapter();
  if (event.control == GadgetRemoveLastChapter) RemoveLastChapter();
  return !((event.control == GadgetSaveChapterFile && SaveChapterFile()) || event.control == GadgetExitChapterEditor);
}

void RunChapterEditorEvents() {
  for (;;) {
    SleepMilliseconds(2);
    if (!HandleChapterEditorEvent(gui::WaitEvent(WindowChapterEditor))) break;
  }
  gui::CloseWindow(WindowChapterEditor);
}

void RunChapterEditor(int /*value*/) {
  OpenChapterEditor();
  RunChapterEditorEvents();
  editorOpen = false;
}

void StartChapterEditor() { StartWindowThread(editorOpen, RunChapterEditor, WindowChapterEditor, "chapter editor"); }

void ChooseExternalSubtitle() {
  externalSubtitlePath = gui::OpenFileRequester("Select External Subtitle", "",
                                                "SRT, .IDX/.SUB, SSA, ASS|*.srt;*.ssa;*.ass;*.idx|*.*|*.*");
  if (externalSubtitlePath.empty()) {
    externalSubtitleList = "";
  } else if (AcceptPathText(externalSubtitlePath, "subtitle file")) {
    externalSubtitleList += " \"" + externalSubtitlePath + "\"";
    const auto first = externalSubtitleList.find_first_not_of(' ');
    const auto last = externalSubtitleList.find_last_not_of(' ');
    externalSubtitleList = first == std::string::npos ? "" : externalSubtitleList.substr(first, last - first + 1);
  } else {
    // A name the muxer's line and the script cannot hold is not taken.
    externalSubtitlePath = "";
  }
  if (externalSubtitleList.empty()) {
    gui::MessageBox("External Subtitle", "No SubTitle loaded", gui::MessageOk | gui::IconInfo);
    return;
  }
  gui::MessageBox("External Subtitle", "External Subtitle loaded " + externalSubtitleList,
                  gui::MessageOk | gui::IconInfo);
  if (gui::GetText(GadgetContainer) == "WMV")
    gui::MessageBox("External Subtitle",
                    "You must check on Advanced Settings \"Burn Subtitle\" for view subtitle loaded",
                    gui::MessageOk | gui::IconInfo);
}

}  // namespace tolvana
