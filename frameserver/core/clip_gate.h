#pragma once
// What a clip keeps to honour its FrameConcurrency (clip.cpp): the lock that
// makes its frames one at a time, the frames a Sequential clip made last,
// and the frames an InOrder clip's last frame asked of other clips, which
// frames made ahead of their reader make beforehand (read_ahead.h).
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "frameserver/core/frame.h"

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
  // Sequential, while frames are read ahead: the frame made last, and the
  // frames made last (those made in advance among them), by number, with
  // their numbers in the order they were made. The oldest go first: after a
  // jump back (a clip looped, spliced or read at two places) the fresh
  // frames have lower numbers than the stale ones.
  int last_made = -1;
  std::map<int, FramePtr> recent;
  std::deque<int> recent_order;

  void Remember(int n, FramePtr frame, std::size_t keep) {
    if (recent.insert_or_assign(n, std::move(frame)).second) recent_order.push_back(n);
    while (recent.size() > keep) {
      recent.erase(recent_order.front());
      recent_order.pop_front();
    }
  }
  void Forget() {
    recent.clear();
    recent_order.clear();
  }

  std::mutex uses_lock;
  std::vector<FrameUse> uses;  // InOrder: what its frame made last asked for
};

}  // namespace tolvana::fs
