#include "frameserver/audio/stream_filter.h"

#include <algorithm>

namespace tolvana::fs {

namespace {
constexpr std::int64_t kInputChunk = 8192;
// A read this far past what was made restarts rather than reads through.
constexpr std::int64_t kMaxSkipSeconds = 30;
}  // namespace

void StreamFilter::FillFloat(float* out, std::int64_t start, std::int64_t count) {
  const std::size_t channels = std::size_t(vi_.audio_channels);
  const std::int64_t made_end = pending_start_ + std::int64_t(pending_.size() / channels);
  if (!started_ || start < pending_start_ || start > made_end + kMaxSkipSeconds * vi_.audio_rate) {
    std::int64_t input_start = 0, output_start = 0;
    Restart(start, input_start, output_start);
    next_input_ = input_start;
    pending_.clear();
    pending_start_ = output_start;
    started_ = true;
    drained_ = false;
  }
  const std::int64_t in_length = child_->GetVideoInfo().num_audio_samples;
  const std::size_t in_channels = std::size_t(child_->GetVideoInfo().audio_channels);
  while (!drained_ && pending_start_ + std::int64_t(pending_.size() / channels) < start + count) {
    const std::size_t before = pending_.size();
    if (next_input_ < in_length) {
      std::int64_t n = std::min(kInputChunk, in_length - next_input_);
      input_.resize(std::size_t(n) * in_channels);
      ReadFloatAudio(*child_, input_.data(), next_input_, n);
      next_input_ += std::max<std::int64_t>(0, Process(input_.data(), n, false, pending_));
    } else {
      Process(nullptr, 0, true, pending_);
      if (pending_.size() == before) drained_ = true;
    }
    // Drop what lies before the read, so the buffer stays small.
    const std::int64_t made = std::int64_t(pending_.size() / channels);
    const std::int64_t drop = std::clamp<std::int64_t>(start - pending_start_, 0, made);
    if (drop > 0) {
      pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(std::size_t(drop) * channels));
      pending_start_ += drop;
    }
  }
  std::fill(out, out + std::size_t(count) * channels, 0.0f);
  const std::int64_t made = std::int64_t(pending_.size() / channels);
  const std::int64_t from = std::max<std::int64_t>(start, pending_start_);
  const std::int64_t to = std::min(start + count, pending_start_ + made);
  if (to > from)
    std::copy(pending_.begin() + std::ptrdiff_t(std::size_t(from - pending_start_) * channels),
              pending_.begin() + std::ptrdiff_t(std::size_t(to - pending_start_) * channels),
              out + std::size_t(from - start) * channels);
}

}  // namespace tolvana::fs
