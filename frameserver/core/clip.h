#pragma once
// The clip: video info, frames by number, audio by sample, field parity.
#include <cstdint>
#include <memory>

#include "frameserver/core/frame.h"
#include "frameserver/core/video_info.h"

namespace tolvana::fs {

class Clip;
using ClipPtr = std::shared_ptr<Clip>;
struct ClipGate;

// A rectangle of the picture, in pixels of the Y plane.
struct PicturePart {
  int x = 0, y = 0, width = 0, height = 0;
};

// Whether a clip may make several frames at once (its MakeFrame called from
// several threads together), as each clip declares it.
enum class FrameConcurrency {
  // Several at once: a frame depends on nothing but the clip's settings and
  // its children's frames. The default.
  Parallel,
  // One at a time: the clip keeps state from frame to frame (a table that
  // fills as frames are asked for). Its parity and audio are asked for one
  // at a time too.
  Serial,
  // One at a time, and cheapest in frame order: a decoder, which seeks back
  // to a key frame for a frame behind the one it made last. While frames are
  // read ahead, a request a few frames past the last one makes the frames
  // in between first, and the frames made last are kept, so that the
  // requests of the other threads find them.
  Sequential,
  // One at a time, and in the order the reader asks for its frames: the
  // per-frame scripts (FrameEvaluate, ScriptClip) and WriteFile, whose
  // globals and log lines follow the frames as they are read. A frame made
  // ahead waits for its reader before it enters such a clip (read_ahead.h).
  InOrder,
};

// Every source and filter is a Clip. Consumers call the public, non-virtual
// functions; implementations override the protected Make*/Fill* functions.
// GetFrame clamps n into [0, num_frames - 1] and serves frames through the
// process-wide frame cache (frame_cache.h), so MakeFrame is called at most
// once per frame while that frame stays cached.
// Frames may be asked for from several threads at once (read_ahead.h):
// GetFrame keeps to what the clip's Concurrency() allows. Audio is asked for
// by one thread at a time, the reader's.
class Clip : public std::enable_shared_from_this<Clip> {
 public:
  Clip();
  virtual ~Clip();
  Clip(const Clip&) = delete;
  Clip& operator=(const Clip&) = delete;

  const VideoInfo& GetVideoInfo() const { return vi_; }

  // Frame n (clamped). Throws ScriptError when the frame cannot be made.
  // A clip without video throws.
  FramePtr GetFrame(int n);

  // `count` samples (per channel) from sample `start`, interleaved, in the
  // clip's sample type, written to `buffer` (count * bytes_per_audio_sample
  // bytes). Samples before 0 or after the end are silence; a clip without
  // audio writes nothing.
  void GetAudio(void* buffer, std::int64_t start, std::int64_t count);

  // For a frame-based clip: true when frame n is top field first. For a
  // field-based clip: true when field n is a top field.
  bool GetParity(int n);

  // A number unique to this clip for the process's lifetime (cache key).
  std::uint64_t id() const { return id_; }

  // How many clips stand between this one and its sources at most: 0 for a
  // source. The evaluator sets it as a call makes the clip, from the clips
  // the call was given, and refuses graphs deeper than kMaxClipDepth
  // (limits.h), whose frame requests and destruction would nest as deep.
  int depth() const { return depth_; }
  void set_depth(int depth) { depth_ = depth; }

  // Frames this clip may keep cached: false for clips whose frames cost
  // nothing to make (they share their child's memory) so the budget goes to
  // frames that are expensive.
  virtual bool WantsCache() const { return true; }

  // How this clip's frames may be made; see FrameConcurrency. A clip whose
  // MakeFrame, Parity or FillAudio changes members declares Serial,
  // Sequential or InOrder.
  virtual FrameConcurrency Concurrency() const { return FrameConcurrency::Parallel; }

  // Told by a consumer that shows only this part of the frames it asks for
  // (a crop). A clip that hands its child's frames on unchanged tells its
  // child; one that asks for the same child frames again keeps this part of
  // each (shown_parts.h). Only what is worth keeping follows from it: every
  // frame still gives all its pixels to whoever looks at them.
  virtual void ShowsOnly(const PicturePart&) {}

 protected:
  virtual FramePtr MakeFrame(int n) = 0;
  // Called with start >= 0, start + count <= num_audio_samples, count > 0.
  virtual void FillAudio(void* buffer, std::int64_t start, std::int64_t count);
  virtual bool Parity(int n);

  VideoInfo vi_;

 private:
  FramePtr MakeCounted(int n);
  FramePtr MakeInOrder(int n);
  FramePtr MakeSerial(int n, bool sequential);
  FramePtr MakeInSequence(int n);

  std::uint64_t id_;
  int depth_ = 0;
  std::unique_ptr<ClipGate> gate_;  // what clips that are not Parallel keep (clip_gate.h)
};

// A filter with one child: by default it passes everything through to it.
class Filter : public Clip {
 public:
  explicit Filter(ClipPtr child);
  const ClipPtr& child() const { return child_; }

 protected:
  FramePtr MakeFrame(int n) override { return child_->GetFrame(n); }
  void FillAudio(void* buffer, std::int64_t start, std::int64_t count) override {
    child_->GetAudio(buffer, start, count);
  }
  bool Parity(int n) override { return child_->GetParity(n); }

  ClipPtr child_;
};

}  // namespace tolvana::fs
