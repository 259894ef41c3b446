// AnalyseSource: the steps by extension, in their order. The MPEG-2, AVC and
// VC-1 branches are in source_analysis_branches.cpp, the PID window in
// source_analysis_pid_window.cpp.
#include "job/intake/source_analysis.h"

#include <sys/stat.h>

#include <initializer_list>
#include <string_view>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/state/path_text.h"
#include "avisynth/avisynth_globals.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/intake_stage_calls.h"
#include "job/intake/intake_track_items.h"
#include "job/intake/mediainfo_report.h"
#include "job/intake/source_analysis_branches.h"
#include "job/intake/source_classification.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_failure.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "job/services/plain_text.h"
#include "job/services/tool_runs.h"
#include "job/services/window_reactions.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/process/process.h"
#include "video/pending_video_runners.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"

namespace tolvana {

namespace {

constexpr int trackCombos[] = {GadgetAudioTrack1, GadgetAudioTrack2, GadgetSubtitleTrack1, GadgetSubtitleTrack2};

bool On(int checkBox) { return gui::GetState(checkBox) == 1; }

// The DVD analysis of the folder or of the drive, as the stage calls hold it.
void AnalyseDvdStructure(void (*analysis)(), const char* name) {
  if (analysis)
    analysis();
  else
    ReportNotBuilt(NotBuiltIn::Window, name);
}

// Why a source cannot be probed; "" when it can. The placeholder, "NONE" and
// an empty path name no file (a DVD drive, or nothing chosen yet).
std::string SourceProblem() {
  if (!IsSafePathText(ThisJob().source.sourcePath))
    return "Source not analysed: its name holds a double quote or a control character";
  if (ThisJob().source.sourcePath.empty() || ThisJob().source.sourcePath == SourcePlaceholder ||
      ThisJob().source.sourcePath == "NONE")
    return "";
  const std::int64_t size = FileSize(ThisJob().source.sourcePath);
  if (size == -1) return "Source not found: " + ThisJob().source.sourcePath;
  if (size == -2) return "Source is a folder, not a file: " + ThisJob().source.sourcePath;
  // A pipe or a device would be read for ever, or not at all.
  struct stat facts {};
  if (stat(ResolvePath(ThisJob().source.sourcePath).c_str(), &facts) == 0 && !S_ISREG(facts.st_mode))
    return "Source is not a regular file: " + ThisJob().source.sourcePath;
  if (size == 0) return "Source is empty (0 bytes): " + ThisJob().source.sourcePath;
  return "";
}

// Does a MediaInfo report hold a section of a stream ("Video", "Audio #1", ...)?
bool ReportHoldsStream(const std::string& report) {
  size_t start = 0;
  while (start < report.size()) {
    const size_t end = report.find('\n', start);
    const std::string_view line(report.data() + start, (end == std::string::npos ? report.size() : end) - start);
    for (std::string_view section : {"Video", "Audio", "Text", "Menu"})
      if (line.substr(0, section.size()) == section && line.find(':') == std::string_view::npos) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

// Step 4: MediaInfo's frame count and rate, ffmpeg's audio streams. False
// when neither program found a stream in the file.
bool ProbeContainer() {
  gui::DisableControl(GadgetUseFfmpegSource, false);
  const std::string report =
      RunToolForOutput(toolsDir + "encoder/Mediainfo.exe", " -full " + QuotedText(ThisJob().source.sourcePath),
                       FolderOfPath(ThisJob().source.sourcePath));
  const ContainerProbeValues values = ReadContainerProbeReport(report);
  if (values.frameCount) ThisJob().source.frameCountText = *values.frameCount;
  if (values.fps) ThisJob().source.fpsText = *values.fps;

  gui::SetText(StatusBarMain, "Examing audio tracks...Please Wait");
  const std::string ffmpegReport =
      RunToolForOutput(toolsDir + "BeSweet/ffmpeg.exe", " -i " + QuotedText(ThisJob().source.sourcePath), "");
  for (const std::string& item : ReadFfmpegAudioItems(ffmpegReport)) gui::AddItem(GadgetAudioTrack1, -1, item);
  gui::AddItem(GadgetAudioTrack1, 0, TrackNoneItem);
  gui::AddItem(GadgetAudioTrack2, 0, TrackNoneItem);
  return ReportHoldsStream(report) || ffmpegReport.find("Stream #") != std::string::npos;
}

// Step 9: the video format and container of an MPEG source. False when
// MediaInfo found no stream in it.
bool ProbeMpegSource() {
  gui::ClearItems(GadgetAudioTrack1);
  gui::ClearItems(GadgetAudioTrack2);
  gui::AddItem(GadgetAudioTrack1, -1, TrackNoneItem);
  gui::AddItem(GadgetAudioTrack2, -1, TrackNoneItem);
  ThisJob().source.vc1Demuxed = 0;
  ThisJob().source.scratchText2.clear();
  ThisJob().source.scratchText3.clear();
  const std::string report =
      RunToolForOutput(toolsDir + "encoder/Mediainfo.exe", " -full " + QuotedText(ThisJob().source.sourcePath),
                       FolderOfPath(ThisJob().source.sourcePath));
  const MpegProbeValues values = ReadMpegProbeReport(report);
  ThisJob().source.scratchText2 = values.videoFormat;
  ThisJob().source.scratchText3 = values.container;
  return ReportHoldsStream(report);
}

// Step 7: the source is read whole through DirectShow. The container probe's
// items are taken away first, so that item 1 of track 1 is the source itself.
void ListSourceAsOnlyTrack() {
  WindowUpdateForContainer();
  gui::ClearItems(GadgetAudioTrack1);
  gui::ClearItems(GadgetAudioTrack2);
  gui::AddItem(GadgetAudioTrack1, 0, TrackNoneItem);
  gui::AddItem(GadgetAudioTrack2, 0, TrackNoneItem);
  gui::AddItem(GadgetAudioTrack1, -1, FileItem(ThisJob().source.sourcePath));
  gui::SetState(GadgetAudioTrack1, 1);
  gui::SetState(GadgetAudioTrack2, 0);
  gui::SetState(GadgetSubtitleTrack1, 0);
  gui::SetState(GadgetSubtitleTrack2, 0);
}

// A list that no step has filled still offers "NONE", so that its text
// says "no track" rather than being empty.
void EnsureNoneItem(int combo) {
  if (gui::CountItems(combo) == 0) gui::AddItem(combo, -1, TrackNoneItem);
}

// The last item of a combo, unless the DVD analysis put it there already.
void AddLastItemOnce(int combo, const char* item) {
  const int count = gui::CountItems(combo);
  if (count == 0 || gui::GetItemText(combo, count - 1) != item) gui::AddItem(combo, -1, item);
}

// Step 8: a bare audio file is its own only track.
void ListAudioFile() {
  gui::SetState(GadgetAudioTrack1, gui::AddItem(GadgetAudioTrack1, -1, FileItem(ThisJob().source.sourcePath)));
  EnsureNoneItem(GadgetAudioTrack2);
  gui::SetState(GadgetAudioTrack2, 0);
  gui::SetState(GadgetSubtitleTrack1, 0);
  gui::SetState(GadgetSubtitleTrack2, 0);
}

// Step 13.
void FinishTrackLists() {
  WindowUpdateForContainer();
  EnsureNoneItem(GadgetAudioTrack1);
  EnsureNoneItem(GadgetAudioTrack2);
  AddLastItemOnce(GadgetSubtitleTrack1, RipAllSubsItem);
  AddLastItemOnce(GadgetAudioTrack1, AllAudioTracksItem);
  gui::SetState(GadgetAudioTrack1, 1);
  gui::SetState(GadgetAudioTrack2, 0);
  if (ThisJob().source.sourceExtension == "d2v" || ThisJob().source.sourceExtension == "m2v") {
    if (externalAudio1.empty()) gui::SetState(GadgetAudioTrack1, 0);
    if (externalAudio2.empty()) gui::SetState(GadgetAudioTrack2, 0);
  }
  gui::SetState(GadgetSubtitleTrack1, 0);
  gui::SetState(GadgetSubtitleTrack2, 0);
}

// A source that is not probed: only "NONE" in every list.
void ListNothing(const std::string& reason) {
  gui::AddItem(GadgetAudioTrack1, -1, TrackNoneItem);
  gui::AddItem(GadgetAudioTrack2, -1, TrackNoneItem);
  for (const int combo : trackCombos) gui::SetState(combo, 0);
  gui::SetText(StatusBarMain, reason);
}

// A transport stream is taken in through its video: MPEG-2 (DGIndex or
// ProjectX), AVC (DGAVCIndex) or, in an m2ts, VC-1 (eac3to). A program
// stream's own indexing tells what it lacks.
bool HoldsIndexedVideo(const std::string& extension, const std::string& videoFormat) {
  if (!IsTransportStreamExtension(extension) && extension != "m2ts") return true;
  return videoFormat == "mpeg2" || videoFormat == "avc" || (videoFormat == "vc1" && extension == "m2ts");
}

// What a tool that cannot be started during the analysis leaves to say.
void NoteStartFailure(const std::string& programPath, const std::string& error) {
  NoteSourceAnalysisFailure("cannot start " + programPath + ": " + error);
}

// Steps 1 to 13.
void AnalyseSourceSteps() {
  // 1.
  gui::SetText(StatusBarMain, "Verifing media type...");
  for (const int combo : trackCombos) gui::ClearItems(combo);
  gui::AddItem(GadgetSubtitleTrack1, -1, TrackNoneItem);
  gui::AddItem(GadgetSubtitleTrack2, -1, TrackNoneItem);
  ThisJob().source.sourceExtension = AsciiLowerCase(ExtensionOfPath(ThisJob().source.sourcePath));
  ThisJob().source.vc1Demuxed = 0;
  ThisJob().source.scratchText2.clear();
  ThisJob().source.scratchText3.clear();
  // 2. and 3.
  if (trimEndFrame.empty()) {
    previewFps = 0;
    gui::SetText(GadgetTrimOrModText, "");
  }
  // The preview plays through the frameserver of the program folder.
  if (FileExists("lib/libavisynth.so")) gui::DisableControl(GadgetPreview, false);
  gui::DisableControl(GadgetChapter, false);

  const std::string problem = SourceProblem();
  if (!problem.empty()) {
    ListNothing(problem);
    NoteSourceAnalysisFailure(problem, true);
    return;
  }
  const std::string& ext = ThisJob().source.sourceExtension;
  bool media = true;
  std::string status;  // what the status bar tells at the end, "" for the last step's text

  // 4.
  if (IsProbedContainerExtension(ext)) media = ProbeContainer();
  // 5.
  if (ext == "ifo") AnalyseDvdStructure(intakeStageCalls.analyseDvdFolder, "AnalyseDvdFolder");
  if (gui::GetText(GadgetDvdDrive) != "NONE") AnalyseDvdStructure(intakeStageCalls.analyseDvdDrive, "AnalyseDvdDrive");
  if (IsOneOf(ext, {"d2v", "m2v", "mpv", "dga", "avs"})) WindowChooseExternalAudioFiles();
  // 6.
  if (IsOneOf(ext, {"avi", "mkv", "ogm", "wmv", "dvr-ms", "mp4", "ifo", "vob", "mpg", "mpeg", "vro"})) {
    gui::DisableControl(GadgetUseProjectX, true);
    gui::DisableControl(GadgetCustomProjectXIni, true);
  }
  // 7.
  if (ext == "ogm" || ext == "dvr-ms" || On(GadgetDirectShowAudioVideo)) {
    ListSourceAsOnlyTrack();
    return;
  }
  // 8.
  if (IsOneOf(ext, {"ac3", "wav", "ogg", "mpa", "mp2", "mp3", "aac"})) {
    ListAudioFile();
    return;
  }
  // 9. to 12.
  if (IsOneOf(ext, {"vob", "mpg", "mpeg", "vro", "ts", "tp", "trp", "m2t", "m2ts", "mpv"})) {
    media = ProbeMpegSource();
    if (ThisJob().source.scratchText2 == "avc") AnalyseAvcSource();
    if (ThisJob().source.scratchText2 == "vc1" && ext == "m2ts") AnalyseVc1Source();
    if (ThisJob().source.scratchText2 == "mpeg2") AnalyseMpeg2Source();
    if (media && !HoldsIndexedVideo(ext, ThisJob().source.scratchText2))
      NoteSourceAnalysisFailure("No MPEG-2 or AVC video stream found in " + ThisJob().source.sourcePath);
  }
  // 13.
  FinishTrackLists();
  if (!media) {
    status = "No video or audio stream found in " + ThisJob().source.sourcePath;
    NoteSourceAnalysisFailure(status, true);
  }
  if (!status.empty()) gui::SetText(StatusBarMain, status);
}

}  // namespace

namespace {
bool sourceAnalysisFailureTold = false;
}  // namespace

void AnalyseSource() {
  ThisJob().source.sourceAnalysisFailure.clear();
  const StartFailureObserver before = SetStartFailureObserver(NoteStartFailure);
  AnalyseSourceSteps();
  SetStartFailureObserver(before);
  if (!ThisJob().source.sourceAnalysisFailure.empty() && !sourceAnalysisFailureTold)
    gui::SetText(StatusBarMain, "Source analysis: " + ThisJob().source.sourceAnalysisFailure);
}

int ListedAudioTrackCount() {
  int tracks = 0;
  for (int i = 0; i < gui::CountItems(GadgetAudioTrack1); ++i)
    if (IsTrackItem(gui::GetItemText(GadgetAudioTrack1, i))) ++tracks;
  return tracks;
}

void NoteSourceAnalysisFailure(const std::string& what, bool told) {
  if (!ThisJob().source.sourceAnalysisFailure.empty()) return;
  ThisJob().source.sourceAnalysisFailure = what;
  sourceAnalysisFailureTold = told;
}

}  // namespace tolvana
