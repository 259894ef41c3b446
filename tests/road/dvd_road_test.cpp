// The DVD road in the default run: one job from a DVD folder (its first
// chain, both tracks, a subtitle track), and the DVDs that cannot make a
// movie.
#include <filesystem>

#include "road/dvd_road.h"

namespace tolvana::testing {
namespace {

// No choice names the first audio track, yet English is expected ahead of the German one chosen as
// track 2. Chain 0 also makes the test expect a second chapter besides the one at 0.
INSTANTIATE_TEST_SUITE_P(Jobs, DvdRoadTest,
                         ::testing::Values(DvdRoadCase{"a DVD folder: the first chain, English then German, "
                                                       "French subtitles",
                                                       {},
                                                       {"Audio Track 2=c0: German", "Sub Track 1=Stream 1 (French)"},
                                                       0,
                                                       {"eng", "ger"},
                                                       {440, 880},
                                                       {"fre"}}));

// Each spoil function works on the test's own copy and runs before the folder is listed, so its
// damage is not taken for something the job wrote. The failure text must follow "Job FAILED: "
// directly, and the reason must stand on that same line.
INSTANTIATE_TEST_SUITE_P(
    BadInput, DvdFailureRoadTest,
    ::testing::Values(
        DvdFailureCase{"an IFO cut short, and its backup too",
                       [](const std::string& videoTs) {
                         // This is a cut only while the file is longer than 7000 bytes;
                         // resize_file would lengthen a shorter one.
                         std::filesystem::resize_file(videoTs + "/VTS_01_0.IFO", 7000);
                         // The backup is cut as well, since the expected reason says that neither
                         // copy could be read.
                         std::filesystem::resize_file(videoTs + "/VTS_01_0.BUP", 7000);
                       },
                       "source classification: the source analysis failed: vstrip_ifo.exe wrote no ",
                       ": vstrip_ifo: cannot read VTS_01_0.IFO of <dvd> (missing, cut short or damaged, and so is its "
                       "backup)"},
        DvdFailureCase{"the title's VOB missing",
                       [](const std::string& videoTs) { std::filesystem::remove(videoTs + "/VTS_01_1.VOB"); },
                       "indexing, demuxing and audio conversion: pgcdemux.exe wrote no ",
                       ": pgcdemux: cannot open the VOB files of the title set (VTS_01_1.VOB and on) of <dvd>: a VOB "
                       "is missing or cut short"}));

}  // namespace
}  // namespace tolvana::testing
