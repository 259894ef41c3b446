/*
 * Defines the video encoding's texts and numbers at namespace scope, each starting empty or zero;
 * the WMV and x264 code works on fields of the job's record, reached through ThisJob(), several of
 * which have the same names.
 */
#include "video/video_globals.h"

namespace tolvana {

std::string fileSizeMbText;
int mediaSizeMb = 0;
std::string totalSizeMbText;
float targetSizeBytes = 0;
std::string videoBitrate;
float sizeWindowLow = 0;
float sizeWindowHigh = 0;

std::string profileTagValue;
std::string encodingModeCode;
std::string predictedCrf;

std::string x264Options;
std::string x264StatsText;
std::string textLine;
std::string x264FailureText;

std::string xvidOptions;
std::string xvidContainerSwitch;
std::string xvidTestQuantizer;
float xvidIQuantAverage = 0;
float xvidPQuantAverage = 0;
float xvidBQuantAverage = 0;

std::string divxOptions;
std::string divx264Options;

std::string ffmpegPictureOptions;
std::string ffmpegAudioOptions;

}  // namespace tolvana
