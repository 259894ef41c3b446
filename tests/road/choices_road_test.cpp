// The choices road of the default run: one job for each container of the
// X264 codec and each source kind of the window (road/choices_road.h); the
// other pass plans, tracks and widths behind the label "long"
// (choices_road_long_test.cpp).
#include "road/choices_road.h"

namespace tolvana::testing {
namespace {

// A typed width resizes the cropped 16:9 picture to that width and the
// height that keeps its shape, a multiple of 16; "Original" keeps the
// source's whole picture, bars and all, unresized.
INSTANTIATE_TEST_SUITE_P(
    Jobs, ChoicesRoadTest,
    ::testing::Values(ChoicesRoadCase{"MKV from the second of an MKV source's two tracks: two passes, AC3, width 480",
                               "movie.mkv",
                               2,
                               "1",
                               {"Audio Track 1=Stream #0:2", "Audio Codec 1=AC3", "Width=480"},
                               "movie.mkv",
                               "ac3",
                               "44100",
                               1,
                               1,
                               480,
                               272},
                      ChoicesRoadCase{"MP4 from an MP4 source: one pass, Coding Tech. AAC, width Original",
                               "movie.mp4",
                               1,
                               "1",
                               {"Container=MP4", "Encoding Profiles=1_Pass_Bitrate.xml",
                                "Audio Codec 1=Coding Tech. AAC", "Width=Original"},
                               "movie.mp4",
                               "aac",
                               "",
                               1,
                               1,
                               640,
                               480},
                      ChoicesRoadCase{"M2TS from an AVI source: three passes, Lame, width 512",
                               "movie.avi",
                               1,
                               "1",
                               {"Container=M2TS", "Audio Codec 1=Lame", "Do the Third Pass=1", "Width=512"},
                               "movie.m2ts",
                               "mp3",
                               "",
                               1,
                               m2tsOverPercent,
                               512,
                               288},
                      ChoicesRoadCase{"MKV from an FLV source the size of the source: 2/3 passes, Ogg Vorbis, width 480",
                               "movie.flv",
                               1,
                               "Same as Source",
                               {"Encoding Profiles=2_Pass_Fast.xml", "Audio Codec 1=Ogg Vorbis", "Width=480"},
                               "movie.mkv",
                               "vorbis",
                               "",
                               -1,
                               1,
                               480,
                               272},
                      ChoicesRoadCase{"MKV from a MOV source without sound: constant quality, width 480",
                               "movie.mov",
                               0,
                               "1",
                               {"Quality Encoding=1", "Quality Value=60", "Width=480"},
                               "movie.mkv",
                               "",
                               "",
                               0,
                               0,
                               480,
                               272},
                      // The analysis lists no track of a script: "All Audio Tracks" takes its own sound.
                      // A script's picture is encoded as the user's script makes it, bars and all: the
                      // video script keeps only its tail (no crop, no resize of ours).
                      ChoicesRoadCase{"MKV from an AviSynth script with sound: all tracks, its sound, its own picture",
                               "movie.avs",
                               1,
                               "1",
                               {"Audio Track 1=All Audio Tracks"},
                               "movie.mkv",
                               "aac",
                               "48000",
                               1,
                               1,
                               640,
                               480}));

}  // namespace
}  // namespace tolvana::testing
