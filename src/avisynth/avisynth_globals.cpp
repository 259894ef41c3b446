// The globals of the scripting subsystem (see avisynth_globals.h).
#include "avisynth/avisynth_globals.h"

namespace tolvana {

std::string sourceWidthText;
std::string sourceHeightText;
std::string trimEndFrame;
std::string autocropLeftText;
std::string autocropTopText;
std::string croppedWidthText;
std::string croppedHeightText;
std::string assumeFpsRate;
std::string mpeg2CpuOption;
std::string tfmPostProcess;
std::string colourMatrixCode;
std::string tweakEnabled;
std::string tweakHue;
std::string tweakSaturation;
std::string tweakBrightness;
std::string tweakContrast;
float ituResizeFactor = 1.0f;
float displayAspect = 1.0f;
float outputWidth = 0;
std::int32_t outputHeight = 0;

float previewFps = 0;

}  // namespace tolvana
