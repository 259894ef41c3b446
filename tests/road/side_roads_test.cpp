// The side roads of the default run: HCenc in MKV and the audio-only sources
// (road/side_roads.h).
#include "road/side_roads.h"

namespace tolvana::testing {
namespace {

INSTANTIATE_TEST_SUITE_P(
    Jobs, SideRoadTest,
    ::testing::Values(SideRoadCase{"HCenc in MKV, its width chosen by AutoResize on HCenc's sample",
                                   Source::PictureAndTone,
                                   "movie.mkv",
                                   {"Shortcut=Ctrl+F10", "Set encoding mode=HCenc"},
                                   "movie.mkv",
                                   "mpeg2video aac",
                                   {"Selected Encoder:        HCenc", "Finished AutoResize HCenc",
                                    "Movie Width suggested:   "}},
                      SideRoadCase{"an AC3 file copied as it is",
                                   Source::ToneAlone,
                                   "sound.ac3",
                                   {"Audio Codec 1=Copy Original"},
                                   "sound.ac3",
                                   "ac3",
                                   {"Final audio file:        "}},
                      SideRoadCase{"an AC3 file whose name carries its delay, as mono MP3",
                                   Source::ToneAlone,
                                   "vbr delay 120ms.ac3",
                                   {"Audio Codec 1=Lame", "Audio Channel 1=Mono"},
                                   "vbr delay 120ms.mp3",
                                   "mp3",
                                   {"Applying DelayAudio of 120 to audio file: ", " DelayAudio(0.1200)\r\n",
                                    " ConvertToMono()\r\n"}}));


}  // namespace
}  // namespace tolvana::testing
