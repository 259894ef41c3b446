#pragma once
// The clip: video info, frames by number, audio by sample, field parity.
#include <cstdint>
#include <memory>

#include "frameserver/core/frame.h"
#include "frameserver/core/video_info.h"

namespace tolvana::fs {

class Clip;
using ClipPtr = std::shared_ptr<Clip>;

// Every source and filter is a Clip. Consumers call the public, non-virtual
// functions; implementations override the protected Make*/Fill* functions.
// GetFrame clamps n into [0, num_frames - 1] and serves frames through the
// process-wide frame cache (frame_cache.h), so MakeFrame is called at most
// once per frame while that frame stays cached.
// Clips are not safe for concurrent use: one thread at a time calls into a
// graph of clips (the C interface serialises its callers).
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

 protected:
  virtual FramePtr MakeFrame(int n) = 0;
  // Called with start >= 0, start + count <= num_audio_samples, count > 0.
  virtual void FillAudio(void* buffer, std::int64_t start, std::int64_t count);
  virtual bool Parity(int n);

  VideoInfo vi_;

 private:
  std::uint64_t id_;
  int depth_ = 0;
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
