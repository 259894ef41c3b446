// The logs that the analysis scripts write while x264 reads them through
// libavisynth.so (the source probe's frame.txt and AutoCrop.log, the
// interlace analysis's interlaced.log and ff_interlace.log, in a job and in
// the "Test Deint" run) are the same, line for line, when the frameserver
// reads ahead with eight threads as with one.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "avisynth/autocrop_analysis.h"
#include "generated_media.h"
#include "job/intake/intake_window.h"
#include "job/interlace/interlace_analysis.h"
#include "job/services/job_record.h"
#include "platform/files/files.h"

namespace tolvana {
namespace {

class AnalysisLogsThreads : public testing::IntakeWindowTest {
 protected:
  void TearDown() override {
    unsetenv("TOLVANA_FRAME_THREADS");
    IntakeWindowTest::TearDown();
  }

  // The logs of every analysis of the source with `threads` frame threads.
  std::map<std::string, std::string> Analyse(const std::string& threads) {
    setenv("TOLVANA_FRAME_THREADS", threads.c_str(), 1);
    std::map<std::string, std::string> logs;
    ThisJob().source.sourceType = 4;
    ThisJob().source.sourceFilter = 2;
    ThisJob().assumeFpsRate.clear();
    AnalyseSourceAndAutocrop();
    for (const char* name : {"frame.txt", "AutoCrop.log"}) logs[name] = testing::ReadAll(ThisJob().workDir + name);
    ThisJob().deinterlaceCode = "";
    gui::SetText(GadgetDeinterlacer, "AUTO");
    AnalyseInterlacing();
    for (const char* name : {"interlaced.log", "ff_interlace.log"}) {
      logs[std::string("job ") + name] = testing::ReadAll(ThisJob().workDir + name);
      DeleteFile(ThisJob().workDir + name);
    }
    RunInterlaceTest(0);
    ThisJob().workDir = outputDir + "temp/";
    for (const char* name : {"interlaced.log", "ff_interlace.log"}) {
      logs[std::string("test ") + name] = testing::ReadAll(ThisJob().workDir + name);
      DeleteFile(ThisJob().workDir + name);
    }
    for (const char* name : {"frame.txt", "AutoCrop.log"}) DeleteFile(ThisJob().workDir + name);
    return logs;
  }
};

TEST_F(AnalysisLogsThreads, AreTheSameWithOneThreadAndWithEight) {
  // An interlaced picture (top field first, made from 50 frames a second)
  // with grain, moving, in black bars: every log has lines to compare.
  ThisJob().source.sourcePath = source + "movie.mkv";
  const testing::RunResult made = testing::Run(
      {"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
       "testsrc2=size=320x180:rate=50,noise=alls=16:allf=t,pad=320:240:0:30:black,tinterlace=interleave_top,"
       "setfield=tff,format=yuv420p",
       "-frames:v", "150", "-c:v", "ffv1", "-y", ThisJob().source.sourcePath});
  ASSERT_EQ(made.code, 0) << made.err;

  const std::map<std::string, std::string> one = Analyse("1");
  const std::map<std::string, std::string> eight = Analyse("8");
  for (const auto& [name, text] : one) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text, eight.at(name));
  }
  // The job's combing script measures every frame.
  const std::string& combing = one.at("job interlaced.log");
  EXPECT_EQ(std::count(combing.begin(), combing.end(), '\n'), 150);
}

}  // namespace
}  // namespace tolvana
