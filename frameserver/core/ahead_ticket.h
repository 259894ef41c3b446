#pragma once
// How a frame made ahead of its reader (read_ahead.cpp) looks to the clips
// it passes through (clip.cpp): the ticket of the thread's frame, whether its
// reader has asked for it yet, and the frames made for it in advance.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "frameserver/core/frame.h"

namespace tolvana::fs {

class Clip;

namespace ahead {

struct HeldFrame {
  std::weak_ptr<Clip> clip;
  std::uint64_t clip_id = 0;
  int n = 0;
  FramePtr frame;
};

struct Ticket {
  // The reader has asked for this frame: in-order clips may make theirs for it.
  std::atomic<bool> asked{false};
  // An in-order clip made a frame for it (and may have written a line).
  bool made_in_order = false;
  // It waits at an in-order clip that knew what to make in advance.
  bool made_uses_ahead = false;
  // Frames made for it before it had to wait for its reader. They go back
  // into the frame cache when it goes on, in case the cache let them go.
  std::vector<HeldFrame> held;
};

// Thrown up through the clips when a frame made ahead reaches an in-order
// clip before its reader has asked for it. Not an std::exception: nothing
// between the in-order clip and the read-ahead catches it.
struct NotYetAsked {};

// The ticket of the frame this thread makes ahead of its reader; nullptr
// while the thread serves a request of a reader itself.
Ticket*& CurrentTicket();

// Whether in-order clips may make their frames on this thread now.
inline bool MayMakeInOrder() {
  const Ticket* t = CurrentTicket();
  return !t || t->asked.load(std::memory_order_acquire);
}

// How many frames past their reader's request the live read-aheads make
// (the widest of them; 0 when none is reading ahead).
int FramesAhead();

// How far from their order the requests of one run of frames may come while
// frames are read ahead: the frames in flight on either side of a request,
// and a margin.
inline int FramesOutOfOrder() { return 2 * FramesAhead() + 2; }
// A read-ahead of `window` frames starts (true) or ends (false).
void CountReadAhead(int window, bool starts);

}  // namespace ahead
}  // namespace tolvana::fs
