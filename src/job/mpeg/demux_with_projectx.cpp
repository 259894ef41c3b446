#include "job/mpeg/demux_with_projectx.h"

#include <vector>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/state/path_text.h"
#include "job/intake/intake_track_items.h"
#include "job/intake/source_analysis.h"
#include "job/services/job_failure.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/tool_runs.h"
#include "platform/files/ascii_case.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/process/process.h"

namespace tolvana {

namespace {

bool IsDemuxedTrack(const std::string& track) {
  return track != TrackNoneItem && !EqualsIgnoringCase(ExtensionOfPath(track), "avs");
}

}  // namespace

std::string ProjectXIdSwitch(const std::string& videoPid, const std::string& track1, const std::string& track2) {
  // No track at all: every stream. A lone second track keeps its own stream
  // (an emptied switch followed by it would be no switch ProjectX reads).
  if (track1 == AllAudioTracksItem || (track1 == TrackNoneItem && !IsDemuxedTrack(track2))) return "";
  std::string projectxIdSwitch = "-id 0x" + videoPid;
  for (const std::string& track : {track1, track2})
    if (IsDemuxedTrack(track)) projectxIdSwitch += ",0x" + TransportStreamTrackId(track);
  return projectxIdSwitch;
}

void DemuxWithProjectX() {
  gui::SetText(StatusBarMain, "Using ProjectX to Demux file");
  if (ThisJob().source.videoPid.empty()) {
    LogAndFailRunningJob("ProjectX cannot demux " + ThisJob().source.sourcePath + ": no video PID of it is known");
    return;
  }
  const std::string track1 = JobChoices().audioTracks[0].track;
  const std::string track2 = JobChoices().audioTracks[1].track;
  const std::string projectxIdSwitch = ProjectXIdSwitch(ThisJob().source.videoPid, track1, track2);
  // The settings file is quoted: a blank in the tools folder's path would split it.
  const std::string projectxIniSwitch =
      JobChoices().customProjectXIni ? " -ini \"" + toolsDir + "DGIndex/X.ini\" " : " ";
  std::string work = ThisJob().workDir;
  if (!work.empty() && work.back() == '/') work.pop_back();
  const std::string rest =
      projectxIdSwitch + projectxIniSwitch + " -out \"" + work + "\" \"" + ThisJob().source.sourcePath + "\"";
  const std::string program = toolsDir + "dgindex/ProjectX.jar";
  LogLine("Demuxing with " + program + " -log " + rest);

  const int started = StartProgram(program, " -log " + rest, ThisJob().workDir, programReadOutput | programHide);
  if (started == 0) return;  // the job's watch of its program starts has failed the job
  const ToolEnd end = ReadToolToItsEnd(started);
  if (end.exitCode != 0) {
    LogAndFailRunningJob("ProjectX ended with exit code " + std::to_string(end.exitCode) + " demuxing " +
                         ThisJob().source.sourcePath + (end.lastLine.empty() ? "" : ": " + end.lastLine));
    return;
  }
  // What the later stages need: the video named after the source, and a
  // file of every chosen track's PID.
  const std::vector<DirectoryEntry> files = ListDirectory(ThisJob().workDir, "*.*");
  const std::string video = NameWithoutExtension(ThisJob().source.sourcePath);
  if (ListDirectory(ThisJob().workDir, video + "*.m2v").empty() &&
      ListDirectory(ThisJob().workDir, video + "*.m2p").empty()) {
    LogAndFailRunningJob("ProjectX left no demuxed video " + video + ".m2v in " + ThisJob().workDir);
    return;
  }
  if (track1 == AllAudioTracksItem) return;
  for (const std::string& track : {track1, track2}) {
    if (!IsDemuxedTrack(track)) continue;
    const std::optional<int> pid = TransportStreamPid(track);
    bool found = false;
    for (const DirectoryEntry& file : files) found = found || (pid && IsDemuxedFileOfPid(file.name, *pid));
    if (!found) {
      LogAndFailRunningJob("ProjectX left no audio file of the track " + track + " in " + ThisJob().workDir);
      return;
    }
  }
}

}  // namespace tolvana
