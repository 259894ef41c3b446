// Which decoder of a source serves a frame: the one whose run reaches the
// frame by decoding forward, another one for a seek while fewer than the
// most are open, else the least recently used (in linear mode the one
// nearest the start).
#include "frameserver/sources/decoder_choice.h"

#include <gtest/gtest.h>

#include <vector>

namespace tolvana::fs {
namespace {

struct ChoiceCase {
  const char* what;
  std::vector<DecoderState> decoders;
  int frame, keyframe;
  bool linear;
  std::size_t chosen;
};

class DecoderChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(DecoderChoiceTest, Chooses) {
  const ChoiceCase& c = GetParam();
  EXPECT_EQ(ChooseDecoder(c.decoders, c.frame, c.keyframe, c.linear, 3), c.chosen) << c.what;
}

const ChoiceCase kChoices[] = {
    {"none open yet", {}, 5, 0, false, 0},
    {"the next frame", {{10, 1}}, 11, 0, false, 0},
    {"the same frame again", {{10, 1}}, 10, 0, false, 0},
    {"back: another decoder", {{10, 1}}, 5, 0, false, 1},
    {"back in linear mode: another decoder", {{10, 1}}, 5, 0, true, 1},
    {"the run at n / 2", {{100, 2}, {50, 1}}, 51, 48, false, 1},
    {"the run at n", {{100, 1}, {51, 2}}, 101, 96, false, 0},
    {"the nearer of two behind", {{40, 2}, {60, 1}}, 70, 0, false, 1},
    {"a keyframe just past the decoder: decode on", {{10, 1}}, 30, 20, false, 0},
    {"a keyframe far past the decoder: seek with another", {{10, 1}}, 200, 150, false, 1},
    {"linear decoders never seek forward", {{10, 1}}, 200, 150, true, 0},
    {"all open and past the frame: the least recently used", {{30, 3}, {20, 1}, {40, 2}}, 5, 0, false, 1},
    {"all open, seek far ahead: the least recently used", {{30, 1}, {20, 3}, {40, 2}}, 500, 480, false, 0},
    // A clip looped back to its start while its fields are read at n / 2:
    // the run of the fields stays where it is.
    {"all open and past the frame in linear mode: the nearest the start", {{749, 3}, {379, 1}, {3, 2}}, 1, 0, true, 2},
    {"linear, the nearest the start though used last", {{749, 1}, {2, 3}, {379, 2}}, 0, 0, true, 1},
};

INSTANTIATE_TEST_SUITE_P(Table, DecoderChoiceTest, ::testing::ValuesIn(kChoices));

// The frames a decoder decodes to reach a frame: what chooses between
// decoding on and a seek for samples far apart.
struct ReachCase {
  const char* what;
  int position, frame, keyframe;
  bool linear;
  int frames;
};

class FramesToReachTest : public ::testing::TestWithParam<ReachCase> {};

TEST_P(FramesToReachTest, Counts) {
  const ReachCase& c = GetParam();
  EXPECT_EQ(FramesToReach(c.position, c.frame, c.keyframe, c.linear), c.frames) << c.what;
}

const ReachCase kReaches[] = {
    {"linear, on from where it stands", 100, 150, 120, true, 50},
    {"linear, none yet: from the first frame", -1, 150, 120, true, 151},
    {"linear, past the frame: from the first frame", 200, 150, 120, true, 151},
    {"seeking, the key frame within the margin: on", 100, 150, 100 + kForwardDecodeMargin, false, 50},
    {"seeking, the key frame beyond the margin: a seek", 100, 150, 120, false, 30 + kSeekDelayFrames},
    {"seeking, none yet: a seek", -1, 5000, 4990, false, 10 + kSeekDelayFrames},
    {"seeking, past the frame: a seek", 5000, 150, 120, false, 30 + kSeekDelayFrames},
};

INSTANTIATE_TEST_SUITE_P(Table, FramesToReachTest, ::testing::ValuesIn(kReaches));

}  // namespace
}  // namespace tolvana::fs
