#include "frameserver/sources/decoder_choice.h"

namespace tolvana::fs {

std::size_t ChooseDecoder(const std::vector<DecoderState>& decoders, int n, int keyframe, bool linear,
                          std::size_t max_decoders) {
  std::size_t best = decoders.size();
  for (std::size_t i = 0; i < decoders.size(); ++i) {
    const int p = decoders[i].position;
    if (p >= 0 && p <= n && (best == decoders.size() || p > decoders[best].position)) best = i;
  }
  if (best < decoders.size() && (linear || keyframe <= decoders[best].position + kForwardDecodeMargin)) return best;
  if (decoders.size() < max_decoders) return decoders.size();
  std::size_t chosen = 0;
  for (std::size_t i = 1; i < decoders.size(); ++i) {
    const DecoderState &d = decoders[i], &c = decoders[chosen];
    if (linear ? d.position < c.position : d.last_use < c.last_use) chosen = i;
  }
  return chosen;
}

int FramesToReach(int position, int n, int keyframe, bool linear) {
  if (linear) return position >= 0 && position <= n ? n - position : n + 1;
  if (position >= 0 && position <= n && keyframe <= position + kForwardDecodeMargin) return n - position;
  return n - keyframe + kSeekDelayFrames;
}

}  // namespace tolvana::fs
