// The AVI road of the default run: XviD and MP3 through the window's AVI
// muxer (the others and more tracks behind "long": avi_road_long_test.cpp).
#include "road/avi_road.h"

namespace tolvana::testing {
namespace {

TEST_P(AviRoadTest, MakesTheAviWithItsSoundOnThePicture) { RunCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Jobs, AviRoadTest,
                         ::testing::Values(AviRoadCase{"XviD at a constant quality and MP3 through VirtualDubMod",
                                                       1,
                                                       {"Set encoding mode=XviD", "Encoding Profiles=Constant_Quality.xml", "Audio Codec 1=Lame"},
                                                       "mpeg4 mp3",
                                                       "Using VirtualDubMod for Muxing!"}));

}  // namespace
}  // namespace tolvana::testing
