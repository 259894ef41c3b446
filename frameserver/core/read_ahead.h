#pragma once
// Frames for a reader that asks for them one after another (x264 through
// the C interface, the renderer): worker threads make the next frames of
// the whole chain while the reader takes the one it asked for.
#include "frameserver/core/clip.h"
#include "frameserver/core/frame_threads.h"

namespace tolvana::fs {

// A clip that gives `clip`'s frames, parity and audio, for one reader at a
// time. Once the reader asks for frame n after n - 1 (or for its first
// frame), `threads` workers make frames n + 1 to n + threads ahead, each
// through the whole chain; a request out of that order drops them. Each
// clip of the chain keeps to its FrameConcurrency: Serial and Sequential
// clips make one frame at a time, and an InOrder clip makes a frame only
// once the reader has asked for it, so that its per-frame scripts and log
// lines come in the order the frames are read, as with one thread. Until
// then the frame's worker makes what that clip's last frame asked of other
// clips (the source frames a per-frame script measures), so that even a
// chain of in-order clips finds its frames made.
// The workers end with the clip. With threads <= 1, `clip` itself.
ClipPtr ReadAhead(ClipPtr clip, int threads = FrameThreads());

}  // namespace tolvana::fs
