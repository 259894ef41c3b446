#pragma once
// Audio of any sample type as 32-bit float, and filters whose output is float.
#include <cstdint>
#include <vector>

#include "frameserver/core/clip.h"

namespace tolvana::fs {

// `count` samples per channel of `clip` from `start`, interleaved, as float
// in [-1, 1] whatever the clip's sample type (silence outside the clip).
void ReadFloatAudio(Clip& clip, float* out, std::int64_t start, std::int64_t count);

// Converts interleaved samples of `type` to float, and back (saturating).
void SamplesToFloat(const void* in, SampleType type, std::size_t values, float* out);
void FloatToSamples(const float* in, std::size_t values, SampleType type, void* out);

// A filter of one child whose audio is float: FillFloat gets the output
// buffer as float.
class FloatAudioFilter : public Filter {
 public:
  explicit FloatAudioFilter(ClipPtr child);
  bool WantsCache() const override { return false; }

 protected:
  void FillAudio(void* buffer, std::int64_t start, std::int64_t count) final;
  virtual void FillFloat(float* out, std::int64_t start, std::int64_t count) = 0;
  // The child's samples as float, into a buffer kept by the filter.
  const float* ChildFloat(std::int64_t start, std::int64_t count);

 private:
  std::vector<float> child_buffer_;
};

}  // namespace tolvana::fs
