// The rest of the MPEG road, behind the label "long": H.264 in M2TS with
// its one AC3, and a program stream in a folder nothing can be written
// into, its MP2 chosen first.
#include "road/mpeg_road.h"

namespace tolvana::testing {
namespace {

INSTANTIATE_TEST_SUITE_P(
    LongJobs, MpegRoadTest,
    ::testing::Values(MpegCase{"H.264 in M2TS with AC3: DGAVCIndex's project opened by AVCSource",
                               "00001.m2ts",
                               "libx264",
                               0x1011,
                               {{0x1100, "ac3", "eng", {48000, 1000, 0, 0}}},
                               {"Audio Codec 1=AC3"},
                               {0},
                               "ac3"},
                      MpegCase{"MPEG-2 in MPG in a read-only folder: its MP2 chosen before its AC3",
                               "home.mpg",
                               "mpeg2video",
                               0,
                               {{0, "ac3", "", {48000, 1000, 0, 0}}, {0, "mp2", "", {44100, 1500, 0, 0}}},
                               {"Audio Track 1=c0", "Audio Track 2=80", "Audio Codec 1=AC3", "Audio Codec 2=AC3"},
                               {1, 0},
                               "ac3 ac3",
                               true}));

}  // namespace
}  // namespace tolvana::testing
