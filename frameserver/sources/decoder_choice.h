#pragma once
// Which of several decoders of one video track serves a frame. A script may
// read its source at two places at once (a clip at frame n and its separated
// fields at n / 2): with one decoder, every request would seek back and
// decode again from a keyframe, or in linear mode from the first frame. Each
// run of requests that moves forward keeps a decoder of its own instead.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tolvana::fs {

struct DecoderState {
  int position = -1;           // the frame it decoded last, -1 none yet
  std::uint64_t last_use = 0;  // larger is more recent
};

// Decoding forward up to this many frames past a keyframe costs no more
// than seeking to it (FFMS2 decides the same way).
constexpr int kForwardDecodeMargin = 10;

// The index of the decoder that serves frame n, or decoders.size() to open
// another one. `keyframe` is the last keyframe at or before n; `linear`
// decoders never seek forward and go back to the first frame to seek back.
// A decoder standing at or before n goes on when decoding forward from where
// it stands is the cheapest way to n; otherwise, as a seek costs the same on
// any decoder, another one is opened while fewer than `max_decoders` are
// open, else the least recently used one seeks, so the runs that the others
// follow are left alone. Linear decoders all go back to the first frame, and
// the one standing nearest it goes: its place costs the least to reach
// again, where the least recently used one may be a run far into the stream
// that a script reads less often (its separated fields, at half the rate)
// and that would be decoded again from the start.
std::size_t ChooseDecoder(const std::vector<DecoderState>& decoders, int n, int keyframe, bool linear,
                          std::size_t max_decoders);

// After a seek a decoder gives its first frame only once it has taken in
// this many more (the frames its threads and its reordering hold back),
// which decoding on does not pay.
constexpr int kSeekDelayFrames = 24;

// How many frames a decoder standing at `position` (-1: none yet) decodes
// to reach frame n, `keyframe` being the last key frame at or before n: on
// from where it stands, from the first frame when it stands past n and
// `linear`, else by a seek when the key frame lies beyond the margin.
int FramesToReach(int position, int n, int keyframe, bool linear);

}  // namespace tolvana::fs
