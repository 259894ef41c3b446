#pragma once
// The part of a child's frames that a clip's consumers show (a crop below
// which the clip asks for the same child frames again: a loop), kept for
// each child frame once it has been made, so that the child frame asked for
// again is handed on as a deferred frame (frame.h) that shows the kept part
// and makes the rest only if someone looks at it. A looped clip that is
// cropped then decodes its source once, not once a turn.
#include <cstddef>
#include <mutex>
#include <unordered_map>

#include "frameserver/core/clip.h"

namespace tolvana::fs {

class ShownParts {
 public:
  // The consumers show `part` too: what is kept grows to hold both.
  void Shows(const PicturePart& part);
  // Child frame n: deferred, from the part kept when it was made before,
  // else made now (and its part kept); nullptr when nothing is kept for
  // this child: no consumer told its part, or the child is no source (only
  // a source's frames are made again without effects beside them). Parts
  // are kept within a budget.
  FramePtr Find(const ClipPtr& child, int n);

 private:
  std::mutex lock_;
  PicturePart part_;
  bool shown_ = false;
  std::unordered_map<int, FramePtr> kept_;
  std::size_t kept_bytes_ = 0;
};

}  // namespace tolvana::fs
