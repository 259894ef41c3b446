// One real interlace analysis in a job's work folder: a generated progressive
// source played through the x264 shim and the frameserver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "avisynth/avisynth_globals.h"
#include "generated_media.h"
#include "job/intake/intake_window.h"
#include "job/interlace/interlace_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "platform/files/files.h"

namespace tolvana {
namespace {

class InterlaceRun : public testing::IntakeWindowTest {};

// Runs the whole analysis and checks what it leaves behind: the decision in the log and the job
// record, the two measurement logs and the files in the work folder.
TEST_F(InterlaceRun, ProgressiveSourceIsDeclaredProgressive) {
  // Frames that move all over from one to the next, never combed.
  ThisJob().source.sourcePath = source + "movie.mkv";
  const testing::RunResult made = testing::Run({"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                                "testsrc2=size=320x240:rate=25:duration=4,format=yuv420p", "-c:v",
                                                "ffv1", "-y", ThisJob().source.sourcePath});
  ASSERT_EQ(made.code, 0) << made.err;
  // Type 4 with filter 2 is read through FFVideoSource from the source path itself.
  ThisJob().source.sourceType = 4;
  ThisJob().source.sourceFilter = 2;
  // Four seconds at 25 pictures a second. With so few frames both scripts read the whole source
  // and do not sample it.
  ThisJob().source.frameCountText = "100";
  ThisJob().source.fpsText = "25.000";
  ThisJob().assumeFpsRate = "25,1";
  ThisJob().deinterlaceCode = "";
  gui::SetText(GadgetDeinterlacer, "AUTO");
  // The decision depends on this choice, so the test stops here if the gadget did not take it.
  ASSERT_EQ(gui::GetText(GadgetDeinterlacer), "AUTO");

  AnalyseInterlacing();

  std::vector<std::string> messages;
  for (const std::string& line : ReadTextLines(JobLogPath())) messages.push_back(line.substr(9));
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), "The Movie is declared to progressive") << testing::ReadAll(JobLogPath());
  EXPECT_EQ(ThisJob().deinterlaceCode, "0");
  // A hundred frames make at most 20 sections of five. A run with a still frame costs six lines,
  // so the exact number is left open.
  EXPECT_GT(ThisJob().interlace.analysedSections, 10);
  EXPECT_EQ(ThisJob().interlace.progressiveSections, ThisJob().interlace.analysedSections);
  // Progressive content has no field order of its own; it only matters that one was settled on.
  EXPECT_NE(ThisJob().fieldOrder, "unk");
  // One line for each frame of the source.
  EXPECT_EQ(ReadTextLines(ThisJob().workDir + "interlaced.log").size(), 100u);
  EXPECT_FALSE(ReadTextLines(ThisJob().workDir + "ff_interlace.log").empty());
  // The encodes only serve to play the scripts and are removed afterwards, while the scripts stay.
  EXPECT_FALSE(FileExists(ThisJob().workDir + "createautodeintmovie.mp4"));
  EXPECT_FALSE(FileExists(ThisJob().workDir + "autodeint_ff_movie.mp4"));
  EXPECT_TRUE(FileExists(ThisJob().workDir + "createautodeintmovie.avs"));
  EXPECT_TRUE(FileExists(ThisJob().workDir + "autodeint_ff_movie.avs"));
}

}  // namespace
}  // namespace tolvana
