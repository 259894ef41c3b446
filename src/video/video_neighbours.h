#pragma once
// Globals of the job and scripting subsystems that the video encoding reads:
// the sizes of the converted audio and the ripped subtitles, the frame count
// of the source, and the picture sizes of the crop and resize
// arithmetic. The audio and subtitle sizes and the frame count are defined in
// video_neighbours.cpp (starting 0 or empty); the rest come from the headers
// of their own subsystems, included here.
#include <cstdint>
#include <string>

// The target size, the profiles, the source properties and the results of
// the intake, the mux and the audio.
#include "audio/audio_globals.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/mux/mux_globals.h"
#include "video/pending_video_runners.h"
#include "video/profile_list.h"
#include "video/profile_tags.h"
#include "video/target_size.h"
#include "video/video_globals.h"
// The aspect and the duration of the source come with the intake.
#include "job/intake/intake_globals.h"
// The crop, aspect and resize sizes come with the scripting subsystem.
#include "avisynth/avisynth_globals.h"

namespace tolvana {

// ---- audio and subtitles of the job ----
extern float audio1SizeBytes;           // bytes of the converted first audio track
extern float audio2SizeBytes;           // bytes of the converted second audio track
extern std::int32_t subtitleSizeBytes;  // bytes of the ripped VobSub .sub file

// ---- source properties ----
extern std::string frameCountText;  // frame count of the source

}  // namespace tolvana
