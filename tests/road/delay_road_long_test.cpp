// The rest of the delay road, behind the label "long": each delay handling
// of the window on a program stream whose AC3 starts 200 ms late ("Ignore
// Delay" leaves the sound early by the delay), DelayCut on a chosen file of
// a script, raw PCM that eac3to reads, and a script with a chosen E-AC3 file
// that eac3to decodes, whose name carries its 200 ms.
#include "road/delay_road.h"

namespace tolvana::testing {
namespace {

const std::vector<SyncTone> kLateAc3 = {{.lateMs = 200}};

INSTANTIATE_TEST_SUITE_P(
    LongJobs, DelayRoadTest,
    ::testing::Values(DelayRoadCase{"DelayCut on the late AC3",
                                    "late.mpg",
                                    kLateAc3,
                                    {"ac3"},
                                    {},
                                    {"Audio Track 1=80", "Handle Delay using=Use DelayCut"},
                                    {48000},
                                    {0}},
                      DelayRoadCase{"the late AC3's delay fixed in the mux",
                                    "late.mpg",
                                    kLateAc3,
                                    {"ac3"},
                                    {},
                                    {"Audio Track 1=80", "Handle Delay using=Fix in Mux"},
                                    {48000},
                                    {0}},
                      DelayRoadCase{"the late AC3's delay ignored",
                                    "late.mpg",
                                    kLateAc3,
                                    {"ac3"},
                                    {},
                                    {"Audio Track 1=80", "Handle Delay using=Ignore Delay"},
                                    {48000},
                                    {-200}},
                      DelayRoadCase{"DelayCut on a chosen AC3 file 120 ms early",
                                    "script.avs",
                                    {},
                                    {},
                                    {{"sound DELAY -120ms.ac3", {.lateMs = -120}, {"-c:a", "ac3", "-ac", "2"}}},
                                    {"Handle Delay using=Use DelayCut"},
                                    {48000},
                                    {0}},
                      DelayRoadCase{"a chosen raw PCM file that eac3to reads",
                                    "script.avs",
                                    {},
                                    {},
                                    {{"sound.pcm", {}, {"-f", "s16be"}}},
                                    {},
                                    {48000},
                                    {0}},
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
