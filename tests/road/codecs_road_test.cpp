// One job for each video codec besides x264, in a container the lists offer
// it in (the others behind the label "long": codecs_road_long_test.cpp).
#include "road/codecs_road.h"

namespace tolvana::testing {
namespace {

TEST_P(CodecRoadTest, MakesTheMovieWithTheChosenCodec) { RunCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Codecs, CodecRoadTest,
    ::testing::Values(CodecRoadCase{"XviD, two passes, in MKV",
                                    {"Set encoding mode=XviD", "Encoding Profiles=2_Pass_Balanced.xml"},
                                    "movie.mkv",
                                    "mpeg4",
                                    3},
                      CodecRoadCase{"DivX, two passes, in MKV",
                                    {"Set encoding mode=DivX", "Encoding Profiles=2_Pass_Balanced.xml"},
                                    "movie.mkv",
                                    "mpeg4",
                                    3},
                      CodecRoadCase{"DivX264, two passes, in MKV",
                                    {"Set encoding mode=DivXH264", "Encoding Profiles=2_Pass_Balanced.xml"},
                                    "movie.mkv",
                                    "h264",
                                    3},
                      // One pass on 10 s: its size is not held to the window.
                      CodecRoadCase{"WMV, one pass, in WMV",
                                    {"Container=WMV", "Set encoding mode=WMV", "Encoding Profiles=1_Pass_WMV9.xml"},
                                    "movie.wmv",
                                    "wmv2",
                                    0,
                                    "",
                                    1,
                                    false}));

}  // namespace
}  // namespace tolvana::testing
