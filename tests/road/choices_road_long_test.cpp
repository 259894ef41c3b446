// The rest of the choices road, behind the label "long": the second of a
// MOV source's two tracks into MP4, the constant rate factor and constant
// quantizer profiles, all the tracks of an MP4 source at the "Automatic"
// width, and a script without sound.
#include "road/choices_road.h"

namespace tolvana::testing {
namespace {

// The numbers after the codec names steer the checks. A target of 0 skips the size check, although
// "1" is still typed for the job; a width of 0 asks for a cropped and resized picture instead of
// an exact size. At width 480 a 16:9 picture would be 270 high, and the nearest multiple of 16 is
// 272. The rates tell the tracks apart: "44100" proves the MOV's second track was taken, "48000
// 44100" that both MP4 tracks came through in order. Empty audio leaves "video" as the only stream
// type expected, and the script's movie keeps 640 by 480.
INSTANTIATE_TEST_SUITE_P(
    LongJobs, ChoicesRoadTest,
    ::testing::Values(ChoicesRoadCase{"MP4 from the second of a MOV source's two tracks: two passes, Nero AAC, width 480",
                               "movie.mov",
                               2,
                               "1",
                               {"Container=MP4", "Audio Track 1=Stream #0:2", "Width=480"},
                               "movie.mp4",
                               "aac",
                               "44100",
                               1,
                               1,
                               480,
                               272},
                      ChoicesRoadCase{"MKV from an AVI source: the constant rate factor profile, Lame, width 480",
                               "movie.avi",
                               1,
                               "1",
                               {"Encoding Profiles=Constant_Quality.xml", "Audio Codec 1=Lame", "Width=480"},
                               "movie.mkv",
                               "mp3",
                               "",
                               0,
                               0,
                               480,
                               272},
                      ChoicesRoadCase{"MKV from an MKV source: the constant quantizer profile, its AC3 copied, width 480",
                               "movie.mkv",
                               1,
                               "1",
                               {"Encoding Profiles=1_Pass_Quantizer.xml", "Audio Codec 1=Copy Original", "Width=480"},
                               "movie.mkv",
                               "ac3",
                               "",
                               0,
                               0,
                               480,
                               272},
                      ChoicesRoadCase{"MKV of all the tracks of an MP4 source with two: Nero AAC, width Automatic",
                               "movie.mp4",
                               2,
                               "1",
                               {"Audio Track 1=All Audio Tracks"},
                               "movie.mkv",
                               "aac aac",
                               "48000 44100",
                               1,
                               1,
                               0,
                               0},
                      ChoicesRoadCase{"MKV from an AviSynth script without sound: all tracks, no audio, its own picture",
                               "movie.avs",
                               0,
                               "1",
                               {"Audio Track 1=All Audio Tracks"},
                               "movie.mkv",
                               "",
                               "",
                               1,
                               1,
                               640,
                               480}));

}  // namespace
}  // namespace tolvana::testing
