// The globals of the job that the video encoding reads (see video_neighbours.h).
#include "video/video_neighbours.h"

namespace tolvana {

float audio1SizeBytes = 0;
float audio2SizeBytes = 0;
std::int32_t subtitleSizeBytes = 0;
std::string frameCountText;

}  // namespace tolvana
