// Whole jobs that filter each part of the movie as hard as its content
// needs, on a clip whose first half is clean and whose second half carries
// heavy grain, with the shipped level script: QMtrim, the zone optimiser,
// and the adaptive QMLF filter. The grainy half gets the higher
// level (read from t.txt and from the optimiser's script), and the movie is
// made at its target size.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "road/road_fixture.h"

namespace tolvana {
namespace {

namespace stdfs = std::filesystem;

// 20 s: x264's two passes keep a grainy 10 s clip's size within the
// window no better than by chance.
constexpr int kFrames = 499;
constexpr int kGrainFrom = 250;

// The levels of the first and of the last frame.
struct Ends {
  int first = -1, last = -1;
};

// From the runs of a line that plays runs of frames through a clip of their
// level: `run` finds each, with the groups `level`, `first` and `count`
// (Trim(first,-count)); `levelOf` gives the level of the level group's text.
template <typename LevelOf>
Ends EndsOfRuns(const std::string& text, const std::regex& run, int level, int first, int count, LevelOf levelOf) {
  Ends ends;
  for (std::sregex_iterator at(text.begin(), text.end(), run), end; at != end; ++at) {
    const int from = std::stoi((*at)[first]), frames = std::stoi((*at)[count]);
    if (from == 0) ends.first = levelOf((*at)[level].str());
    if (from + frames == kFrames) ends.last = levelOf((*at)[level].str());
  }
  return ends;
}

// QMtrim's trim line: "C2.Trim(0,-125)++C7.Trim(125,-124)".
Ends TrimLineEnds(const std::string& text) {
  return EndsOfRuns(text, std::regex("C([0-7])\\.Trim\\((\\d+),-(\\d+)\\)"), 1, 2, 3,
                    [](const std::string& k) { return std::stoi(k); });
}

// The zone optimiser's script: "hgavs_clip.Trim(0,-125).RemoveGrain(1) ++ ...",
// each zone's filter one of the level script's.
Ends ZoneEnds(const std::string& text, const std::string& levelScript) {
  std::vector<std::string> filters;
  for (const std::string& line : testing::Lines(testing::ReadFile(levelScript)))
    if (line.size() > 5) filters.push_back(line.substr(5));
  return EndsOfRuns(text, std::regex("hgavs_clip\\.Trim\\((\\d+),-(\\d+)\\)\\.(\\S+)"), 3, 1, 2,
                    [&filters](const std::string& filter) {
                      for (std::size_t k = 0; k < filters.size(); ++k)
                        if (filters[k] == filter) return static_cast<int>(k);
                      return -1;
                    });
}

struct AdaptiveCase {
  const char* what;
  std::vector<std::string> choices;
  bool qmtrim;
  bool zones;
};

std::ostream& operator<<(std::ostream& out, const AdaptiveCase& c) { return out << c.what; }

class AdaptiveRoadTest : public ::testing::TestWithParam<AdaptiveCase>, protected testing::RoadFixture {
 protected:
  void SetUp() override { SetUpFolder(); }
};

TEST_P(AdaptiveRoadTest, GrainGetsTheHigherLevelAndTheMovieItsSize) {
  const AdaptiveCase& c = GetParam();
  const std::string source = Folder() + "/grain.mkv";
  testing::Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-f", "lavfi", "-i",
                   "sine=frequency=440:sample_rate=48000", "-frames:v", std::to_string(kFrames), "-t", "19.96", "-vf",
                   "noise=alls=60:allf=t:enable='gte(n," + std::to_string(kGrainFrom) + ")'", "-pix_fmt", "yuv420p",
                   "-c:v", "ffv1", "-c:a", "ac3", "-ac", "2", source});
  const testing::RunOutput written = WriteJob(source, "2", c.choices);
  ASSERT_EQ(written.exit_code, 0) << written.err;
  const std::string log = RunFinishingJob("grain");
  EXPECT_EQ(log.find("Switched to FFmpeg for Video Encoding!"), std::string::npos) << log;

  const std::string work = Out() + "/temp/";
  if (c.qmtrim) {
    const Ends ends = TrimLineEnds(testing::ReadFile(work + "t.txt"));
    EXPECT_GE(ends.first, 0) << testing::ReadFile(work + "t.txt");
    EXPECT_LT(ends.first, ends.last) << testing::ReadFile(work + "t.txt");
  }
  if (c.zones) {
    const std::string zones = testing::ReadFile(work + "hgavsmovie.avs");
    const Ends ends = ZoneEnds(zones, App() + "/exe/Script/Light_All_Around_Denoise.lvl");
    EXPECT_GE(ends.first, 0) << zones;
    EXPECT_LT(ends.first, ends.last) << zones;
  }
  const std::string movie = Out() + "/grain.mkv";
  ASSERT_TRUE(stdfs::exists(movie)) << log;
  EXPECT_EQ(testing::StreamTypes(movie), "video audio") << "one video track and the sound, nothing else";
  const testing::SizeWindow window = testing::SizeWindowOf(2);
  const double size = static_cast<double>(stdfs::file_size(movie));
  EXPECT_GE(size, window.low) << "the movie is smaller than the accepted window\n" << log;
  EXPECT_LE(size, window.high) << "the movie is larger than the accepted window\n" << log;
  EXPECT_NEAR(testing::DurationSeconds(movie), 19.96, 0.3);
}

// The window lets QMtrim and the zone optimiser be chosen one at a time.
INSTANTIATE_TEST_SUITE_P(Jobs, AdaptiveRoadTest,
                         ::testing::Values(AdaptiveCase{"QMtrim", {"Enable QMtrim=1"}, true, false},
                                           AdaptiveCase{"the zone optimiser", {"Enable HGAVS=1"}, false, true},
                                           AdaptiveCase{"the adaptive QMLF filter",
                                                        {"Filter=QMLF_Adaptive_LVL"},
                                                        false,
                                                        false}));

}  // namespace
}  // namespace tolvana
