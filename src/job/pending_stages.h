#pragma once
// The procedures of later stages that the job driver calls. Until a stage is built, its definition in
// pending_stages.cpp is a stand-in that logs one line saying that the stage
// is not available yet and records its name in unavailableStage; the driver
// then ends the job as failed.
//
// To build a stage: write the procedure in its subsystem's own file and
// header, remove its stand-in from pending_stages.cpp, and replace its
// declaration here by an include of that header. Nothing else changes: the
// driver calls the procedures by these names (through jobStageCalls).
#include <string>

// ComputeTargetSize (target size and video bitrate) is declared, with a
// stand-in that does nothing, among the window's neighbours until its
// subsystem brings it; that stand-in does not end the job as failed.
#include "app/settings_neighbours.h"
#include "job/intake_dispatch.h"
#include "job/intake_index_project.h"
#include "job/interlace_analysis.h"
#include "job/source_classification.h"
// The source analysis with its automatic crop, and the video script writer.
#include "avisynth/autocrop_analysis.h"
#include "avisynth/write_avisynth_script.h"
// The video stage.
#include "video/video_stage.h"
// The audio track pipeline (ConvertFirstAudioTrack).
#include "audio/audio_track_pipeline.h"
// The job log contents and wrap-up files: the settings dump after the start
// line (its rows after the first), the scripts at the end, fullbatch.bat.
#include "job/job_log_full_batch.h"
#include "job/job_log_scripts.h"
#include "job/job_log_settings_dump.h"
// The final mux (MuxFinalOutput).
#include "job/mux_final_output.h"
// The audio sizes of the job.
#include "job/audio_sizes.h"

namespace tolvana {

// The first procedure of the running job that was not available ("" = none).
extern std::string unavailableStage;
// What a stand-in does: logs "<procedure>: this stage is not available yet"
// and records the procedure in unavailableStage.
void ReportStageUnavailable(const std::string& procedure);

// ---- Source classification and intake dispatch ----
// ClassifySource, RunIntakeDispatch and ReadIndexProject are built: their
// headers are included above. The DVD rip of a drive (type 10) is the
// driver's next row, not part of ClassifySource.

// ---- DVD ripping and subtitle extraction ----
void RipDvdWithDecrypter();
void RipVobSubSubtitles(int subtitleMode);

// ---- Pre-render, audio sizes and QMtrim pass ----
// MeasureAudioSizes is built: its header is included above.
void PreRenderLossless();
void RunQmtrimPass();           // the first pass, before AutoResize
void RunQmtrimThresholdPass();  // the second pass, after AutoResize

// ---- zone optimiser ----
// RunAutoResize is built: video/autoresize.h.
void RunZoneOptimizer();
void RunZoneOptimizerForSizeTest();  // on the AutoResize sample script

}  // namespace tolvana
