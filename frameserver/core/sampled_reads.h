#pragma once
// Frames asked for far apart, each for itself (a filter measuring samples
// spread over a clip): while a SampledReads lives on a thread, a source
// reached from it may seek to the key frame before each frame instead of
// decoding every frame between them, even where the script asked it to
// decode linearly. The frames are the same ones; only the way to them
// differs.
namespace tolvana::fs {

class SampledReads {
 public:
  SampledReads() : saved_(active_) { active_ = true; }
  ~SampledReads() { active_ = saved_; }
  SampledReads(const SampledReads&) = delete;
  SampledReads& operator=(const SampledReads&) = delete;

  // Whether the frames this thread asks for now are samples.
  static bool Active() { return active_; }

 private:
  bool saved_;
  static inline thread_local bool active_ = false;
};

}  // namespace tolvana::fs
