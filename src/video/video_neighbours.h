#pragma once
// Globals of the job and scripting subsystems that the video encoding reads,
// from the headers of their own subsystems, included here. The sizes of the
// converted audio and the ripped subtitles and the frame count of the source
// are the job's record's (job/services/job_record.h).
#include <cstdint>
#include <string>

// The target size, the profiles, the source properties and the results of
// the intake, the mux and the audio.
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/mux/mux_globals.h"
#include "video/pending_video_runners.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"
// The aspect and the duration of the source come with the intake.
// The crop, aspect and resize sizes come with the scripting subsystem.
#include "avisynth/avisynth_globals.h"
#include "job/services/job_record.h"
