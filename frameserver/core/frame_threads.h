#pragma once
// How many threads make frames for a reader (read_ahead.h).

namespace tolvana::fs {

// The most threads: more would hold more frames than they gain.
constexpr int kMaxFrameThreads = 32;

// TOLVANA_FRAME_THREADS when it holds a whole number from 1 to
// kMaxFrameThreads (1: every frame is made on the reader's thread, as it
// asks); otherwise the processors this process may run on, at most
// kMaxFrameThreads.
int FrameThreads();

// The processors this process may run on.
int Processors();

}  // namespace tolvana::fs
