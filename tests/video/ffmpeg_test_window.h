#pragma once
// What the tests of the ffmpeg encodes of the source file add to the video
// tests' window: the crop, resize and audio-track controls those encodes read,
// a source with its properties as the job found them, and the tools of the
// laid-out program folder.
#include <string>

#include "video/video_test_window.h"

namespace tolvana::testing {

class FfmpegTest : public VideoTest {
 protected:
  void SetUp() override;

  // Two seconds (50 frames at 25 fps) of 320x240 picture with a stereo tone,
  // FFV1 and PCM in Matroska; taken as the job's source (sourceType 4).
  void MakeSource();
  // A batch line as a test writes it: T/, W/ and "S" stand for the tools
  // folder, the work folder and the quoted source.
  std::string Expected(const std::string& line) const;

  std::string dist_;    // the program folder, ending with "/"
  std::string source_;  // "" until MakeSource
};

}  // namespace tolvana::testing
