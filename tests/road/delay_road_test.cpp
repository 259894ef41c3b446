// The delay road of the default run, one job for each kind of source: an
// MPEG-2 program stream whose AC3 starts 200 ms late, with a second track
// of its own, and a script with a chosen E-AC3 file that eac3to decodes,
// whose name carries its 200 ms.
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
                                    {0, 0}},
                      DelayRoadCase{"a script with an E-AC3 file 200 ms late, decoded by eac3to",
                                    "script.avs",
                                    {},
                                    {},
                                    {{"sound DELAY 200ms.ac3", {.lateMs = 200}, {"-c:a", "eac3", "-ac", "2"}}},
                                    {},
                                    {48000},
                                    {0}}));

}  // namespace
}  // namespace tolvana::testing
