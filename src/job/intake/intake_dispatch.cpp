#include "job/intake/intake_dispatch.h"

#include <utility>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/state/path_text.h"
#include "job/intake/intake_track_items.h"
#include "job/intake/source_analysis.h"
#include "job/intake/source_classification.h"
#include "job/services/job_failure.h"
#include "job/services/job_record.h"
#include "job/services/tool_runs.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"

namespace tolvana {

namespace {

using Steps = std::vector<IntakeStep>;

void Add(Steps& steps, IntakeStepKind kind, std::string text = {}) { steps.push_back({kind, std::move(text)}); }

// Table A: a chosen audio track (or none).
Steps ChosenTrackSteps(const DispatchInputs& in) {
  Steps steps;
  const int type = in.sourceType;
  if (type == SourceDvdFolder || type == SourceDvdDrive) Add(steps, IntakeStepKind::PrepareDvdTitle);
  if (type == SourceMpegProgram) Add(steps, IntakeStepKind::IndexMpegSource);
  if (type == SourceTransportStream) {
    if (!in.useProjectX) {
      Add(steps, IntakeStepKind::IndexMpegSource);
    } else {
      Add(steps, IntakeStepKind::DemuxWithProjectX);
      Add(steps, IntakeStepKind::ConvertExtractedAudioFiles);
      // ProjectX names the video after the source without its extension.
      Add(steps, IntakeStepKind::RunDgindexOnDemuxed, NameWithoutExtension(in.sourcePath));
    }
  }
  if (type == SourceElementaryVideo) Add(steps, IntakeStepKind::IndexElementaryVideo);
  if (type == SourceD2vProject || type == SourceElementaryVideo || type == SourceAviSynthScript)
    Add(steps, IntakeStepKind::ImportExternalAudio);
  if ((type == SourceAvcM2ts || type == SourceDgaProject || type == SourceVc1Demuxed) &&
      in.audioTrack1 != TrackNoneItem) {
    Add(steps, IntakeStepKind::SetAudioInput1, in.externalAudio1.empty() ? in.audioTrack1 : FileOfPath(in.audioTrack1));
    Add(steps, IntakeStepKind::ConvertExtractedAudioFiles);
  }
  if (type == SourceContainer) {
    const std::string& ext = in.extension;
    // An MPEG stream read through FFmpegSource is a container too: its
    // tracks are copied out by ffmpeg like a container's (else the job
    // converted no audio and muxed a track that was never made).
    if (IsProbedContainerExtension(ext) || ext == "ogm" || ext == "dga" || IsMpegStreamExtension(ext))
      Add(steps, IntakeStepKind::ConvertExtractedAudioFiles);
  }
  return steps;
}

// Table B: "All Audio Tracks".
Steps AllTracksSteps(const DispatchInputs& in) {
  Steps steps;
  const int type = in.sourceType;
  // A DVD's chosen chain, as for a chosen track: not the whole title set,
  // whose other chains (extras, other versions) would be encoded with it.
  if (type == SourceDvdFolder || type == SourceDvdDrive) {
    Add(steps, IntakeStepKind::PrepareDvdTitleVob);
    Add(steps, IntakeStepKind::RunDgindexOnSource);
  }
  if (type == SourceMpegProgram) Add(steps, IntakeStepKind::RunDgindex, in.sourcePath);
  if (type == SourceElementaryVideo) Add(steps, IntakeStepKind::IndexElementaryVideo);
  if (type == SourceTransportStream) {
    if (in.useProjectX) {
      Add(steps, IntakeStepKind::DemuxWithProjectX);
      Add(steps, IntakeStepKind::RunDgindexOnDemuxed, "");
    } else {
      Add(steps, IntakeStepKind::RunDgindex, in.sourcePath);
    }
  }
  Add(steps, IntakeStepKind::ConvertExtractedAudioFiles);
  return steps;
}

// The last file of workDir matching prefix + "*.m2v", else prefix + "*.m2p";
// dgindexInputName keeps its value when neither is there.
void FindDemuxedVideo(const std::string& prefix) {
  for (const char* extension : {"*.m2v", "*.m2p"}) {
    bool found = false;
    for (const DirectoryEntry& entry : ListDirectory(ThisJob().workDir, prefix + extension)) {
      if (entry.isDirectory) continue;
      ThisJob().dgindexInputName = entry.name;
      found = true;
    }
    if (found) return;
  }
}

// Runs a stage of the dispatch; one that is not in place is not available.
template <typename... Params, typename... Args>
void Call(void (*stage)(Params...), const char* name, Args&&... args) {
  if (stage)
    stage(std::forward<Args>(args)...);
  else
    ReportNotBuilt(NotBuiltIn::Job, name);
}

DispatchInputs JobDispatchInputs() {
  DispatchInputs inputs;
  inputs.sourceType = ThisJob().source.sourceType;
  inputs.extension = ThisJob().source.sourceExtension;
  inputs.sourcePath = ThisJob().source.sourcePath;
  inputs.workDir = ThisJob().workDir;
  inputs.dvdIfoPath = ThisJob().source.dvdIfoPath;
  inputs.audioTrack1 = JobChoices().audioTracks[0].track;
  inputs.externalAudio1 = JobChoices().externalAudio1;
  inputs.useProjectX = JobChoices().useProjectX;
  return inputs;
}

}  // namespace

std::string TitleSetOfIfo(const std::string& ifoPath) {
  const size_t start = ifoPath.size() >= 12 ? ifoPath.size() - 12 : 0;
  return ifoPath.substr(start, 6);
}

std::string DispatchDgindexParameters(const std::string& input, const std::string& workFolder) {
  return "-FO=0 -OM=2 -YR=2 -AIF=[" + input + "] -OF=[" + workFolder + "movie] -exit -minimize";
}

std::vector<IntakeStep> IntakeDispatchSteps(const DispatchInputs& inputs) {
  return inputs.audioTrack1 == AllAudioTracksItem ? AllTracksSteps(inputs) : ChosenTrackSteps(inputs);
}

IntakeStageCalls intakeStageCalls;

bool StepsLeaveVideoAlone(const std::vector<IntakeStep>& steps) {
  for (const IntakeStep& step : steps)
    if (step.kind != IntakeStepKind::ImportExternalAudio && step.kind != IntakeStepKind::ConvertExtractedAudioFiles &&
        step.kind != IntakeStepKind::SetAudioInput1)
      return false;
  return true;
}

bool IntakeLeavesVideoAlone() { return StepsLeaveVideoAlone(IntakeDispatchSteps(JobDispatchInputs())); }

void RunIntakeDispatch() {
  for (const IntakeStep& step : IntakeDispatchSteps(JobDispatchInputs())) {
    switch (step.kind) {
      case IntakeStepKind::PrepareDvdTitle:
        Call(intakeStageCalls.prepareDvdTitle, "PrepareDvdTitle");
        break;
      case IntakeStepKind::PrepareDvdTitleVob:
        Call(intakeStageCalls.prepareDvdTitleVob, "PrepareDvdTitleVob");
        break;
      case IntakeStepKind::RunDgindexOnSource:
        Call(intakeStageCalls.runDgindex, "RunDgindex",
             DispatchDgindexParameters(ThisJob().source.sourcePath, ThisJob().workDir));
        break;
      case IntakeStepKind::IndexMpegSource:
        Call(intakeStageCalls.indexMpegSource, "IndexMpegSource");
        break;
      case IntakeStepKind::IndexElementaryVideo:
        Call(intakeStageCalls.indexElementaryVideo, "IndexElementaryVideo");
        break;
      case IntakeStepKind::DemuxWithProjectX:
        Call(intakeStageCalls.demuxWithProjectX, "DemuxWithProjectX");
        break;
      case IntakeStepKind::ImportExternalAudio:
        Call(intakeStageCalls.importExternalAudio, "ImportExternalAudio");
        break;
      case IntakeStepKind::ConvertExtractedAudioFiles:
        Call(intakeStageCalls.convertExtractedAudioFiles, "ConvertExtractedAudioFiles");
        break;
      case IntakeStepKind::SetAudioInput1:
        ThisJob().audioInput1 = step.text;
        break;
      case IntakeStepKind::RunDgindex:
        Call(intakeStageCalls.runDgindex, "RunDgindex", DispatchDgindexParameters(step.text, ThisJob().workDir));
        break;
      case IntakeStepKind::RunDgindexOnDemuxed:
        FindDemuxedVideo(step.text);
        Call(intakeStageCalls.runDgindex, "RunDgindex",
             DispatchDgindexParameters(ThisJob().workDir + ThisJob().dgindexInputName, ThisJob().workDir));
        break;
    }
    // A stage that is not available or failed ends the job; nothing after it runs.
    if (RunningJobFailed()) return;
  }
}

}  // namespace tolvana
