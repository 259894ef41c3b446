#include "job/dvd/dvd_structure_analysis.h"

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/state/path_text.h"
#include "job/dvd/dvd_info_items.h"
#include "job/dvd/dvd_tools.h"
#include "job/intake/intake_track_items.h"
#include "job/intake/source_analysis.h"
#include "job/intake/source_classification.h"
#include "job/services/job_record.h"
#include "job/services/plain_text.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"

namespace tolvana {

namespace {

constexpr int kTrackCombos[] = {GadgetAudioTrack1, GadgetAudioTrack2, GadgetSubtitleTrack1, GadgetSubtitleTrack2};

void ClearTrackCombos() {
  for (const int combo : kTrackCombos) gui::ClearItems(combo);
}

// The new source's IFO in the source field, with its extension.
void ShowSource() {
  ThisJob().source.sourceExtension = AsciiLowerCase(ExtensionOfPath(ThisJob().source.sourcePath));
  gui::SetText(GadgetSourceFile, ThisJob().source.sourcePath);
}

// vstrip_ifo's report and ChapterXtractor's chapters of the IFO. What a
// tool could not do is the analysis's failure: the status bar says it, and
// a job of this source fails at its first stage with it.
void WriteReportAndChapters(const std::string& ifo) {
  // An old report must not pass for this disc's.
  DeleteFile(DvdInfoPath());
  std::string failure = RunDvdTool(VstripIfoProgram, QuotedText(ifo) + " " + QuotedText(DvdInfoPath()), appDir,
                                   DvdInfoPath());
  if (failure.empty()) failure = ExtractDvdChapters(ifo, 0);
  if (!failure.empty()) NoteSourceAnalysisFailure(failure);
}

// The chains of the report in GadgetDvdPgc, the first chosen; then their tracks.
void ListProgramChains() {
  gui::HideControl(GadgetDonate, true);
  gui::HideControl(GadgetDvdPgcLabel, false);
  gui::HideControl(GadgetDvdPgc, false);
  for (const std::string& item : DvdPgcItems(ReadTextLines(DvdInfoPath()))) gui::AddItem(GadgetDvdPgc, -1, item);
  gui::SetState(GadgetDvdPgc, 0);
  ListPgcTracks();
}

}  // namespace

void FindLargestIfo(const std::string& folder) {
  std::int64_t largest = -1;
  for (const DirectoryEntry& entry : ListDirectory(ResolvePath(folder), "*.ifo")) {
    if (entry.isDirectory || entry.size <= largest) continue;
    largest = entry.size;
    ThisJob().source.dvdIfoPath = folder + entry.name;
  }
}

void AnalyseDvdFolder() {
  ThisJob().source.dvdIfoPath.clear();
  gui::SetText(StatusBarMain, "Checking DVD on Hard Disk");
  gui::DisableControl(GadgetProcessThisIfo, false);
  ThisJob().source.sourceType = SourceDvdFolder;
  gui::ClearItems(GadgetDvdPgc);
  ClearTrackCombos();
  for (const int combo : kTrackCombos) gui::AddItem(combo, -1, TrackNoneItem);
  if (gui::GetState(GadgetProcessThisIfo) != 1) {
    FindLargestIfo(FolderOfPath(ThisJob().source.sourcePath));
    // A folder whose IFO went away keeps the source as it was chosen.
    if (!ThisJob().source.dvdIfoPath.empty()) ThisJob().source.sourcePath = ThisJob().source.dvdIfoPath;
  } else {
    ThisJob().source.dvdIfoPath = ThisJob().source.sourcePath;
  }
  ShowSource();
  WriteReportAndChapters(ThisJob().source.sourcePath);
  ListProgramChains();
}

void AnalyseDvdDrive() {
  ThisJob().source.dvdIfoPath.clear();
  gui::SetText(StatusBarMain, "Checking DVD Drive");
  gui::DisableControl(GadgetProcessThisIfo, false);
  ClearTrackCombos();
  gui::ClearItems(GadgetDvdPgc);
  gui::AddItem(GadgetSubtitleTrack1, -1, TrackNoneItem);
  gui::AddItem(GadgetSubtitleTrack2, -1, TrackNoneItem);
  JobRecord& record = ThisJob();
  record.dvdDrive = gui::GetText(GadgetDvdDrive);
  record.dvdVideoTsDir = record.dvdDrive + "/VIDEO_TS/";
  FindLargestIfo(record.dvdVideoTsDir);
  if (ThisJob().source.dvdIfoPath.empty()) {
    // No drive, no disc, or none with a title set: the source stays as it was.
    const std::string failure = record.dvdDrive == "NONE"
                                    ? std::string("no DVD drive is chosen")
                                    : "no DVD title set (VTS_nn_0.IFO) in " + record.dvdVideoTsDir;
    gui::SetText(StatusBarMain, "Source analysis: " + failure);
    NoteSourceAnalysisFailure(failure, true);
    for (const int combo : {GadgetAudioTrack1, GadgetAudioTrack2}) gui::AddItem(combo, -1, TrackNoneItem);
    return;
  }
  ThisJob().source.sourcePath = ThisJob().source.dvdIfoPath;
  ShowSource();
  WriteReportAndChapters(ThisJob().source.dvdIfoPath);
  ListProgramChains();
}

void ListPgcTracks() {
  ClearTrackCombos();
  for (const int combo : kTrackCombos) gui::AddItem(combo, -1, TrackNoneItem);
  const std::vector<std::string> lines = ReadTextLines(DvdInfoPath());
  const int chain = gui::GetState(GadgetDvdPgc);
  for (const std::string& item : DvdStreamItems(lines, chain, DvdStreamKind::Audio))
    for (const int combo : {GadgetAudioTrack1, GadgetAudioTrack2}) gui::AddItem(combo, -1, item);
  gui::SetState(GadgetAudioTrack1, 1);
  gui::SetState(GadgetAudioTrack2, 0);
  for (const std::string& item : DvdStreamItems(lines, chain, DvdStreamKind::Subtitle))
    for (const int combo : {GadgetSubtitleTrack1, GadgetSubtitleTrack2}) gui::AddItem(combo, -1, item);
  gui::AddItem(GadgetSubtitleTrack1, -1, RipAllSubsItem);
  gui::AddItem(GadgetAudioTrack1, -1, AllAudioTracksItem);
  gui::SetState(GadgetSubtitleTrack1, 0);
  gui::SetState(GadgetSubtitleTrack2, 0);
  gui::SetText(StatusBarMain, "Analyzing PGC");
}

}  // namespace tolvana
