#pragma once
// What a clip keeps to honour its FrameConcurrency (clip.cpp): the lock that
// makes its frames one at a time, the last frame a Sequential clip made, and
// the frames an InOrder clip's last frame asked of other clips, which frames
// made ahead of their reader make beforehand (read_ahead.h).
#include <memory>
#include <mutex>
#include <vector>

namespace tolvana::fs {

class Clip;

// A frame that an in-order clip asked for while it made its own: the clip,
// and the frame's distance from the in-order clip's frame.
struct FrameUse {
  std::weak_ptr<Clip> clip;
  const Clip* key = nullptr;  // for comparison only
  int offset = 0;
};

struct ClipGate {
  // Held while a Serial, Sequential or InOrder clip makes a frame, and while
  // a Serial or Sequential one gives its parity or audio. Recursive: a clip
  // may ask for its own parity while it makes a frame.
  std::recursive_mutex lock;
  int last_made = -1;  // Sequential: the frame made last

  std::mutex uses_lock;
  std::vector<FrameUse> uses;  // InOrder: what its frame made last asked for
};

}  // namespace tolvana::fs
