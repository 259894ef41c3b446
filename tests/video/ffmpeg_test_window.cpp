/*
 * Gives the tests of the ffmpeg encodes a window and a job in a known state. SetUp comes first: it
 * extends the video tests' window, takes the tools from the laid-out program folder and fills the
 * job record with the properties of a 320x240 clip. MakeSource then encodes a clip that matches
 * those numbers and enters its path in the job. Expected expands a test's short batch line from
 * the same folders and path, so it has to be called after they are set.
 */
#include "video/ffmpeg_test_window.h"

#include <cstdlib>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "avisynth/avisynth_globals.h"
#include "frameserver/io/io_test_support.h"
#include "job/job_stages.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "platform/gui/gui.h"
#include "video/video_globals.h"

namespace tolvana::testing {

namespace {

constexpr int textControls[] = {GadgetResizer,    GadgetCropLeft,    GadgetCropTop,     GadgetCropRight,
                                GadgetCropBottom, GadgetManualWidth, GadgetManualHeight};
constexpr int checkBoxes[] = {GadgetManualCropResize, GadgetManualCrop};

}  // namespace

void FfmpegTest::SetUp() {
  VideoTest::SetUp();
  const char* dist = std::getenv("TOLVANA_DIST");
  // A missing variable ends SetUp here, before the null pointer can reach std::string.
  ASSERT_NE(dist, nullptr);
  dist_ = std::string(dist) + "/";
  toolsDir = dist_ + "exe/";
  // The batch files run through the runners of the program folder.
  setenv("TOLVANA_APPDIR", dist, 1);
  setenv("NUMBER_OF_PROCESSORS", "2", 1);
  ThisJob().unavailableStage.clear();
  int y = 500;
  for (const int control : textControls) gui::CreateString(control, WindowMain, 500, y++, 100, 20, "");
  for (const int control : checkBoxes) gui::CreateCheckBox(control, WindowMain, 600, y++, 100, 20, "");
  gui::CreateCombo(GadgetAudioTrack1, WindowMain, 700, 0, 100, 20);
  for (const char* item : {"NONE", "Track 1", "Track 2"}) gui::AddItem(GadgetAudioTrack1, -1, item);
  gui::SetState(GadgetAudioTrack1, 1);
  gui::SetText(GadgetResizer, "Spline36Resize");
  gui::SetText(GadgetOutputWidth, "Automatic");
  ThisJob().source.sourceType = 4;
  ThisJob().source.sourceAspect = "4:3";
  ThisJob().source.sourceWidthText = "320";
  ThisJob().source.sourceHeightText = "240";
  ThisJob().source.fpsText = "25.000";
  ThisJob().source.frameCountText = "50";
  // 50 frames at 25 fps last 2 seconds; these values have to agree with each other and with the
  // clip that MakeSource encodes.
  ThisJob().source.durationSeconds = 2;
  ThisJob().deinterlaceCode = "0";
  ThisJob().autocropLeftText.clear();
  ThisJob().autocropTopText.clear();
  ThisJob().ffmpegPictureOptions.clear();
  ThisJob().ffmpegAudioOptions.clear();
}

void FfmpegTest::MakeSource() {
  source_ = dir_ + "source.mkv";
  // The sine input has no end of its own: -frames:v stops the picture after 50 frames and
  // -shortest ends the tone with it.
  Ffmpeg({"-f",        "lavfi", "-i",        "testsrc2=size=320x240:rate=25",
          "-f",        "lavfi", "-i",        "sine=frequency=440:sample_rate=48000",
          "-frames:v", "50",    "-pix_fmt",  "yuv420p",
          "-c:v",      "ffv1",  "-c:a",      "pcm_s16le",
          "-ac",       "2",     "-shortest", source_});
  ThisJob().source.sourcePath = source_;
}

// In one pass over the line, so that a folder whose name holds a placeholder
// (a temporary folder ending in "W") is not substituted again.
std::string FfmpegTest::Expected(const std::string& line) const {
  const std::pair<std::string, std::string> placeholders[] = {
      {"T/", toolsDir}, {"W/", ThisJob().workDir}, {"\"S\"", "\"" + ThisJob().source.sourcePath + "\""}};
  std::string expected;
  for (std::size_t at = 0; at < line.size();) {
    bool replaced = false;
    // The first placeholder that matches at this position wins, even inside a word: OUT/ becomes
    // OU followed by the tools folder.
    for (const auto& [placeholder, value] : placeholders)
      if (line.compare(at, placeholder.size(), placeholder) == 0) {
        expected += value;
        at += placeholder.size();
        replaced = true;
        break;
      }
    if (!replaced) expected += line[at++];
  }
  return expected;
}

}  // namespace tolvana::testing
