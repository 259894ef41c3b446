// The rest of the DVD road, behind the label "long": the second chain with
// the German track first, "All Audio Tracks" with "RIP ALL SUBS", a
// subtitle burnt in, an NTSC 16:9 DVD, and a disc in a drive, its second
// chain ripped.
#include "road/dvd_road.h"

namespace tolvana::testing {
namespace {

INSTANTIATE_TEST_SUITE_P(
    LongJobs, DvdRoadTest,
    ::testing::Values(DvdRoadCase{"the second chain, German then English",
                                  {},
                                  {"PGC to Process=00:00:02", "Audio Track 1=c0: German", "Audio Track 2=80: English"},
                                  1,
                                  {"ger", "eng"},
                                  {880, 440}},
                      DvdRoadCase{"the second chain, all its audio tracks and all its subtitles",
                                  {},
                                  {"PGC to Process=00:00:02", "Audio Track 1=All Audio Tracks",
                                   "Sub Track 1=RIP ALL SUBS"},
                                  1,
                                  {"und", "und"},
                                  {440, 880},
                                  {"eng", "fre"}},
                      DvdRoadCase{"the first chain with its English subtitles burnt in",
                                  {},
                                  {"Sub Track 1=Stream 0 (English)", "Encrust/Burn Subtitles=1"},
                                  0,
                                  {"eng"},
                                  {440},
                                  {},
                                  true},
                      DvdRoadCase{"an NTSC 16:9 DVD, its first chain in English",
                                  {.pal = false, .wide = true},
                                  {},
                                  0,
                                  {"eng"},
                                  {440}},
                      DvdRoadCase{"a DVD in a drive: its second chain ripped, in German",
                                  {},
                                  {"PGC to Process=00:00:02", "Audio Track 1=c0: German"},
                                  1,
                                  {"ger"},
                                  {880},
                                  {},
                                  false,
                                  true}));

}  // namespace
}  // namespace tolvana::testing
