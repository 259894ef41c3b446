// The kinds of source of the default run: a Windows Media file and an Ogg
// Media file (road/source_kinds_road.h).
#include "road/source_kinds_road.h"

namespace tolvana::testing {
namespace {

INSTANTIATE_TEST_SUITE_P(
    Jobs, SourceKindsRoadTest,
    ::testing::Values(KindCase{"WMV (WMV2 and WMA2): its sound in the movie",
                               "lecture.wmv",
                               {"-c:v", "wmv2", "-b:v", "1500k", "-c:a", "wmav2", "-b:a", "128k"},
                               {},
                               JobEdit::None,
                               "video audio",
                               "aac",
                               15},
                      KindCase{"OGM (Theora and Vorbis): the source as its own track",
                               "travel.ogm",
                               {"-c:v", "libtheora", "-q:v", "7", "-c:a", "libvorbis", "-q:a", "4", "-f", "ogg"},
                               {},
                               JobEdit::None,
                               "video audio",
                               "aac",
                               15}));

}  // namespace
}  // namespace tolvana::testing
