/*
 * Prepares a job on which tests can run whole video steps with the real tools. SetUp gives each
 * test its own copy of the profiles, points the tools and the batch runner at the laid-out program
 * folder and resets the job. The helpers then add a source, a profile or a script, writing to the
 * same test folder and job record, so they need SetUp to have finished. What the steps report is
 * read back from the job log.
 */
#include "video/video_job_window.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

#include "frameserver/io/io_test_support.h"
#include "job/services/job_failure.h"
#include "job/services/job_record.h"
#include "platform/files/files.h"
#include "video/video_globals.h"
#include "video/video_neighbours.h"

namespace tolvana::testing {

// The base class has to run first, because the rest writes to its folder and controls. Without
// TOLVANA_DIST the assertion leaves SetUp at once, before the null pointer could reach dist_, and
// the test body does not run.
void VideoJobTest::SetUp() {
  ScriptFolderTest::SetUp();
  const char* dist = std::getenv("TOLVANA_DIST");
  ASSERT_NE(dist, nullptr);
  dist_ = dist;
  toolsDir = dist_ + "/exe/";
  std::filesystem::copy(dist_ + "/profiles", Folder() + "profiles", std::filesystem::copy_options::recursive);
  // The cache goes into the test's folder, which keeps the user's own cache out of the result.
  setenv("XDG_CACHE_HOME", (Folder() + "cache").c_str(), 1);
  // Batch files run through the laid-out program folder's runner.
  setenv("TOLVANA_APPDIR", dist, 1);
  ClearJobFailure();
  gui::ClearShownMessages();
  ThisJob().bestWidthText.clear();
  ThisJob().encodedSizeBytes = 0;
  ThisJob().encodedVideoFile.clear();
  ThisJob().audio1SizeBytes = ThisJob().audio2SizeBytes = 0;
  ThisJob().subtitleSizeBytes = 0;
  gui::SetText(GadgetEncoder, "X264");
  gui::SetText(GadgetContainer, "MKV");
  gui::SetText(GadgetOutputWidth, "Automatic");
  gui::SetState(GadgetShowEncStats, 0);
  ThisJob().size.totalSizeMbText = "1";
  ThisJob().size.targetSizeBytes = 1024.0f * 1024.0f;
}

void VideoJobTest::UseLetterboxedSource(const std::string& name, int pictureWidth, int pictureHeight, int frameHeight,
                                        int frames, bool noise) {
  const std::string width = std::to_string(pictureWidth), height = std::to_string(pictureHeight);
  const std::string bar = std::to_string((frameHeight - pictureHeight) / 2);
  ThisJob().source.sourcePath = Folder() + name;
  Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=" + width + "x" + height + ":rate=25", "-vf",
          std::string(noise ? "noise=alls=20:allf=t," : "") + "pad=" + width + ":" + std::to_string(frameHeight) +
              ":0:" + bar + ":black",
          "-frames:v", std::to_string(frames), "-pix_fmt", "yuv420p", "-c:v", "ffv1", ThisJob().source.sourcePath});
  ThisJob().source.sourceType = 4;
  ThisJob().source.sourceFilter = 2;
  ThisJob().source.fpsText = "25.000";
  ThisJob().source.frameCountText = std::to_string(frames);
  // Whole seconds only: 60 frames give 2, and fewer than 25 give 0.
  ThisJob().source.durationSeconds = frames / 25;
  ThisJob().source.sourceWidthText = width;
  ThisJob().source.sourceHeightText = std::to_string(frameHeight);
  ThisJob().source.sourceAspect = "4:3";
  ThisJob().autocropLeftText = "0";
  ThisJob().autocropTopText = bar;
  ThisJob().croppedWidthText = width;
  ThisJob().croppedHeightText = height;
  // The log has to name the same crop as the job fields set above.
  WriteWholeFile(ThisJob().workDir + "AutoCrop.log", "Crop(0," + bar + "," + width + "," + height + ")\r\n");
}

// A failed assertion here ends only this helper; the test itself carries on unless it checks for
// the failure.
void VideoJobTest::UseProfile(const std::string& name) {
  ASSERT_TRUE(CopyFile(Folder() + "profiles/X264-profiles/" + name, Folder() + "x264profile.xml")) << name;
}

void VideoJobTest::UseCodecProfile(const std::string& folder, const std::string& workingCopy, const std::string& name) {
  ASSERT_TRUE(CopyFile(Folder() + "profiles/" + folder + "/" + name, Folder() + workingCopy)) << name;
}

void VideoJobTest::UseSmallScript(int frames) {
  MakeVideo(Folder() + "source.mp4", "160x120", frames);
  WriteScript(ThisJob().workDir + "movie.avs", {"FFVideoSource(\"" + Folder() + "source.mp4\")"});
}

std::string VideoJobTest::Log() const { return ReadWholeFile(Folder() + "out/movie.log"); }

}  // namespace tolvana::testing
