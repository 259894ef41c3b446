#pragma once
// The shared globals of the AviSynth scripting subsystem: the plug-in options
// the source lines use, the deinterlacing and colour texts and the preview's
// Tweak values. The job thread writes them; the preview, the encoders and
// the muxer read them. Nothing locks them. The source facts (picture size,
// rate, aspect and length), the crop, the aspect and output size of the last
// script and the assumed rate belong to the job's record
// (job/services/job_record.h).
#include <cstdint>
#include <string>

// sourcePath, the folders, sourceFilter and the preview's trim end and rate
// belong to the shell; sourceType to the job; the intake's globals to the
// intake.
#include "app/state/globals.h"
#include "job/services/job_globals.h"
#include "video/video_globals.h"

namespace tolvana {

// ---- source lines ----
extern std::string mpeg2CpuOption;  // "" or ",cpu=<deblock level>"

// ---- deinterlacing and colour ----
extern std::string tfmPostProcess;    // TFM post-processing argument: "" for "PP=6", else the field's text
extern std::string colourMatrixCode;  // matrix digit of the MPEG-2 sequence, from the DGIndex project

// ---- Tweak accepted in the preview ----
extern std::string tweakEnabled;  // "s" when accepted, "" otherwise
extern std::string tweakHue;
extern std::string tweakSaturation;
extern std::string tweakBrightness;
extern std::string tweakContrast;

}  // namespace tolvana
