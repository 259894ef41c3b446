#pragma once
// The shared globals of the AviSynth scripting subsystem: the source picture
// size and the crop found by the analysis, the rate and plug-in options the
// source lines use, the sizes of the crop, aspect and resize arithmetic of
// the last script written, the trim end, the deinterlacing and colour texts
// and the preview's Tweak values. The job thread writes them; the
// preview, the encoders and the muxer read them. Nothing locks them.
#include <cstdint>
#include <string>

// sourcePath, the folders and sourceFilter belong to the shell; sourceType
// and fpsText to the job; frameCountText, sourceAspect and durationSeconds
// to the intake; bestWidthText to the video encoding.
#include "app/state/globals.h"
#include "job/intake/intake_globals.h"
#include "job/services/job_globals.h"
#include "video/video_globals.h"

namespace tolvana {

// ---- source picture ----
extern std::string sourceWidthText;  // picture size of the source
extern std::string sourceHeightText;
extern std::string trimEndFrame;  // last frame kept, "" for the whole movie

// ---- automatic crop ----
extern std::string autocropLeftText;  // crop offsets read from AutoCrop.log
extern std::string autocropTopText;
extern std::string croppedWidthText;  // picture size after the crop
extern std::string croppedHeightText;

// ---- source lines ----
extern std::string assumeFpsRate;   // "24,1", "25,1", "30000,1001", "24000,1001" or ""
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

// ---- aspect and output size of the last script written ----
extern float ituResizeFactor;      // 1.0, 1.0256404 or 1.0253608
extern float displayAspect;        // display aspect of the cropped picture
extern float outputWidth;          // output width in pixels (out_width)
extern std::int32_t outputHeight;  // output height in pixels (out_height), a multiple of 8 or 16

// The frame rate the preview shows (kept in the settings files).
extern float previewFps;

}  // namespace tolvana
