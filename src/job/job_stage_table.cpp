// The stage order of a job after its start: each row runs only when its
// condition holds; the row's procedure belongs to the stage's own subsystem.
#include <strings.h>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/state/path_text.h"
#include "job/encoding_job.h"
#include "job/job_stage_calls.h"
#include "job/job_stages.h"
#include "job/movie_check.h"
#include "job/mux/mux_output_move.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "job/services/runs_ahead.h"
#include "job/work_folder.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"

namespace tolvana {

namespace {

bool IsAc3(const std::string& fileName) { return strcasecmp(ExtensionOfPath(fileName).c_str(), "ac3") == 0; }

// ---- conditions ----
bool DvdInDrive() { return ThisJob().source.sourceType == SourceDvdDrive; }
// The VobSub rip reads a DVD's subpictures, so only a DVD source has one.
bool SubtitlesChosen() {
  return SubtitleExtractionMode() != 0 &&
         (ThisJob().source.sourceType == SourceDvdFolder || ThisJob().source.sourceType == SourceDvdDrive);
}
bool LosslessOff() { return !JobChoices().preProcessLossless; }
bool LosslessOn() { return JobChoices().preProcessLossless; }
bool InterlaceAnalysisChosen() {
  const std::string& deinterlacer = JobChoices().deinterlacer;
  return ThisJob().source.sourceType != SourceAudioOnly && (deinterlacer == "AUTO" || deinterlacer == "Safe");
}
bool AudioOnlySource() {
  const JobSettings& s = JobChoices();
  return ThisJob().source.sourceType == SourceAudioOnly && s.ffmpegEncoding == "NONE" && !s.useFfmpegSource;
}
// The analysis encodes start as soon as what they read is there: before the
// intake when it converts audio only, else once the index project is read,
// or after the lossless pre-render. Whether the intake converts audio only
// is judged once, before it runs, so that the encodes start once a job.
bool intakeConvertsAudioOnly = false;
bool AheadBeforeIntake() {
  intakeConvertsAudioOnly = LosslessOff() && IntakeLeavesVideoAlone();
  return RunsAheadAllowed() && intakeConvertsAudioOnly;
}
bool AheadAfterIntake() { return RunsAheadAllowed() && LosslessOff() && !intakeConvertsAudioOnly; }
bool AheadAfterPreRender() { return RunsAheadAllowed() && LosslessOn(); }
bool QmtrimOn() { return JobChoices().useQmtrim; }
bool AutoResizeChosen() {
  const JobSettings& s = JobChoices();
  if (s.manualCropResize) return false;
  return (s.outputWidth == "Automatic" && s.resizer != "NONE") || s.multipleAutoresize || s.autoAdjustCrf;
}
bool ZoneOptimizerOn() { return JobChoices().useHgavs; }
bool ZoneOptimizerOff() { return !JobChoices().useHgavs; }
bool FrameRateMissing() { return ThisJob().source.fpsText.empty(); }
bool Mp4WithAc3() {
  return JobChoices().container == "MP4" && (IsAc3(ThisJob().audioOutput1) || IsAc3(ThisJob().audioOutput2));
}
bool MuxChosen() {
  const JobSettings& s = JobChoices();
  return !ThisJob().muxRefused && !s.keepTempNoMux && s.ffmpegEncoding == "NONE";
}
// The muxed movie, or the movie an ffmpeg format wrote.
bool MovieMade() { return MuxChosen() || JobChoices().ffmpegEncoding != "NONE"; }

// ---- rows of this driver ----
void ClassifyStage() { jobStageCalls.classifySource(); }
void RipDvdStage() { jobStageCalls.ripDvdWithDecrypter(); }
void SubtitleStage() { jobStageCalls.ripVobSubSubtitles(SubtitleExtractionMode()); }
void IntakeStage() { jobStageCalls.runIntakeDispatch(); }
void IndexProjectStage() { jobStageCalls.readIndexProject(); }
void PreRenderStage() { jobStageCalls.preRenderLossless(); }
void FirstAudioTrackStage() { jobStageCalls.convertFirstAudioTrack(); }
void AutocropStage() { jobStageCalls.analyseSourceAndAutocrop(); }
void InterlaceStage() { jobStageCalls.analyseInterlacing(); }
void AnalysisAheadStage() { jobStageCalls.startAnalysisRunsAhead(InterlaceAnalysisChosen()); }
// Nothing started early outlives the analysis stages: the encodes' files
// would be in the work folder for the stages after them (the mux takes
// every .mp4 there for a sound track).
void DropAnalysisAheadStage() { jobStageCalls.dropAnalysisRunsAhead(); }
void AudioSizesStage() { jobStageCalls.measureAudioSizes(); }
void QmtrimStage() { jobStageCalls.runQmtrimPass(); }
void AutoResizeStage() { jobStageCalls.runAutoResize(); }
void QmtrimThresholdStage() { jobStageCalls.runQmtrimThresholdPass(); }
void ZoneOptimizerStage() { jobStageCalls.runZoneOptimizer(); }
void VideoScriptStage() { jobStageCalls.writeAviSynthScript("movie.avs"); }
// The movie check's reading of the script, started beside the encode; the
// check reads the script only for a muxed movie (an ffmpeg format's
// expectation comes from the source).
void ScriptLengthAheadStage() { jobStageCalls.startScriptLengthAhead(ThisJob().workDir + "movie.avs"); }
void VideoEncodeStage() { jobStageCalls.encodeVideoStage(); }
void MuxStage() { jobStageCalls.muxFinalOutput(); }

void DefaultFrameRate() { ThisJob().source.fpsText = "25.0000"; }

// A bare audio source: its converted first track is the whole result, moved
// into the output folder (under the dated name when its own is taken); the
// job then finishes as every job does. A track that failed, no track, or a
// result that cannot be moved fails the job instead, with its reason.
void AudioOnlyExit() {
  jobStageCalls.convertFirstAudioTrack();
  if (RunningJobFailed()) return;
  // Without a converted track there is nothing to move (and workDir alone
  // would name the whole work folder).
  if (ThisJob().audioOutput1.empty()) {
    LogAndFailRunningJob("No converted audio track to move to " + JobChoices().outputDir);
    return;
  }
  const std::string name = JobChoices().outputName + "." + ExtensionOfPath(ThisJob().audioOutput1);
  std::string moved;
  if (!MoveToOutputFolder(ThisJob().workDir + ThisJob().audioOutput1, name, &moved)) {
    LogAndFailRunningJob("Unable to move " + ThisJob().workDir + ThisJob().audioOutput1 + " to " +
                         JobChoices().outputDir + name);
    return;
  }
  LogLine("Final audio file:        " + moved);
  ThisJob().audioOnlyExitTaken = true;
}

// MP4 cannot hold AC3 audio: no mux, and the work folder is kept for the user.
void RefuseMp4WithAc3() {
  const std::string kept = KeptWorkFolderPath();
  gui::MessageBox("No Muxing Possible !", "You cannot mux AC3 audio into MP4 container. Moving Temp Folder in " + kept,
                  gui::MessageOk | gui::IconError);
  LogLine("No Muxing Possible ! You cannot mux AC3 audio into MP4 container. Moving temp Folder in " + kept);
  if (!KeepWorkFolder(kept)) LogLine("Unable to move " + ThisJob().workDir + " to " + kept);
  ThisJob().muxRefused = true;
}

constexpr JobStage jobStageTable[] = {
    {1, "source classification", nullptr, ClassifyStage},
    {2, "DVD rip from the drive", DvdInDrive, RipDvdStage},
    {3, "DVD subtitles", SubtitlesChosen, SubtitleStage},
    {4, "analysis encodes started ahead", AheadBeforeIntake, AnalysisAheadStage},
    {4, "indexing, demuxing and audio conversion", LosslessOff, IntakeStage},
    {5, "index project", nullptr, IndexProjectStage},
    {5, "analysis encodes started ahead", AheadAfterIntake, AnalysisAheadStage},
    {6, "lossless pre-render", LosslessOn, PreRenderStage},
    {6, "analysis encodes started ahead", AheadAfterPreRender, AnalysisAheadStage},
    {7, "audio track 1", LosslessOn, FirstAudioTrackStage},
    {8, "source properties and autocrop", nullptr, AutocropStage},
    {9, "interlace analysis", InterlaceAnalysisChosen, InterlaceStage},
    {9, "analysis encodes not taken", nullptr, DropAnalysisAheadStage},
    {10, "audio-only exit", AudioOnlySource, AudioOnlyExit},
    {11, "audio sizes", nullptr, AudioSizesStage},
    {12, "QMtrim pass", QmtrimOn, QmtrimStage},
    {13, "AutoResize", AutoResizeChosen, AutoResizeStage},
    {14, "QMtrim threshold pass", QmtrimOn, QmtrimThresholdStage},
    {15, "zone optimiser", ZoneOptimizerOn, ZoneOptimizerStage},
    {16, "default frame rate", FrameRateMissing, DefaultFrameRate},
    {17, "final video script", ZoneOptimizerOff, VideoScriptStage},
    {18, "video script length read ahead", MuxChosen, ScriptLengthAheadStage},
    {18, "video encode", nullptr, VideoEncodeStage},
    {19, "MP4/AC3 refusal", Mp4WithAc3, RefuseMp4WithAc3},
    {20, "mux", MuxChosen, MuxStage},
    {20, "movie check", MovieMade, CheckFinalMovie},
};

}  // namespace

std::span<const JobStage> JobStageTable() { return jobStageTable; }

int SubtitleExtractionMode() {
  const JobSettings& settings = JobChoices();
  const std::string& track1 = settings.subtitleTracks[0].track;
  const std::string& track2 = settings.subtitleTracks[1].track;
  int mode = 0;
  if (track1 != "NONE" && track2 == "NONE") mode = 1;
  if (track1 != "NONE" && track2 != "NONE") mode = 2;
  if (track1 == "RIP ALL SUBS") mode = 3;
  return mode;
}

}  // namespace tolvana
