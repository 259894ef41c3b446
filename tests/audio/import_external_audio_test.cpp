// The audio files a user chose for the tracks of an index project, an
// elementary video or a script: each copied into the work folder (two of one
// name from two folders keep their own copies), the copies converted as the
// tracks whose choice is not "NONE", and a file that cannot be copied
// failing the job without a conversion of its track.
#include "job/mpeg/import_external_audio.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "audio/audio_test_window.h"
#include "frameserver/io/io_test_support.h"
#include "job/services/job_failure.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "platform/gui/gui.h"

namespace tolvana::testing {
namespace {

namespace stdfs = std::filesystem;

struct ImportCase {
  const char* what;
  const char* file1;  // under the source folder ("" none); "-" missing
  const char* file2;
  const char* input1;  // audioInput1 afterwards
  const char* input2;
  bool script1;  // track 1 converted (its script written)
  bool script2;
  bool fails;
};

const ImportCase importCases[] = {
    {"one file for track 1", "a/x DELAY 40ms.ac3", "", "x DELAY 40ms.ac3", "", true, false, false},
    {"a file for each track", "a/x.ac3", "a/y.mp2", "x.ac3", "y.mp2", true, true, false},
    {"two files of one name", "a/x.ac3", "b/x.ac3", "x.ac3", "2 x.ac3", true, true, false},
    {"one file for both tracks", "a/x.ac3", "a/x.ac3", "x.ac3", "x.ac3", true, true, false},
    {"a file that is gone", "-", "a/y.mp2", "gone.ac3", "y.mp2", false, true, true},
};

class ImportExternalAudioTest : public AudioTrackTest, public ::testing::WithParamInterface<ImportCase> {
 protected:
  // The path of a file of the case under the source folder, made with its own bytes.
  std::string Chosen(const std::string& file) {
    if (file.empty()) return "";
    if (file == "-") return sourceDir + "gone.ac3";
    const std::string path = sourceDir + file;
    stdfs::create_directories(stdfs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << "bytes of " << file;
    return path;
  }
};

TEST_P(ImportExternalAudioTest, CopiesTheFilesAndConvertsTheirTracks) {
  const ImportCase& c = GetParam();
  ThisJob().source.sourceType = 9;
  ClearJobFailure();
  externalAudio1 = Chosen(c.file1);
  externalAudio2 = Chosen(c.file2);
  gui::SetText(GadgetAudioTrack1, externalAudio1.empty() ? "NONE" : externalAudio1);
  gui::SetText(GadgetAudioTrack2, externalAudio2.empty() ? "NONE" : externalAudio2);
  ThisJob().audioInput2 = "";
  ImportExternalAudio();
  EXPECT_EQ(ThisJob().audioInput1, c.input1);
  EXPECT_EQ(ThisJob().audioInput2, c.input2);
  if (c.file1 != std::string("-") && *c.file1)
    EXPECT_EQ(ReadFile(ThisJob().workDir + c.input1), std::string("bytes of ") + c.file1);
  if (*c.file2) EXPECT_EQ(ReadFile(ThisJob().workDir + c.input2), std::string("bytes of ") + c.file2);
  EXPECT_EQ(WorkFileExists("mkvmaudio.avs"), c.script1);
  EXPECT_EQ(WorkFileExists("mkvmaudio2.avs"), c.script2);
  EXPECT_EQ(RunningJobFailureText().find("Cannot copy the audio file") != std::string::npos, c.fails)
      << RunningJobFailureText();
  ClearJobFailure();
}

INSTANTIATE_TEST_SUITE_P(Files, ImportExternalAudioTest, ::testing::ValuesIn(importCases),
                         [](const ::testing::TestParamInfo<ImportCase>& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace tolvana::testing
