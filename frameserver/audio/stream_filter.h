#pragma once
// A float filter over a streaming processor (a resampler, a time stretcher)
// that reads its child from the start and hands out samples in order. Reads
// in order continue the stream; a read elsewhere restarts the processor a
// little before the place asked for, so that its start-up has settled.
#include <cstdint>
#include <vector>

#include "frameserver/audio/sample_access.h"

namespace tolvana::fs {

class StreamFilter : public FloatAudioFilter {
 public:
  explicit StreamFilter(ClipPtr child) : FloatAudioFilter(std::move(child)) {}

 protected:
  void FillFloat(float* out, std::int64_t start, std::int64_t count) final;

  // Restarts the processor for an output at or before `output_position`:
  // sets the child sample to feed first and the output sample that the
  // processor's first output stands for.
  virtual void Restart(std::int64_t output_position, std::int64_t& input_start, std::int64_t& output_start) = 0;
  // Feeds `frames` child samples (none at the end: drain) and appends what
  // comes out to `produced`. Returns the child samples taken.
  virtual std::int64_t Process(const float* in, std::int64_t frames, bool end, std::vector<float>& produced) = 0;

 private:
  std::vector<float> pending_;      // made, not yet handed out
  std::int64_t pending_start_ = 0;  // output sample of pending_[0]
  std::int64_t next_input_ = 0;
  bool started_ = false;
  bool drained_ = false;
  std::vector<float> input_;
};

}  // namespace tolvana::fs
