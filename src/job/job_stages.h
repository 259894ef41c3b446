#pragma once
// Every procedure that the job driver calls, from the rooms and subsystems
// that bring them (through jobStageCalls), and how a stage fails the job.
#include <string>

#include "job/services/job_failure.h"
// The target size and video bitrate (ComputeTargetSize).
#include "job/intake/intake_dispatch.h"
#include "job/intake/intake_index_project.h"
#include "job/intake/source_classification.h"
#include "job/interlace/interlace_analysis.h"
#include "video/target_size.h"
// The source analysis with its automatic crop, and the video script writer.
#include "avisynth/autocrop_analysis.h"
#include "avisynth/write_avisynth_script.h"
#include "avisynth/zone_optimizer.h"
// The video stage.
#include "video/video_stage.h"
// The audio track pipeline (ConvertFirstAudioTrack).
#include "audio/audio_track_pipeline.h"
// The job log contents and wrap-up files: the settings dump after the start
// line (its rows after the first), the scripts at the end, fullbatch.bat.
#include "job/log/job_log_full_batch.h"
#include "job/log/job_log_scripts.h"
#include "job/log/job_log_settings_dump.h"
// The final mux (MuxFinalOutput).
#include "job/mux/mux_final_output.h"
// The audio sizes of the job.
#include "job/audio_sizes.h"
// "PreProcess to Lossless".
#include "job/pre_render_lossless.h"
