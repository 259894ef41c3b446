#pragma once
// The check of the filters that work on the planes of YUV frames only.
#include "frameserver/core/function_registry.h"
#include "frameserver/core/clip.h"

namespace tolvana::fs {

// Fails the call unless its first argument is a clip of planar YUV frames.
inline const VideoInfo& RequirePlanarYuv(const CallArgs& a) {
  const VideoInfo& vi = a.clip(0)->GetVideoInfo();
  if (!vi.has_video() || !vi.is_planar()) a.fail("the clip must be planar YUV (ConvertToYV12 first)");
  return vi;
}

}  // namespace tolvana::fs
