// The ffmpeg formats behind the label "long": WMV with its own bitrate
// rule, MPEG-2 in a program stream and FLV at the base rate, and an Ogg
// Vorbis extraction (road/formats_road.h).
#include "road/formats_road.h"

namespace tolvana::testing {
namespace {

// Each case runs the shared test body, which looks for the logged texts in order, each from behind
// the previous hit. FLV therefore names its sound options twice, before and after "-pass 2 ",
// while MPEG-2 must show " -an " in its first pass. WMV gives 2048 / 48000, about 43 ms, because
// one of its sound frames outlasts a 40 ms picture. An empty video codec ends the body after the
// decode and mkvmerge checks, so the Vorbis case's Fill value is not read, and its 0 kbit/s skips
// the bitrate check. Its command writes audio.ogg, yet the result must be named movie.ogg.
INSTANTIATE_TEST_SUITE_P(
    LongJobs, FormatRoadTest,
    ::testing::Values(
        FormatRoadCase{"wmv8: the video's bitrate with the sound's added back",
                       "wmv8",
                       "ffmpeg_wmv8.bat",
                       "movie.wmv",
                       "wmv2",
                       0,
                       "wmav2",
                       "48000",
                       2048 / 48000.0,
                       112,
                       Fill::Streams,
                       false,
                       {"-vcodec wmv2 ", "-pass 1 ", "-pass 2 ", " -acodec wmav2 -ac 2 -ab 112000 -ar 48000 ",
                        "movie.wmv\""}},
        FormatRoadCase{"mpeg2video: a program stream with MP2 sound",
                       "mpeg2video",
                       "ffmpeg_mpeg2video.bat",
                       "movie.mpeg",
                       "mpeg2video",
                       0,
                       "mp2",
                       "48000",
                       0,
                       112,
                       Fill::Less,
                       true,
                       {"-vcodec mpeg2video ", " -an -pass 1 ", "-pass 2 ", " -acodec mp2 -ac 2 -ab 112000 -ar 48000 ",
                        "movie.mpeg\""}},
        FormatRoadCase{"flv: the sound in both passes",
                       "flv",
                       "ffmpeg_flv.bat",
                       "movie.flv",
                       "flv1",
                       0,
                       "mp3",
                       "44100",
                       0,
                       112,
                       Fill::Less,
                       true,
                       {"-vcodec flv ", "-pass 1 ", " -acodec libmp3lame -ac 2 -ab 112000 -ar 44100 ", "-pass 2 ",
                        " -acodec libmp3lame -ac 2 -ab 112000 -ar 44100 ", "movie.flv\""}},
        FormatRoadCase{"AUDIO vorbis: the first track extracted into Ogg",
                       "AUDIO vorbis",
                       "ffmpeg_AUDIO_vorbis.bat",
                       "movie.ogg",
                       "",
                       0,
                       "vorbis",
                       "48000",
                       0,
                       0,
                       Fill::Less,
                       true,
                       {" -map 0:1 -acodec vorbis -ac 2 -vol 256 -ab 112000 ", "audio.ogg\""}}));

}  // namespace
}  // namespace tolvana::testing
