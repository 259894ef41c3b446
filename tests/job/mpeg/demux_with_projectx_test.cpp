// DemuxWithProjectX: the stream selection of its command line, and the demux
// of a transport stream analysed as the window analyses it, by the ProjectX
// of the program folder, into the work folder; and the tracks' files that
// DGIndex demuxed, found by their PIDs.
#include "job/mpeg/demux_with_projectx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated_media.h"
#include "intake_window.h"
#include "job/intake/source_classification.h"
#include "job/mpeg/demuxed_audio.h"
#include "job/services/job_failure.h"
#include "job/services/job_record.h"

namespace tolvana {
namespace {

using testing::NamesIn;
using testing::ReadAll;

TEST(ProjectXIdSwitch, NamesTheVideoAndTheChosenTracks) {
  struct Case {
    const char* track1;
    const char* track2;
    const char* idSwitch;
  };
  const Case cases[] = {
      {"PID 0110,  AC3 Audio Stream 0, 2ch", "PID 0111, MPEG Audio Stream 1, 2ch", "-id 0x1011,0x0110,0x0111"},
      {"PID 0110,  AC3 Audio Stream 0, 2ch", "NONE", "-id 0x1011,0x0110"},
      // No track: every stream (their files are not converted).
      {"NONE", "NONE", ""},
      {"NONE", "/music/score.avs", ""},
      // A lone second track: its stream alone.
      {"NONE", "PID 0111, MPEG Audio Stream 1, 2ch", "-id 0x1011,0x0111"},
      // An audio script of the user's own is no stream of the source.
      {"/music/score.avs", "PID 0111, MPEG Audio Stream 1, 2ch", "-id 0x1011,0x0111"},
      {"/music/score.avs", "NONE", "-id 0x1011"},
      {"All Audio Tracks", "PID 0111, MPEG Audio Stream 1, 2ch", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProjectXIdSwitch("1011", c.track1, c.track2), c.idSwitch) << c.track1 << " / " << c.track2;
}

class ProjectXDemux : public testing::IntakeWindowTest {
 protected:
  // A transport stream of MPEG-2 video (PID 0x100) and two MPEG audio
  // tracks (PIDs 0x101 and 0x102), analysed: the survey lists its tracks.
  void SetUp() override {
    IntakeWindowTest::SetUp();
    std::string error;
    ASSERT_TRUE(testing::MakeMedia({"rec.m2t", "25", "4:3", 2, {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "mpegts"}},
                                   source, error))
        << error;
    ThisJob().source.sourcePath = source + "rec.m2t";
    gui::SetText(GadgetSourceFile, ThisJob().source.sourcePath);
    AnalyseSource();
    ASSERT_EQ(ThisJob().source.videoPid, "0100");
    ASSERT_EQ(gui::CountItems(GadgetAudioTrack2), 3);
    ClearJobFailure();
  }
  void Choose(int track1, int track2) {
    gui::SetState(GadgetAudioTrack1, track1);
    gui::SetState(GadgetAudioTrack2, track2);
  }
};

TEST_F(ProjectXDemux, DemuxesTheVideoAndTheChosenTracksIntoTheWorkFolder) {
  Choose(2, 1);
  const std::vector<std::string> besideTheSource = NamesIn(source);
  DemuxWithProjectX();
  EXPECT_EQ(RunningJobFailure(), "");
  EXPECT_EQ(gui::GetText(StatusBarMain), "Using ProjectX to Demux file");
  const std::vector<std::string> names = NamesIn(ThisJob().workDir);
  ASSERT_EQ(names.size(), 4u) << ::testing::PrintToString(names);
  EXPECT_EQ(names[0].rfind("rec PID 101 MPEG Audio ", 0), 0u) << names[0];
  EXPECT_EQ(names[1].rfind("rec PID 102 MPEG Audio ", 0), 0u) << names[1];
  EXPECT_EQ(names[2], "rec.m2v");
  EXPECT_EQ(names[3], "rec_log.txt");
  EXPECT_NE(ReadAll(outputDir + "movie.log")
                .find("Demuxing with " + toolsDir + "dgindex/ProjectX.jar -log -id 0x0100,0x0102,0x0101  -out \"" +
                      ThisJob().workDir.substr(0, ThisJob().workDir.size() - 1) + "\" \"" +
                      ThisJob().source.sourcePath + "\""),
            std::string::npos)
      << ReadAll(outputDir + "movie.log");
  EXPECT_EQ(NamesIn(source), besideTheSource) << "the demux wrote beside the source";
}

TEST_F(ProjectXDemux, NoAudioChosenDemuxesEveryStream) {
  Choose(0, 0);
  // A settings file of ProjectX's own is named quoted (a blank in the tools
  // folder's path would split it); the stand-in does not read it.
  gui::SetState(GadgetCustomProjectXIni, 1);
  DemuxWithProjectX();
  EXPECT_EQ(RunningJobFailure(), "");
  const std::vector<std::string> names = NamesIn(ThisJob().workDir);
  ASSERT_EQ(names.size(), 4u) << ::testing::PrintToString(names);
  EXPECT_EQ(names[0].rfind("rec PID 101 MPEG Audio ", 0), 0u) << names[0];
  EXPECT_EQ(names[1].rfind("rec PID 102 MPEG Audio ", 0), 0u) << names[1];
  EXPECT_EQ(names[2], "rec.m2v");
  EXPECT_NE(ReadAll(outputDir + "movie.log").find("ProjectX.jar -log  -ini \"" + toolsDir + "DGIndex/X.ini\"  -out \""),
            std::string::npos)
      << ReadAll(outputDir + "movie.log");
}

TEST_F(ProjectXDemux, FailuresNameTheirReason) {
  struct Case {
    const char* what;
    std::string track1;  // "" keeps the analysed item 1
    std::string pid;     // the video PID
    std::string failure;
  };
  const Case cases[] = {
      // A job file written for another recording names a PID this one lacks.
      {"a track of a PID the stream lacks", "PID 0999,  AC3 Audio Stream 0, 2ch", "0100",
       "ProjectX ended with exit code 1 demuxing " + source + "rec.m2t: ProjectX: PID 0x999 is not in " + source +
           "rec.m2t"},
      {"a video PID the stream lacks", "", "0200",
       "ProjectX ended with exit code 1 demuxing " + source + "rec.m2t: ProjectX: PID 0x200 is not in " + source +
           "rec.m2t"},
      {"no video PID", "", "", "ProjectX cannot demux " + source + "rec.m2t: no video PID of it is known"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearJobFailure();
    if (!c.track1.empty()) {
      gui::SetItemText(GadgetAudioTrack1, 1, c.track1);
    }
    Choose(1, 0);
    ThisJob().source.videoPid = c.pid;
    DemuxWithProjectX();
    EXPECT_EQ(RunningJobFailure(), c.failure);
    EXPECT_TRUE(NamesIn(ThisJob().workDir).empty()) << ::testing::PrintToString(NamesIn(ThisJob().workDir));
  }
}

// The files DGIndex demuxed for the chosen tracks of a transport stream:
// each track its own by its PID, and a chosen track without one fails the job.
class DemuxedAudioOfTracks : public testing::IntakeWindowTest {};

TEST_F(DemuxedAudioOfTracks, EachChosenTrackTakesTheFileOfItsPid) {
  struct Case {
    const char* what;
    std::string track1, track2;
    std::string input1, input2;
    std::string failure;
  };
  const std::string a110 = "movie PID 110 2_0ch 192Kbps DELAY -5ms.ac3";
  const std::string a1100 = "movie PID 1100 2_0ch 192Kbps DELAY 0ms.ac3";
  const std::string a111 = "movie PID 111 2_0ch 128Kbps DELAY 12ms.mpa";
  const Case cases[] = {
      {"two tracks in the order chosen", "PID 0111, MPEG Audio Stream 1, 2ch", "PID 0110,  AC3 Audio Stream 0, 2ch",
       a111, a110, ""},
      {"a PID's digits within another's", "PID 1100,  AC3 Audio Stream 2, 2ch", "NONE", a1100, "", ""},
      {"a track of a PID the stream lacks", "PID 0110,  AC3 Audio Stream 0, 2ch", "PID 0999,  AC3 Audio Stream 3, 2ch",
       a110, "", "DGIndex left no audio file of the track PID 0999,  AC3 Audio Stream 3, 2ch in " + ThisJob().workDir},
  };
  for (const std::string& name : {a110, a1100, a111}) testing::WriteAll(ThisJob().workDir + name, "audio");
  ThisJob().source.sourceType = SourceTransportStream;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearJobFailure();
    ThisJob().audioInput1.clear();
    ThisJob().audioInput2.clear();
    for (const auto& [combo, track] :
         {std::pair{GadgetAudioTrack1, c.track1}, std::pair{GadgetAudioTrack2, c.track2}}) {
      gui::ClearItems(combo);
      gui::AddItem(combo, -1, "NONE");
      gui::SetState(combo, track == "NONE" ? 0 : gui::AddItem(combo, -1, track));
    }
    FindDemuxedAudio();
    EXPECT_EQ(ThisJob().audioInput1, c.input1);
    EXPECT_EQ(ThisJob().audioInput2, c.input2);
    EXPECT_EQ(RunningJobFailure(), c.failure);
  }
}

}  // namespace
}  // namespace tolvana
