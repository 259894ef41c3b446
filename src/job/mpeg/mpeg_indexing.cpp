#include "job/mpeg/mpeg_indexing.h"

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/state/path_text.h"
#include "audio/audio_track_pipeline.h"
#include "job/intake/intake_track_items.h"
#include "job/intake/source_analysis.h"
#include "job/intake/source_classification.h"
#include "job/mpeg/demuxed_audio.h"
#include "job/mpeg/dgindex_run.h"
#include "job/mpeg/import_external_audio.h"
#include "job/services/job_failure.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/plain_text.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"

namespace tolvana {

namespace {

std::string Tail(const MpegIndexInputs& in) {
  return " -YR=2 -AIF=[" + in.sourcePath + "] -OF=[" + in.workDir + "movie] -exit -minimize";
}

// A transport-stream track id as -AP takes it: one leading "0" dropped.
std::string AudioPid(const std::string& item) {
  std::string id = TransportStreamTrackId(item);
  if (!id.empty() && id.front() == '0') id.erase(0, 1);
  return id;
}

std::string Joined(const std::vector<std::string>& ids) {
  std::string list;
  for (const std::string& id : ids) list += (list.empty() ? "" : ",") + id;
  return list;
}

// Logs the command and runs it; false when the job failed.
bool Index(const std::string& parameters) {
  LogLine("Dgindex CMD:             " + toolsDir + "dgindex/dgindex.exe " + parameters);
  return RunDgindexForJob(parameters);
}

MpegIndexInputs JobInputs() {
  MpegIndexInputs in;
  in.extension = AsciiLowerCase(ExtensionOfPath(ThisJob().source.sourcePath));
  in.sourcePath = ThisJob().source.sourcePath;
  in.workDir = ThisJob().workDir;
  in.videoPid = ThisJob().source.videoPid;
  in.track1 = JobChoices().audioTracks[0].track;
  in.track1Index = JobChoices().audioTracks[0].trackIndex;
  in.track2 = JobChoices().audioTracks[1].track;
  in.track2Index = JobChoices().audioTracks[1].trackIndex;
  return in;
}

}  // namespace

std::vector<std::string> IndexMpegSourceRuns(const MpegIndexInputs& in) {
  std::vector<std::string> runs;
  const bool chosen1 = in.track1Index != 0 && in.track1 != AllAudioTracksItem;
  const bool chosen2 = in.track2Index != 0 && in.track1 != AllAudioTracksItem;
  if (IsTransportStreamExtension(in.extension)) {
    std::vector<std::string> ids;
    if (chosen1) ids.push_back(AudioPid(in.track1));
    if (chosen2) ids.push_back(AudioPid(in.track2));
    const std::string list = ids.empty() ? "" : "-AP=" + Joined(ids);
    runs.push_back("-FO=0 -OM=1 " + list + " -VP=" + in.videoPid + Tail(in));
    return runs;
  }
  if (IsOneOf(in.extension, {"vob", "mpg", "mpeg", "vro"}) && (chosen1 || chosen2)) {
    std::vector<std::string> numbers;
    if (chosen1) numbers.push_back(ProgramStreamTrackNumber(in.track1));
    if (chosen2) numbers.push_back(ProgramStreamTrackNumber(in.track2));
    runs.push_back("-FO=0 -OM=1 -TN=" + Joined(numbers) + Tail(in));
    return runs;
  }
  if (in.track1Index == 0 && in.track2Index == 0) runs.push_back("-FO=0 -OM=0" + Tail(in));
  return runs;
}

void IndexMpegSource() {
  gui::SetText(StatusBarMain, "Indexing...");
  const MpegIndexInputs in = JobInputs();
  const std::vector<std::string> runs = IndexMpegSourceRuns(in);
  if (runs.empty()) {
    LogAndFailRunningJob("DGIndex cannot demux the chosen audio of a ." + in.extension +
                         " source: only program streams (vob, mpg, mpeg, vro) and transport streams can be");
    return;
  }
  for (const std::string& run : runs)
    if (!Index(run)) return;
  LogLine("D2V file size:           " + std::to_string(FileSize(ThisJob().workDir + "movie.d2v")) + " bytes");
  if (!JobChoices().externalAudioChosen.empty()) {
    ImportExternalAudio();
    return;
  }
  FindDemuxedAudio();
  if (RunningJobFailed()) return;
  if (JobChoices().audioTracks[0].track != TrackNoneItem) ConvertFirstAudioTrack();
  if (RunningJobFailed()) return;
  if (JobChoices().audioTracks[1].track != TrackNoneItem) ConvertSecondAudioTrack();
}

void IndexElementaryVideo() {
  gui::SetText(StatusBarMain, "Indexing...");
  Index("-FO=0 -OM=2 -YR=2 -AIF=[" + ThisJob().source.sourcePath + "] -OF=[" + ThisJob().workDir +
        "movie] -exit -minimize");
}

}  // namespace tolvana
