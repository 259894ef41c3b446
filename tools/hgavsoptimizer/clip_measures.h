#pragma once
// The luma measures of every frame of a clip, its frames made and measured
// on several threads.
#include <vector>

#include "frameserver/core/clip.h"
#include "frameserver/core/environment.h"
#include "luma_measures.h"

namespace tolvana::hgavs {

// One entry per frame, in order. A clip whose format is not planar YUV is
// measured on its luma as ConvertToY8 gives it. Throws fs::ScriptError when
// the clip has no video or no frame, or a frame cannot be made.
std::vector<LumaMeasures> MeasureClip(fs::ClipPtr clip, fs::Environment& env);

}  // namespace tolvana::hgavs
