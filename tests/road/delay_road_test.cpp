// The delay road of the default run: an MPEG-2 program stream whose AC3
// starts 200 ms late, with a second track of its own.
#include "road/delay_road.h"

namespace tolvana::testing {
namespace {

INSTANTIATE_TEST_SUITE_P(
    Jobs, DelayRoadTest,
    ::testing::Values(DelayRoadCase{"a program stream's late AC3 and its MP2, both tracks through DelayAudio",
                                    "late.mpg",
                                    {{.lateMs = 200}, {.sampleRate = 44100, .frequency = 660}},
                                    {"ac3", "mp2"},
                                    {},
                                    {"Audio Track 1=80", "Audio Track 2=c0"},
                                    {48000, 44100},
                                    {0, 0}}));

}  // namespace
}  // namespace tolvana::testing
