#include "job/job_stage_calls.h"

#include "audio/multi_file_audio.h"
#include "job/analysis_runs_ahead.h"
#include "job/dvd/dvd_structure_analysis.h"
#include "job/dvd/dvd_subtitle_rip.h"
#include "job/dvd/dvd_title_rip.h"
#include "job/job_stages.h"
#include "job/mpeg/demux_with_projectx.h"
#include "job/mpeg/dgindex_run.h"
#include "job/mpeg/import_external_audio.h"
#include "job/mpeg/mpeg_indexing.h"
#include "job/qmtrim_pass.h"
#include "job/script_length_ahead.h"
#include "job/work_folder.h"
#include "video/autoresize.h"

namespace tolvana {

namespace {

constexpr JobStageCalls programStageCalls = {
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

void RunDgindexOfJob(const std::string& parameters) { RunDgindexForJob(parameters); }

constexpr IntakeStageCalls programIntakeStageCalls = {
    .prepareDvdTitle = PrepareDvdTitle,
    .prepareDvdTitleVob = PrepareDvdTitleVob,
    .indexMpegSource = IndexMpegSource,
    .indexElementaryVideo = IndexElementaryVideo,
    .demuxWithProjectX = DemuxWithProjectX,
    .importExternalAudio = ImportExternalAudio,
    .convertExtractedAudioFiles = ConvertExtractedAudioFiles,
    .runDgindex = RunDgindexOfJob,
    .analyseDvdFolder = AnalyseDvdFolder,
    .analyseDvdDrive = AnalyseDvdDrive,
    .runDgindexInFolder = RunDgindex,
};

}  // namespace

JobStageCalls ProgramStageCalls() { return programStageCalls; }

IntakeStageCalls ProgramIntakeStageCalls() { return programIntakeStageCalls; }

JobStageCalls jobStageCalls = programStageCalls;

}  // namespace tolvana
