#include "job/intake/source_analysis_branches.h"

#include <set>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/state/path_text.h"
#include "job/intake/analysis_folder.h"
#include "job/intake/intake_stage_calls.h"
#include "job/intake/intake_track_items.h"
#include "job/intake/source_analysis.h"
#include "job/intake/source_classification.h"
#include "job/services/job_failure.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "job/services/plain_text.h"
#include "job/services/tool_runs.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"

namespace tolvana {

namespace {

std::vector<std::string> FileNames(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> names;
  for (const DirectoryEntry& entry : ListDirectory(folder, pattern))
    if (!entry.isDirectory) names.push_back(entry.name);
  return names;
}

void AddToBothAudioCombos(const std::string& item) {
  gui::AddItem(GadgetAudioTrack1, -1, item);
  gui::AddItem(GadgetAudioTrack2, -1, item);
}

}  // namespace

std::vector<std::string> AvcDemuxedAudioItems(const std::vector<std::string>& folderNames) {
  static const std::set<std::string> audioExtensions = {"ac3", "mpa", "mp2", "dts", "lpcm", "dd+", "wav", "pcm"};
  std::vector<std::string> items;
  for (const std::string& name : folderNames)
    if (name.find("movie") != std::string::npos && audioExtensions.count(ExtensionOfPath(name)) != 0)
      items.push_back(name);
  return items;
}

std::string DgindexLogPath(const std::string& folder, const std::string& source) {
  const std::string name = FileOfPath(source);
  const std::string extension = ExtensionOfPath(name);
  return folder + name.substr(0, name.size() - extension.size()) + "log";
}

bool AnalyseAvcSource() {
  if (ThisJob().source.sourceExtension == "m2ts")
    gui::SetText(StatusBarMain, std::string("Tolvana is unable to join multiple m2ts source, please use TSSplitter ") +
                                    TsSplitterAddress + " ... now demuxing...");
  std::string error;
  const std::string folder = FreshAnalysisFolderOf(ThisJob().source.sourcePath, error);
  if (folder.empty()) {
    NoteSourceAnalysisFailure(error);
    return false;
  }
  const std::string project = folder + "movie.dga";
  RunToolAndWait(toolsDir + "DGavcdec/DGAVCIndex.exe",
                 "-i " + QuotedText(ThisJob().source.sourcePath) + " -o " + QuotedText(project) + " -a -f 0 -e",
                 folder);
  for (const std::string& item : AvcDemuxedAudioItems(FileNames(folder, "*.*"))) AddToBothAudioCombos(item);
  // Without the index project the source stays what it is, and the job has
  // nothing sound to work on.
  if (FileSize(project) < 0) {
    NoteSourceAnalysisFailure("DGAVCIndex wrote no index project " + project);
    return false;
  }
  ThisJob().source.sourcePath = project;
  ThisJob().source.sourceExtension = "dga";
  gui::SetText(GadgetSourceFile, ThisJob().source.sourcePath);
  return true;
}

void AnalyseVc1Source() {
  ThisJob().source.vc1Demuxed = 1;
  gui::SetText(StatusBarMain,
               "Tolvana detected VC-1 codec. Enabling FFVideoSource. Demuxing audio with eac3to.. please wait");
  gui::SetState(GadgetUseFfmpegSource, 1);
  std::string error;
  const std::string folder = FreshAnalysisFolderOf(ThisJob().source.sourcePath, error);
  if (folder.empty()) {
    NoteSourceAnalysisFailure(error);
    return;
  }
  // eac3to demuxes into its working folder, the analysis folder: the video
  // files it writes there are of no use and are deleted; nothing is written
  // into, or deleted from, the source's folder.
  RunToolAndWait(toolsDir + "eac3/eac3to.exe", QuotedText(ThisJob().source.sourcePath) + " -demux", folder);
  for (const std::string& name : FileNames(folder, "*channels*"))
    if (AsciiLowerCase(ExtensionOfPath(name)) != "vc1") gui::AddItem(GadgetAudioTrack1, -1, name);
  for (const std::string& name : FileNames(folder, "*.vc1")) DeleteFile(folder + name);
}

void AnalyseMpeg2Source() {
  if (IsTransportStreamExtension(ThisJob().source.sourceExtension) ||
      ThisJob().source.scratchText3 == "transportstream")
    RunStreamSurvey();
  // The indexer writes into the analysis folder, never beside the source.
  std::string error;
  const std::string folder = FreshAnalysisFolderOf(ThisJob().source.sourcePath, error);
  if (folder.empty()) {
    NoteSourceAnalysisFailure(error);
    return;
  }
  if (!intakeStageCalls.runDgindexInFolder) {
    ReportNotBuilt(NotBuiltIn::Window, "RunDgindex");
    return;
  }
  const DgindexRun run = intakeStageCalls.runDgindexInFolder(
      "-FO=0 -OM=0 -OF=[" + folder + "movie] -AIF=[" + ThisJob().source.sourcePath + "] -preview -exit", folder);
  const std::string logPath = DgindexLogPath(folder, ThisJob().source.sourcePath);
  if (FileSize(logPath) < 0) {
    if (run.started)
      NoteSourceAnalysisFailure("DGIndex left no log " + logPath + (run.lastLine.empty() ? "" : ": " + run.lastLine));
    return;
  }
  for (const std::string& line : ReadTextLines(logPath))
    if (const std::optional<std::string> item = DgindexAudioItem(line)) AddToBothAudioCombos(*item);
  gui::SetState(GadgetAudioTrack1, 1);
}

}  // namespace tolvana
