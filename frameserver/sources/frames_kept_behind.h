#pragma once
// Frames one run of requests decoded that a run behind it will come to. A
// script that reads its source at two places at once (a clip at frame n and
// its separated fields at n / 2) would decode each frame twice, once on
// each run's decoder; the run ahead keeps what it decodes for the run
// behind, which is handed each frame when it comes to it, so that the
// source is decoded once. What a run behind needs grows with the distance between
// the runs, so the frames are kept up to a share of the machine's memory,
// not a fixed number: past it the run behind decodes for itself again.
#include <cstddef>
#include <map>

#include "frameserver/core/frame.h"

namespace tolvana::fs {

class FramesKeptBehind {
 public:
  // At most `max_bytes` of frames; 0: a share of the machine's memory.
  explicit FramesKeptBehind(std::size_t max_bytes = 0);

  // Keeps frame n, unless it is kept already or the bound is reached;
  // whether it is kept now.
  bool Keep(int n, const FramePtr& frame);
  // Frame n, still kept for a run that reads it again; nullptr when it is
  // not kept.
  FramePtr Find(int n) const;
  // Lets go of the frames before n: no run that reads on comes back to them.
  void DropBefore(int n);

  bool empty() const { return frames_.empty(); }
  std::size_t bytes() const { return bytes_; }

 private:
  std::size_t max_bytes_;
  std::map<int, FramePtr> frames_;
  std::size_t bytes_ = 0;
};

}  // namespace tolvana::fs
