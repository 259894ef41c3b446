#pragma once
// What the tests of whole video steps share: the real main window in a
// program folder of its own (ScriptFolderTest), the tools, profiles and
// batch runner of the laid-out program folder, and a letterboxed source as
// the analysis left it.
#include <string>

#include "avisynth/script_test_fixture.h"

namespace tolvana::testing {

class VideoJobTest : public ScriptFolderTest {
 protected:
  void SetUp() override;

  // `frames` frames at 25 fps of a pictureWidth x pictureHeight picture with
  // black bars above and below in a frame frameHeight high (FFV1 in
  // Matroska, with moving noise when asked), taken as the job's source
  // (sourceType 4, 4:3) with its sizes, frame count and crop as the analysis
  // found them (AutoCrop.log too).
  void UseLetterboxedSource(const std::string& name, int pictureWidth, int pictureHeight, int frameHeight, int frames,
                            bool noise);
  // Copies a shipped x264 profile to the working copy.
  void UseProfile(const std::string& name);
  // Copies a shipped profile of a codec's folder ("XviD-profiles") to its working copy ("xvidprofile.xml").
  void UseCodecProfile(const std::string& folder, const std::string& workingCopy, const std::string& name);
  // movie.avs in the work folder playing `frames` frames of a 160 x 120 picture at 25 fps.
  void UseSmallScript(int frames);

  // The job log so far.
  std::string Log() const;
  bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }

  std::string dist_;  // the program folder
};

}  // namespace tolvana::testing
