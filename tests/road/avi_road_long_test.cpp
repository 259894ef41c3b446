// The AVI road behind the label "long": the other codec and audio codecs,
// and two tracks.
#include "road/avi_road.h"

namespace tolvana::testing {
namespace {

// A failed ASSERT inside RunCase returns from RunCase alone, so steps added after this call would
// still run.
TEST_P(AviRoadTest, MakesTheAviWithItsSoundOnThePicture) { RunCase(GetParam()); }

// The second case's .mpg source makes RunCase write an AC3 and an MP2 track. They must come out as
// MP3 and AC3 in that order, so tracks merely copied would read "mpeg4 ac3 mp2" and fail.
INSTANTIATE_TEST_SUITE_P(
    LongJobs, AviRoadTest,
    ::testing::Values(AviRoadCase{"DivX in two passes and AC3 through VirtualDubMod",
                                  1,
                                  {"Set encoding mode=DivX", "Encoding Profiles=2_Pass_Balanced.xml",
                                   "Audio Codec 1=AC3"},
                                  "mpeg4 ac3",
                                  "Using VirtualDubMod for Muxing!"},
                      AviRoadCase{"XviD at a constant quality from a program stream's two tracks, as MP3 and AC3, through VirtualDubMod",
                                  2,
                                  {"Set encoding mode=XviD", "Encoding Profiles=Constant_Quality.xml",
                                   "Audio Track 1=80", "Audio Track 2=c0", "Audio Codec 1=Lame",
                                   "Audio Codec 2=AC3"},
                                  "mpeg4 mp3 ac3",
                                  "Using VirtualDubMod for Muxing!",
                                  "movie.mpg"}));

}  // namespace
}  // namespace tolvana::testing
