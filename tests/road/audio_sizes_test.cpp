// The audio sizes of a job: what the converted audio in the work folder
// takes from the target size.
#include "job/audio_sizes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "job/job_test_window.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "platform/gui/gui.h"
#include "video/video_neighbours.h"

namespace tolvana {
namespace {

using testing::BuildJobTestWindow;
using testing::CloseJobTestWindow;
using testing::MakeTempFolder;
using testing::RemoveTempFolder;
using testing::WriteFileBytes;

// One row holds what the job finds (the chosen track, the two output names, the files in the
// folder) and the two sizes it must end with.
struct AudioSizesCase {
  const char* what;
  const char* track1;                              // GadgetAudioTrack1
  const char* output1;                             // audioOutput1
  const char* output2;                             // audioOutput2
  std::vector<std::pair<const char*, int>> files;  // work folder files and their sizes
  // The expected first size is -1 when no audio is chosen.
  float audio1;
  // The expected second size is 1 when no second file was measured, and 0 when the first size
  // already covers all the audio.
  float audio2;
};

std::ostream& operator<<(std::ostream& out, const AudioSizesCase& c) { return out << c.what; }

class AudioSizesTest : public ::testing::TestWithParam<AudioSizesCase> {
 protected:
  void SetUp() override {
    BuildJobTestWindow();
    // The test appends file names straight to this path, so it has to end in a separator.
    ThisJob().workDir = MakeTempFolder("audio-sizes");
    ThisJob().source.sourceType = 4;
  }
  // The folder goes first, while the job record still holds its path.
  void TearDown() override {
    RemoveTempFolder(ThisJob().workDir);
    CloseJobTestWindow();
  }
};

TEST_P(AudioSizesTest, SetsBothSizesFromTheWorkFolder) {
  const AudioSizesCase& c = GetParam();
  gui::SetText(GadgetAudioTrack1, c.track1);
  ThisJob().audioOutput1 = c.output1;
  ThisJob().audioOutput2 = c.output2;
  // Only the length of a file matters here, so the content is filler.
  for (const auto& [name, size] : c.files) WriteFileBytes(ThisJob().workDir + name, std::string(size, 'a'));
  // No case expects 12345, so a size that the call leaves unwritten fails the comparison instead
  // of passing on an old value.
  ThisJob().audio1SizeBytes = 12345;
  ThisJob().audio2SizeBytes = 12345;

  MeasureAudioSizes();

  EXPECT_FLOAT_EQ(ThisJob().audio1SizeBytes, c.audio1);
  EXPECT_FLOAT_EQ(ThisJob().audio2SizeBytes, c.audio2);
}

// The sums show which files count: 15000 + 12000 + 3000 gives 30000 without the 400 bytes of
// movie.avs, and 30000 + 20000 gives 50000 with the upper-case .WAV in and notes.txt out. A first
// track of 20000 bytes stands alone, while one of 5000 makes the folder's audio be summed, 5000 +
// 3000 = 8000, with the second size at 0 so that nothing is counted twice.
INSTANTIATE_TEST_SUITE_P(
    Tracks, AudioSizesTest,
    ::testing::Values(
        AudioSizesCase{"first track only: a missing second track counts 1 byte",
                       "1",
                       "audio1.mp4",
                       "",
                       {{"audio1.mp4", 20000}},
                       20000,
                       1},
        AudioSizesCase{"both tracks: the second is counted 2 bytes over",
                       "1",
                       "audio1.mp4",
                       "audio2.mp4",
                       {{"audio1.mp4", 20000}, {"audio2.mp4", 5000}},
                       20000,
                       5002},
        AudioSizesCase{"all audio tracks: every audio*.* file, no second track",
                       "All Audio Tracks",
                       "audio1.mp4",
                       "audio2.mp4",
                       {{"audio1.mp4", 15000}, {"audio2.ac3", 12000}, {"audio3.mp3", 3000}, {"movie.avs", 400}},
                       30000,
                       0},
        AudioSizesCase{"first track under another name: the audio files of the folder",
                       "1",
                       "audio1.mp4",
                       "",
                       {{"movie.ac3", 30000}, {"dub.WAV", 20000}, {"movie.avs", 400}, {"notes.txt", 900}},
                       50000,
                       0},
        AudioSizesCase{"a small first track: every audio file, the second one included",
                       "1",
                       "audio1.mp4",
                       "audio2.mp4",
                       {{"audio1.mp4", 5000}, {"audio2.mp4", 3000}},
                       8000,
                       0},
        AudioSizesCase{"no audio chosen: nothing is looked for", "NONE", "", "", {{"movie.ac3", 30000}}, -1, 1}));

}  // namespace
}  // namespace tolvana
