#pragma once
// Whole jobs on a DVD: the test DVD (two program chains of 4 s and 2 s, an
// English AC3 track of 440 Hz and a German MP2 track of 880 Hz, chapters)
// copied into the test's folder and chosen as the source by its IFO, the
// chain and the tracks chosen at the window's controls, the job run
// headless, and the movie read back: the chain's frames within one, the
// chosen tracks in their order with their languages, the chain's chapters
// at their times, the chosen subtitles muxed with their languages and
// times. Nothing is written into the DVD's folder.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "road/road_fixture.h"
#include "tools/dvd_standins/test_dvd.h"

namespace tolvana::testing {

struct DvdRoadCase {
  const char* what;
  TestDvdShape shape;
  std::vector<std::string> choices;   // at the window's controls, after the source
  int chain;                          // the chosen chain (0 = the first)
  std::vector<const char*> languages;  // the movie's audio tracks, in order
  std::vector<int> tones;             // their tones (Hz): 440 English, 880 German
  std::vector<const char*> subtitles = {};  // the languages of the movie's subtitle tracks, in order
  bool burnt = false;                       // the first text is burnt into the picture (from 1 s)
  // The DVD is a disc in a drive: mounted (in a mount namespace of the
  // job's own) where the drive list finds an optical drive, and ripped.
  bool drive = false;
  const char* container = "mkv";
};

inline std::ostream& operator<<(std::ostream& out, const DvdRoadCase& c) { return out << c.what; }

class DvdRoadTest : public ::testing::TestWithParam<DvdRoadCase>, protected RoadFixture {
 protected:
  // A tools tree of the test's own: the analysis writes chapters.txt there.
  void SetUp() override { SetUpFolder("chapters.txt"); }
};

// A DVD that cannot make a movie: the job fails with its reason.
struct DvdFailureCase {
  const char* what;
  void (*spoil)(const std::string& videoTs);
  const char* failure;  // what "Job FAILED: " is followed by
  const char* reason;   // what the tool said, later on that line; <dvd> for the DVD's VIDEO_TS folder
};

inline std::ostream& operator<<(std::ostream& out, const DvdFailureCase& c) { return out << c.what; }

class DvdFailureRoadTest : public ::testing::TestWithParam<DvdFailureCase>, protected RoadFixture {
 protected:
  void SetUp() override { SetUpFolder("chapters.txt"); }
};

}  // namespace tolvana::testing
