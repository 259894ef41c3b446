// The side roads behind the label "long": HCenc in M2TS and WMV of a source
// without sound (road/side_roads.h).
#include "road/side_roads.h"

namespace tolvana::testing {
namespace {

INSTANTIATE_TEST_SUITE_P(
    LongJobs, SideRoadTest,
    ::testing::Values(SideRoadCase{"HCenc in M2TS, width 480",
                                   Source::PictureAndTone,
                                   "movie.mkv",
                                   {"Container=M2TS", "Shortcut=Ctrl+F10", "Set encoding mode=HCenc", "Width=480"},
                                   "movie.m2ts",
                                   "mpeg2video aac",
                                   {"Selected Encoder:        HCenc"}},
                      SideRoadCase{"WMV of a source without sound, through its filters",
                                   Source::PictureAlone,
                                   "silent.mkv",
                                   {"Container=WMV", "Set encoding mode=WMV", "Width=480"},
                                   "silent.wmv",
                                   "wmv2",
                                   {"HasAudio(audio) ? AudioDub(audio,last) : last"}}));

}  // namespace
}  // namespace tolvana::testing
