#include "job/stage_recorder.h"

#include "job/job_stage_calls.h"

namespace tolvana::testing {

std::vector<std::string> stageCalls;
std::map<std::string, std::function<void()>> stageActions;
int recordedSubtitleMode = -1;
std::string recordedScriptName;
std::vector<std::string> analysisAheadStarts;

namespace {

void Note(const std::string& procedure) {
  stageCalls.push_back(procedure);
  const auto action = stageActions.find(procedure);
  if (action != stageActions.end()) action->second();
}

#define RECORDER(procedure) \
  void procedure() { Note(#procedure); }
RECORDER(LogSettingsDump)
RECORDER(ComputeTargetSize)
RECORDER(ClassifySource)
RECORDER(RipDvdWithDecrypter)
RECORDER(RunIntakeDispatch)
RECORDER(ReadIndexProject)
RECORDER(PreRenderLossless)
RECORDER(ConvertFirstAudioTrack)
RECORDER(AnalyseSourceAndAutocrop)
RECORDER(AnalyseInterlacing)
RECORDER(MeasureAudioSizes)
RECORDER(RunQmtrimPass)
RECORDER(RunAutoResize)
RECORDER(RunQmtrimThresholdPass)
RECORDER(RunZoneOptimizer)
RECORDER(EncodeVideoStage)
RECORDER(MuxFinalOutput)
RECORDER(AppendScriptsToLog)
RECORDER(WriteFullBatch)
RECORDER(CleanUpAfterJob)
#undef RECORDER

void RipVobSubSubtitles(int mode) {
  recordedSubtitleMode = mode;
  Note("RipVobSubSubtitles");
}

// Not noted among the stages: starting encodes ahead changes no stage's turn.
void StartAnalysisRunsAhead(bool interlace) {
  analysisAheadStarts.push_back((interlace ? "with interlace after " : "after ") +
                                (stageCalls.empty() ? std::string("nothing") : stageCalls.back()));
}
void DropAnalysisRunsAhead() {}
void StartScriptLengthAhead(const std::string&) {}

void WriteAviSynthScript(const std::string& name) {
  recordedScriptName = name;
  Note("WriteAviSynthScript");
}

}  // namespace

void RecordStages() {
  stageCalls.clear();
  stageActions.clear();
  recordedSubtitleMode = -1;
  recordedScriptName.clear();
  analysisAheadStarts.clear();
  jobStageCalls = {
      .logSettingsDump = LogSettingsDump,
      .computeTargetSize = ComputeTargetSize,
      .classifySource = ClassifySource,
      .ripDvdWithDecrypter = RipDvdWithDecrypter,
      .ripVobSubSubtitles = RipVobSubSubtitles,
      .runIntakeDispatch = RunIntakeDispatch,
      .readIndexProject = ReadIndexProject,
      .preRenderLossless = PreRenderLossless,
      .convertFirstAudioTrack = ConvertFirstAudioTrack,
      .analyseSourceAndAutocrop = AnalyseSourceAndAutocrop,
      .analyseInterlacing = AnalyseInterlacing,
      .measureAudioSizes = MeasureAudioSizes,
      .runQmtrimPass = RunQmtrimPass,
      .runAutoResize = RunAutoResize,
      .runQmtrimThresholdPass = RunQmtrimThresholdPass,
      .runZoneOptimizer = RunZoneOptimizer,
      .writeAviSynthScript = WriteAviSynthScript,
      .encodeVideoStage = EncodeVideoStage,
      .muxFinalOutput = MuxFinalOutput,
      .appendScriptsToLog = AppendScriptsToLog,
      .writeFullBatch = WriteFullBatch,
      .cleanUpAfterJob = CleanUpAfterJob,
      .startAnalysisRunsAhead = StartAnalysisRunsAhead,
      .dropAnalysisRunsAhead = DropAnalysisRunsAhead,
      .startScriptLengthAhead = StartScriptLengthAhead,
  };
}

void RestoreStages() { jobStageCalls = ProgramStageCalls(); }

}  // namespace tolvana::testing
