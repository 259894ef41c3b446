// The rest of the MPEG road, behind the label "long": H.264 in M2TS with
// its one AC3, a program stream in a folder nothing can be written into,
// its MP2 chosen first, a TS through DGIndex with its tracks in their
// order (the second 200 ms late), the telecined film with "Film" chosen,
// "All Audio Tracks" of a program and a transport stream, and H.264 in a
// plain TS.
#include "road/mpeg_road.h"

namespace tolvana::testing {
namespace {

INSTANTIATE_TEST_SUITE_P(
    LongJobs, MpegRoadTest,
    ::testing::Values(
        MpegCase{"H.264 in M2TS with AC3: DGAVCIndex's project opened by AVCSource",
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
                 true},
        MpegCase{"MPEG-2 in TS indexed by DGIndex: both PIDs in the stream's order",
                 "broadcast.ts",
                 "mpeg2video",
                 0x100,
                 {{0x110, "mp2", "deu", {44100, 1500, 0, 0}}, {0x111, "ac3", "eng", {48000, 1000, 200, 0}}},
                 {"Audio Track 1=PID 0110", "Audio Track 2=PID 0111", "Audio Codec 1=AC3", "Audio Codec 2=AC3"},
                 {0, 1},
                 "ac3 ac3"},
        MpegCase{"soft-telecined film in an M2V with the deinterlacer Film",
                 "chosen film.m2v",
                 "mpeg2video",
                 0,
                 {{0, "ac3", "", {48000, 1000, 0, 0}}},
                 {"Deinterlacer=Film", "Audio Codec 1=AC3"},
                 {0},
                 "ac3",
                 false,
                 {},
                 true},
        MpegCase{"all the tracks of a VOB, its AC3 200 ms late",
                 "all.vob",
                 "mpeg2video",
                 0,
                 {{0, "ac3", "", {48000, 1000, 200, 0}}, {0, "mp2", "", {44100, 1500, 0, 0}}},
                 {"Audio Track 1=All Audio Tracks", "Audio Codec 1=AC3"},
                 {0, 1},
                 "ac3 ac3"},
        MpegCase{"all the tracks of a TS indexed by DGIndex, its AC3 200 ms late",
                 "all.ts",
                 "mpeg2video",
                 0x100,
                 {{0x110, "mp2", "deu", {44100, 1500, 0, 0}}, {0x111, "ac3", "eng", {48000, 1000, 200, 0}}},
                 {"Audio Track 1=All Audio Tracks", "Audio Codec 1=AC3"},
                 {0, 1},
                 "ac3 ac3"},
        MpegCase{"H.264 in TS with AC3, as a camcorder records it",
                 "cam.ts",
                 "libx264",
                 0x1011,
                 {{0x1100, "ac3", "eng", {48000, 1000, 0, 0}}},
                 {"Audio Codec 1=AC3"},
                 {0},
                 "ac3"}));

}  // namespace
}  // namespace tolvana::testing
