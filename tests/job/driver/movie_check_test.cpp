// The movie check: what it reads of ffmpeg's copy of a movie, and how many
// audio streams the job's choices ask for.
#include "job/movie_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/state/gadgets.h"
#include "job/job_test_window.h"
#include "platform/gui/gui.h"

namespace tolvana {
namespace {

struct ReadingCase {
  const char* what;
  const char* printed;
  int video;
  int audio;
  double seconds;
};

const ReadingCase readingCases[] = {
    {"video and two audio streams, copied to the end",
     "Input #0, matroska,webm, from 'movie.mkv':\n"
     "  Duration: 00:00:09.96, start: 0.000000, bitrate: 1684 kb/s\n"
     "  Stream #0:0: Video: h264 (High), yuv420p(progressive), 624x352, 25 fps\n"
     "  Stream #0:1(eng): Audio: aac (LC), 48000 Hz, stereo, fltp (default)\n"
     "  Stream #0:2(ita): Audio: ac3, 44100 Hz, stereo, fltp\n"
     "Output #0, null, to 'pipe:':\n"
     "  Stream #0:0: Video: h264 (High), yuv420p(progressive), 624x352, q=2-31, 25 fps\n"
     "  Stream #0:1(eng): Audio: aac (LC), 48000 Hz, stereo, fltp (default)\n"
     "frame=  100 fps=0.0 q=-1.0 size=N/A time=00:00:04.00 bitrate=N/A speed= 8x\r"
     "frame=  249 fps=0.0 q=-1.0 Lsize=N/A time=00:00:09.96 bitrate=N/A speed=9.1x\n",
     1, 2, 9.96},
    {"a silent movie", "  Stream #0:0: Video: h264, yuv420p, 480x272\nframe= 25 time=00:00:01.00 bitrate=N/A\n", 1, 0,
     1.0},
    {"a movie that ends early", "  Stream #0:0: Video: h264\n  Stream #0:1: Audio: mp3\nsize=N/A time=00:01:02.50 \n",
     1, 1, 62.5},
    {"nothing readable", "movie.mkv: Invalid data found when processing input\n", 0, 0, 0},
    {"a time that is not one", "  Stream #0:0: Video: h264\ntime=N/A bitrate=N/A\n", 1, 0, 0},
};

TEST(MovieCheck, ReadsTheStreamsAndHowFarTheCopyGot) {
  for (const ReadingCase& c : readingCases) {
    SCOPED_TRACE(c.what);
    const MovieReading reading = ReadMovieLines(c.printed);
    EXPECT_EQ(reading.videoStreams, c.video);
    EXPECT_EQ(reading.audioStreams, c.audio);
    EXPECT_DOUBLE_EQ(reading.seconds, c.seconds);
  }
}

struct ChoiceCase {
  const char* what;
  std::vector<std::string> items;  // the items of both track lists
  int track1;
  int track2;
  int streams;
};

const ChoiceCase choiceCases[] = {
    {"no audio", {"NONE", "aac, 48000 Hz", "All Audio Tracks"}, 0, 0, 0},
    {"the first track", {"NONE", "aac, 48000 Hz", "All Audio Tracks"}, 1, 0, 1},
    {"two tracks", {"NONE", "aac, 48000 Hz", "ac3, 44100 Hz", "All Audio Tracks"}, 1, 2, 2},
    {"one stream twice", {"NONE", "aac, 48000 Hz", "All Audio Tracks"}, 1, 1, 2},
    {"all of three", {"NONE", "aac", "ac3", "mp3", "All Audio Tracks"}, 4, 0, 3},
    {"all of a source without sound", {"NONE", "All Audio Tracks"}, 1, 0, 0},
};

class ChosenAudioTest : public ::testing::Test {
 protected:
  // The track lists as the main window has them: combos.
  void SetUp() override {
    testing::BuildJobTestWindow();
    gui::CreateCombo(GadgetAudioTrack1, WindowMain, 500, 0, 100, 20);
    gui::CreateCombo(GadgetAudioTrack2, WindowMain, 500, 30, 100, 20);
  }
  void TearDown() override { testing::CloseJobTestWindow(); }
};

TEST_F(ChosenAudioTest, CountsTheStreamsTheChoicesAskFor) {
  for (const ChoiceCase& c : choiceCases) {
    SCOPED_TRACE(c.what);
    for (const int combo : {GadgetAudioTrack1, GadgetAudioTrack2}) {
      gui::ClearItems(combo);
      for (const std::string& item : c.items) gui::AddItem(combo, -1, item);
    }
    gui::SetState(GadgetAudioTrack1, c.track1);
    gui::SetState(GadgetAudioTrack2, c.track2);
    EXPECT_EQ(ChosenAudioStreams(), c.streams);
  }
}

}  // namespace
}  // namespace tolvana
