// The ffmpeg formats of the default run: H.264 in MP4 with its AAC sound,
// and the source's sound extracted into AAC (road/formats_road.h).
#include "road/formats_road.h"

namespace tolvana::testing {
namespace {

// In the H.264 case " -an " has to come before "-pass 2 " and the sound options after it, which
// pins the sound to the second pass. A bitrate of 112 kbit/s is accepted from 106.4 to 117.6. The
// extraction's command is not checked for a rate, but the result must have 48000 Hz. Its empty
// video codec ends the body before the picture and size checks, so Fill::Less has no effect there.
INSTANTIATE_TEST_SUITE_P(
    Jobs, FormatRoadTest,
    ::testing::Values(
        FormatRoadCase{"h264 High Quality: two passes, the sound in the second",
                       "h264 High Quality",
                       "ffmpeg_h264.bat",
                       "movie.mp4",
                       "h264",
                       1,
                       "aac",
                       "44100",
                       0,
                       112,
                       Fill::Movie,
                       true,
                       {"-pass 1 ", "-vcodec libx264 ", " -an ", "-pass 2 ",
                        " -acodec libfaac -ac 2 -ab 112000 -ar 44100 ", "movie.mp4\""}},
        FormatRoadCase{"AUDIO aac 2ch: the first track extracted",
                       "AUDIO aac 2ch",
                       "ffmpeg_AUDIO_aac_2ch.bat",
                       "movie.aac",
                       "",
                       0,
                       "aac",
                       "48000",
                       0,
                       112,
                       Fill::Less,
                       true,
                       {" -map 0:1 -acodec libfaac -ac 2 -vol 256 -ab 112000 ", "audio.aac\""}}));

}  // namespace
}  // namespace tolvana::testing
