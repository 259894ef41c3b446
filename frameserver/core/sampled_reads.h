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
  // How the samples are read: by this thread alone, one after another, or
  // by several threads at once, each reading its own samples of the same
  // clip. A source that can serves each of those threads on a decoder of
  // its own, beside the others.
  enum class Readers { One, Several };

  // `count`: how many threads read samples at once, this one among them.
  explicit SampledReads(Readers readers = Readers::One, int count = 1)
      : saved_(active_), saved_readers_(readers_), saved_count_(count_) {
    active_ = true;
    readers_ = readers;
    count_ = readers == Readers::Several && count > 1 ? count : 1;
  }
  ~SampledReads() {
    active_ = saved_;
    readers_ = saved_readers_;
    count_ = saved_count_;
  }
  SampledReads(const SampledReads&) = delete;
  SampledReads& operator=(const SampledReads&) = delete;

  // Whether the frames this thread asks for now are samples.
  static bool Active() { return active_; }
  // Whether other threads read samples of the same clips at the same time.
  static bool BesideOthers() { return active_ && readers_ == Readers::Several; }
  // How many threads read samples at once, this one among them: a source
  // shares the processors out between their decoders.
  static int ReadersAtOnce() { return active_ ? count_ : 1; }

 private:
  bool saved_;
  Readers saved_readers_;
  int saved_count_;
  static inline thread_local bool active_ = false;
  static inline thread_local Readers readers_ = Readers::One;
  static inline thread_local int count_ = 1;
};

}  // namespace tolvana::fs
