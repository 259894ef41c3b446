// The MPEG-2, AVC and VC-1 branches of the analysis, with fake tools that
// print recorded output and leave files as the real tools would, and the
// PID window.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "generated_media.h"
#include "intake_window.h"
#include "job/intake/analysis_folder.h"
#include "job/intake/intake_track_items.h"
#include "job/intake/source_classification.h"
#include "job/services/job_record.h"

namespace tolvana {
namespace {

using testing::Items;

// Sources are analysed here with generated media, while FakeTool puts in place programs that print
// given lines, write given files and record their arguments. A test makes the source, sets up the
// tools, calls Analyse and then reads the record behind ThisJob(), the track lists and the
// folders; some go on to ClassifySource, which needs the result of the analysis. What the tools
// write belongs in the folder that AnalysisFolderOf derives from the source path, and the source's
// own folder must stay as it was. The PID window at the end is driven by simulated events.
class AnalysisBranches : public testing::IntakeWindowTest {
 protected:
  void Make(const std::string& file, const std::vector<std::string>& codecs, int tracks = 1) {
    std::string error;
    // The two texts are the frame rate and the picture's aspect. When making the file fails, the
    // tool's error is shown, and the assertion ends only this helper.
    ASSERT_TRUE(testing::MakeMedia({file, "25", "4:3", tracks, codecs}, source, error)) << error;
  }
  void Analyse(const std::string& path) {
    ThisJob().source.sourcePath = path;
    gui::SetText(GadgetSourceFile, ThisJob().source.sourcePath);
    AnalyseSource();
  }
};

const std::vector<std::string> kAvcTs = {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "mp2", "-f", "mpegts"};
const std::vector<std::string> kMpeg2Ts = {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "mpegts"};

TEST_F(AnalysisBranches, AvcSourceBecomesItsIndexProjectInItsAnalysisFolder) {
  Make("00001.m2ts", kAvcTs);
  // The user's own files of those names beside the source are neither used nor touched.
  testing::WriteAll(source + "movie.dga", "user's own");
  testing::WriteAll(source + "movie T9 2_0ch.ac3", "user's own");
  const std::string analysis = AnalysisFolderOf(source + "00001.m2ts");
  ASSERT_FALSE(analysis.empty());
  // What an earlier analysis of the source left there is not taken for this one's.
  std::filesystem::create_directories(analysis);
  // The name fits the pattern of a demuxed track, so it would be listed if the folder were read
  // without regard to what this analysis wrote.
  testing::WriteAll(analysis + "movie T8 stale.ac3", "stale");
  // Of the three audio files only "movie T2 2_0ch.ac3" is listed: the second has its extension in
  // capitals, and the third does not begin with the project's name.
  FakeTool("DGAVCDec/DGAVCIndex.exe", {
                                          "write " + analysis + "movie.dga|DGAVCIndexFile2",
                                          "write " + analysis + "movie T2 2_0ch.ac3",
                                          "write " + analysis + "movie T3 2_0ch.AC3",
                                          "write " + analysis + "other T4.ac3",
                                      });
  Analyse(source + "00001.m2ts");
  EXPECT_EQ(ThisJob().source.scratchText2, "avc");
  // The first recorded line is the folder the tool ran in, without the slash at its end; then each
  // argument stands on a line of its own.
  EXPECT_EQ(FakeToolArgs("DGAVCDec/DGAVCIndex.exe"), "cwd " + analysis.substr(0, analysis.size() - 1) + "\n-i\n" +
                                                         source + "00001.m2ts\n-o\n" + analysis +
                                                         "movie.dga\n-a\n-f\n0\n-e\n");
  // The index project takes the place of the stream as the source, so that path, extension and
  // source field change together.
  EXPECT_EQ(ThisJob().source.sourcePath, analysis + "movie.dga");
  EXPECT_EQ(ThisJob().source.sourceExtension, "dga");
  EXPECT_EQ(gui::GetText(GadgetSourceFile), analysis + "movie.dga");
  EXPECT_EQ(Items(GadgetAudioTrack1), (std::vector<std::string>{"NONE", "movie T2 2_0ch.ac3", "All Audio Tracks"}));
  EXPECT_EQ(Items(GadgetAudioTrack2), (std::vector<std::string>{"NONE", "movie T2 2_0ch.ac3"}));
  EXPECT_EQ(gui::GetText(GadgetAudioTrack1), "movie T2 2_0ch.ac3");
  // The user's movie.dga has the same name as the project, which is why the tool's output may not
  // go beside the source.
  EXPECT_EQ(testing::NamesIn(source), (std::vector<std::string>{"00001.m2ts", "movie T9 2_0ch.ac3", "movie.dga"}));
  EXPECT_EQ(testing::ReadAll(source + "movie.dga"), "user's own");
  EXPECT_EQ(ThisJob().source.sourceAnalysisFailure, "");

  // The job then copies the index project and the chosen track.
  ClassifySource();
  EXPECT_EQ(ThisJob().source.sourceType, 81);
  EXPECT_EQ(testing::ReadAll(ThisJob().workDir + "movie.dga"), "DGAVCIndexFile2\n");
  // Only the chosen track is copied along with the project; the other files of the analysis folder
  // stay behind.
  EXPECT_EQ(testing::NamesIn(ThisJob().workDir), (std::vector<std::string>{"movie T2 2_0ch.ac3", "movie.dga"}));
}

TEST_F(AnalysisBranches, AvcSourceWithoutAnIndexProjectFailsItsAnalysis) {
  Make("movie.ts", kAvcTs);
  // The tool runs but writes nothing, so the missing file is what tells of the failure.
  FakeTool("DGAVCDec/DGAVCIndex.exe", {});
  Analyse(source + "movie.ts");
  // The source may not be switched to a project that does not exist, so path and extension remain
  // those of the stream.
  EXPECT_EQ(ThisJob().source.sourcePath, source + "movie.ts");
  EXPECT_EQ(ThisJob().source.sourceExtension, "ts");
  const std::string told = "DGAVCIndex wrote no index project " + AnalysisFolderOf(source + "movie.ts") + "movie.dga";
  EXPECT_EQ(ThisJob().source.sourceAnalysisFailure, told);
  EXPECT_EQ(gui::GetText(StatusBarMain), "Source analysis: " + told);
  EXPECT_EQ(testing::NamesIn(source), std::vector<std::string>{"movie.ts"});
}

TEST_F(AnalysisBranches, Vc1DemuxListsTheAudioAndDeletesTheVideoOfItsAnalysisFolder) {
  // The contents are no real stream: that the source is VC-1 comes only from the report which the
  // fake MediaInfo prints below.
  testing::WriteAll(source + "00001.m2ts", std::string(4096, 'G'));
  // These three names look like the video to be deleted or the audio to be listed, so they would
  // be lost or offered if the source's folder were searched.
  testing::WriteAll(source + "keep.vc1", "user's own");
  testing::WriteAll(source + "old channels.vc1", "user's own too");
  testing::WriteAll(source + "00001 - 9 - AC3, 2 channels.ac3", "user's own as well");
  const std::string analysis = AnalysisFolderOf(source + "00001.m2ts");
  ASSERT_FALSE(analysis.empty());
  FakeTool("encoder/MediaInfo.exe", {"print General", "print Codecs Video                     : VC-1", "print ",
                                     "print Video", "print Format                           : VC-1"});
  // Two video files are written, one with "channels" in its name like the audio tracks. Both have
  // to be deleted, and the first must not turn up as a track.
  FakeTool("eac3/eac3to.exe", {
                                  "write " + analysis + "00001 - 1 - VC-1, 1080p24 channels.vc1",
                                  "write " + analysis + "00001 - 1 - VC-1.vc1",
                                  "write " + analysis + "00001 - 2 - AC3, 6 channels.ac3",
                                  "write " + analysis + "00001 - 3 - DTS, 2 channels.dts",
                              });
  // Switched off beforehand, so that the 1 found afterwards is known to come from the analysis.
  gui::SetState(GadgetUseFfmpegSource, 0);
  Analyse(source + "00001.m2ts");
  EXPECT_EQ(ThisJob().source.vc1Demuxed, 1);
  EXPECT_EQ(gui::GetState(GadgetUseFfmpegSource), 1);
  EXPECT_EQ(FakeToolArgs("eac3/eac3to.exe"),
            "cwd " + analysis.substr(0, analysis.size() - 1) + "\n" + source + "00001.m2ts\n-demux\n");
  EXPECT_EQ(Items(GadgetAudioTrack1),
            (std::vector<std::string>{"NONE", "00001 - 2 - AC3, 6 channels.ac3", "00001 - 3 - DTS, 2 channels.dts",
                                      "All Audio Tracks"}));
  // Unlike in the AVC branch, the second list is not filled from the demuxed tracks.
  EXPECT_EQ(Items(GadgetAudioTrack2), std::vector<std::string>{"NONE"});
  EXPECT_EQ(testing::NamesIn(analysis),
            (std::vector<std::string>{"00001 - 2 - AC3, 6 channels.ac3", "00001 - 3 - DTS, 2 channels.dts"}));
  EXPECT_EQ(testing::NamesIn(source), (std::vector<std::string>{"00001 - 9 - AC3, 2 channels.ac3", "00001.m2ts",
                                                                "keep.vc1", "old channels.vc1"}));

  // All tracks of the demux go to the work folder under lower-case names.
  gui::SetText(GadgetAudioTrack1, "All Audio Tracks");
  ClassifySource();
  EXPECT_EQ(ThisJob().source.sourceType, 82);
  // Copying changes the names as well as the place: "AC3" becomes "ac3". Code that looks for these
  // tracks in the work folder must use the lower-case form.
  EXPECT_EQ(testing::NamesIn(ThisJob().workDir),
            (std::vector<std::string>{"00001 - 2 - ac3, 6 channels.ac3", "00001 - 3 - dts, 2 channels.dts"}));
}

// Two video PIDs, three audio PIDs out of order and one subpicture. In the track lists 0110 comes
// before 0111, and the text from "pts" on is cut off.
const std::vector<std::string> kSurvey = {
    "print Transport stream survey of 10000 packets", "print PID 1011, MPEG-2 Video 720x576",
    "print PID 1012, MPEG-2 Video 720x576",           "print PID 0111, MPEG Audio Stream 1 pts 400ms",
    "print PID 0110,  AC3 Audio Stream 0 pts 380ms",  "print PID 0112, Private AC3 Audio Stream pts 390ms",
    "print   Subpicture stream 0x20 = English",
};

TEST_F(AnalysisBranches, TransportStreamSurveyAndDgindexLog) {
  Make("movie.ts", kMpeg2Ts, 2);
  const std::string analysis = AnalysisFolderOf(source + "movie.ts");
  ASSERT_FALSE(analysis.empty());
  FakeTool("vsrip/bbSummary.exe", kSurvey);
  // The log adds a fourth audio track, 0113, which the survey does not have; the list has to join
  // both sources.
  FakeTool("dgindex/dgindex.exe", {"write " + analysis + "movie.log|Audio Stream: 0113: AC3 2/0 48K"});
  // Disabled first, so that the check further down shows the analysis enabling it for a transport
  // stream.
  gui::DisableControl(GadgetUseProjectX, true);
  Analyse(source + "movie.ts");
  EXPECT_EQ(ThisJob().source.scratchText2, "mpeg2");
  EXPECT_EQ(ThisJob().source.scratchText3, "transportstream");
  // The report joins the printed lines with a bare carriage return, and a line feed comes only at
  // the very end. A reader that splits at line feeds would get it all as one line.
  EXPECT_EQ(testing::ReadAll(folder + "checkmedia.txt"),
            "Transport stream survey of 10000 packets\rPID 1011, MPEG-2 Video 720x576\r"
            "PID 1012, MPEG-2 Video 720x576\rPID 0111, MPEG Audio Stream 1 pts 400ms\r"
            "PID 0110,  AC3 Audio Stream 0 pts 380ms\rPID 0112, Private AC3 Audio Stream pts 390ms\r"
            "  Subpicture stream 0x20 = English\r\r\r\r\n");
  EXPECT_EQ(FakeToolArgs("vsrip/bbSummary.exe"),
            "cwd " + folder.substr(0, folder.size() - 1) + "\n" + source + "movie.ts\n10000\n");
  // The output is named without an extension, and the log is then looked for as movie.log in the
  // analysis folder.
  EXPECT_EQ(FakeToolArgs("dgindex/dgindex.exe"), "cwd " + analysis.substr(0, analysis.size() - 1) +
                                                     "\n-FO=0\n-OM=0\n-OF=[" + analysis + "movie]\n-AIF=[" + source +
                                                     "movie.ts]\n-preview\n-exit\n");
  const std::vector<std::string> audio = {"NONE", "PID 0110,  AC3 Audio Stream 0", "PID 0111, MPEG Audio Stream 1",
                                          "PID 0112, Private AC3 Audio Stream", "0113: AC3 2/0 48K"};
  std::vector<std::string> track1 = audio;
  track1.push_back("All Audio Tracks");
  EXPECT_EQ(Items(GadgetAudioTrack1), track1);
  EXPECT_EQ(Items(GadgetAudioTrack2), audio);
  EXPECT_EQ(gui::GetText(GadgetAudioTrack1), "PID 0110,  AC3 Audio Stream 0");
  EXPECT_EQ(Items(GadgetSubtitleTrack1), (std::vector<std::string>{"NONE", "Subpicture stream 0x20", "RIP ALL SUBS"}));
  EXPECT_EQ(Items(GadgetSubtitleTrack2), (std::vector<std::string>{"NONE", "Subpicture stream 0x20"}));
  EXPECT_FALSE(gui::IsControlDisabled(GadgetUseProjectX));
  // Two video PIDs: headless, the PID selected first is taken; the window is gone.
  EXPECT_EQ(ThisJob().source.videoPid, "1011");
  // The count is back at zero after the choice, so PIDs of this source are not added to those of
  // the next analysis.
  EXPECT_EQ(ThisJob().source.videoPidCount, 0);
  EXPECT_FALSE(gui::IsWindow(WindowPidChoice));
  // Three from the survey; the track that only the log names is not counted.
  EXPECT_EQ(ThisJob().source.audioStreamCount, 3);
  EXPECT_EQ(ThisJob().source.mediaStreamSlot, 2);

  ClassifySource();
  EXPECT_EQ(ThisJob().source.sourceType, 2);
}

TEST_F(AnalysisBranches, SurveyWithoutBbSummaryLeavesAnEmptyReport) {
  Make("movie.ts", kMpeg2Ts);
  FakeTools();
  // An old report lies ready. It has to be emptied, or the PIDs of an earlier source would be read
  // as those of this one.
  testing::WriteAll(folder + "checkmedia.txt", "old report\r\n");
  Analyse(source + "movie.ts");
  EXPECT_EQ(testing::ReadAll(folder + "checkmedia.txt"), "");
  // Even with no track found, the first and the last item are there.
  EXPECT_EQ(Items(GadgetAudioTrack1), (std::vector<std::string>{"NONE", "All Audio Tracks"}));
  EXPECT_EQ(ThisJob().source.videoPid, "");
}

TEST_F(AnalysisBranches, TransportStreamWithoutAVideoToIndexFailsItsAnalysis) {
  std::string error;
  // One file has no video at all and the other has a video that is neither MPEG-2 nor AVC; both
  // must end with the same message.
  ASSERT_TRUE(testing::MakeMedia({"radio.ts", "", "", 1, {"-c:a", "mp2", "-f", "mpegts"}}, source, error)) << error;
  ASSERT_TRUE(
      testing::MakeMedia({"wmv.ts", "25", "4:3", 1, {"-c:v", "wmv2", "-c:a", "mp2", "-f", "mpegts"}}, source, error))
      << error;
  for (const char* name : {"radio.ts", "wmv.ts"}) {
    SCOPED_TRACE(name);
    Analyse(source + name);
    EXPECT_EQ(ThisJob().source.sourceAnalysisFailure, "No MPEG-2 or AVC video stream found in " + source + name);
    EXPECT_EQ(gui::GetText(StatusBarMain), "Source analysis: " + ThisJob().source.sourceAnalysisFailure);
  }
}

TEST_F(AnalysisBranches, SurveyWithoutAVideoPidFailsTheAnalysis) {
  Make("movie.ts", kMpeg2Ts);
  // The file does hold a video, but PIDs are taken from the survey alone, and this one lists only
  // audio.
  FakeTool("vsrip/bbSummary.exe", {"print PID 0110,  AC3 Audio Stream 0, 2ch 48kHz"});
  Analyse(source + "movie.ts");
  EXPECT_EQ(ThisJob().source.videoPid, "");
  EXPECT_EQ(ThisJob().source.sourceAnalysisFailure, "the stream survey found no video PID in " + source + "movie.ts");
}

TEST_F(AnalysisBranches, OneVideoPidNeedsNoChoice) {
  Make("movie.ts", kMpeg2Ts);
  FakeTool("vsrip/bbSummary.exe", {"print PID 1011, MPEG-2 Video 720x576"});
  Analyse(source + "movie.ts");
  EXPECT_EQ(ThisJob().source.videoPid, "1011");
  // The window is for two PIDs or more; a single one is taken directly.
  EXPECT_FALSE(gui::IsWindow(WindowPidChoice));
}

TEST_F(AnalysisBranches, ProgramStreamTakesItsTracksFromTheDgindexLog) {
  Make("movie.mpg", {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "vob"});
  // The survey is set up although it should not run: had it been called, the recorded arguments
  // checked below would not be empty.
  FakeTool("vsrip/bbSummary.exe", kSurvey);
  const std::string analysis = AnalysisFolderOf(source + "movie.mpg");
  ASSERT_FALSE(analysis.empty());
  // "write" begins the log and "append" adds to it. Only the "Audio Stream:" lines become tracks,
  // without that prefix.
  FakeTool("dgindex/dgindex.exe", {"write " + analysis + "movie.log|Stream Type: MPEG2 Program",
                                   "append " + analysis + "movie.log|Audio Stream: 80: AC3 3/2 48K 448K",
                                   "append " + analysis + "movie.log|Audio Stream: 81: MPA 2/0 48K 224K"});
  Analyse(source + "movie.mpg");
  EXPECT_EQ(Items(GadgetAudioTrack1),
            (std::vector<std::string>{"NONE", "80: AC3 3/2 48K 448K", "81: MPA 2/0 48K 224K", "All Audio Tracks"}));
  EXPECT_EQ(Items(GadgetAudioTrack2),
            (std::vector<std::string>{"NONE", "80: AC3 3/2 48K 448K", "81: MPA 2/0 48K 224K"}));
  EXPECT_EQ(gui::GetText(GadgetAudioTrack1), "80: AC3 3/2 48K 448K");
  // No survey for a program stream.
  EXPECT_EQ(FakeToolArgs("vsrip/bbSummary.exe"), "");
  EXPECT_EQ(testing::NamesIn(source), std::vector<std::string>{"movie.mpg"}) << "nothing beside the source";
}

TEST_F(AnalysisBranches, AnEarlierAnalysisLogIsNotRead) {
  Make("movie.mpg", {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "vob"});
  const std::string analysis = AnalysisFolderOf(source + "movie.mpg");
  std::filesystem::create_directories(analysis);
  // An old log with a valid track line. The tool below writes no new one, so this track in the
  // list would mean that the old log was read.
  testing::WriteAll(analysis + "movie.log", "Audio Stream: 80: AC3 3/2 48K 448K\r\n");
  FakeTool("dgindex/dgindex.exe", {"print dgindex: cannot read the stream"});
  Analyse(source + "movie.mpg");
  EXPECT_EQ(Items(GadgetAudioTrack1), (std::vector<std::string>{"NONE", "All Audio Tracks"}));
  // The line the tool printed is added to the message, since it is the only hint at the cause.
  EXPECT_EQ(gui::GetText(StatusBarMain), "Source analysis: DGIndex left no log " + analysis +
                                             "movie.log: dgindex: cannot read the stream");
}

TEST_F(AnalysisBranches, LaterSourceRunsNoneOfTheMpegSteps) {
  Make("movie.ts", kMpeg2Ts);
  FakeTool("vsrip/bbSummary.exe", kSurvey);
  FakeTool("dgindex/dgindex.exe", {});
  FakeTool("DGAVCDec/DGAVCIndex.exe", {});
  // This first run fills scratchText2 and scratchText3 with the values of a transport stream, so
  // that the later checks show them being cleared.
  Analyse(source + "movie.ts");
  // The arguments are recorded in files beside the tools. With these deleted, an empty result
  // later means that the tool was not called again.
  std::remove((toolsDir + "vsrip/bbSummary.exe.args").c_str());
  std::remove((toolsDir + "dgindex/dgindex.exe.args").c_str());
  for (const char* later : {"movie.mov", "movie.d2v"}) {
    SCOPED_TRACE(later);
    testing::WriteAll(source + later, "Picture_Size=720x576\n");
    Analyse(source + later);
    EXPECT_EQ(ThisJob().source.scratchText2, "");
    EXPECT_EQ(ThisJob().source.scratchText3, "");
    for (const char* tool : {"vsrip/bbSummary.exe", "dgindex/dgindex.exe", "DGAVCDec/DGAVCIndex.exe"})
      EXPECT_EQ(FakeToolArgs(tool), "") << tool;
  }
}

// The PID window is built here without an analysis, in the state in which its event loop finds it:
// two PIDs listed, the first one selected and the window shown.
class PidWindow : public testing::IntakeWindowTest {
 protected:
  void SetUp() override {
    IntakeWindowTest::SetUp();
    OpenPidChoiceWindow();
    for (const char* pid : {"1011", "1012"}) gui::AddItem(GadgetPidChoice, -1, PidItem(pid));
    gui::SetState(GadgetPidChoice, 0);
    // Different from the selected item, so that a confirmed choice can be told from a value left
    // as it was.
    ThisJob().source.videoPid = "1012";  // the last PID read
    gui::HideWindow(WindowPidChoice, false);
  }
};

TEST_F(PidWindow, Layout) {
  EXPECT_EQ(gui::GetWindowTitle(WindowPidChoice), "Attention");
  EXPECT_EQ(gui::WindowWidth(WindowPidChoice), 220);
  EXPECT_EQ(gui::WindowHeight(WindowPidChoice), 100);
  EXPECT_EQ(gui::GetText(GadgetPidChoiceText), "More then one video tracks found");
  EXPECT_EQ(gui::ControlKind(GadgetPidChoice), gui::Kind::EditableCombo);
  EXPECT_EQ(gui::GetText(GadgetConfirmPid), "Confirm PID");
  EXPECT_EQ(gui::ControlX(GadgetConfirmPid), 20);
  EXPECT_EQ(gui::ControlY(GadgetConfirmPid), 70);
}

TEST_F(PidWindow, ConfirmTakesTheChosenPid) {
  // The events are queued before HandlePidChoiceEvents runs, because it works through them on this
  // thread and returns once the PID is confirmed or the window closed.
  ASSERT_TRUE(gui::SimulateChoose(GadgetPidChoice, 1));
  ASSERT_TRUE(gui::SimulateClick(GadgetConfirmPid));
  HandlePidChoiceEvents();
  EXPECT_EQ(ThisJob().source.videoPid, "1012");
  EXPECT_TRUE(gui::IsWindowHidden(WindowPidChoice));

  // The first round confirmed the value that was already set. The second chooses the other PID,
  // which shows that the value does come from the list; the window is shown again because
  // confirming hid it.
  ThisJob().source.videoPid = "1012";
  gui::HideWindow(WindowPidChoice, false);
  ASSERT_TRUE(gui::SimulateChoose(GadgetPidChoice, 0));
  ASSERT_TRUE(gui::SimulateClick(GadgetConfirmPid));
  HandlePidChoiceEvents();
  EXPECT_EQ(ThisJob().source.videoPid, "1011");
}

TEST_F(PidWindow, ClosingKeepsTheLastPidRead) {
  // The choice alone changes nothing: without the confirming click, videoPid stays at 1012
  // although 1011 is selected.
  ASSERT_TRUE(gui::SimulateChoose(GadgetPidChoice, 0));
  ASSERT_TRUE(gui::SimulateClose(WindowPidChoice));
  HandlePidChoiceEvents();
  EXPECT_EQ(ThisJob().source.videoPid, "1012");
}

TEST_F(PidWindow, EventsOfTheMainWindowAreTakenMeanwhile) {
  // This click waits in front of the one on the PID window. The loop has to take it off the queue
  // too, and the selection made in SetUp is then confirmed as 1011.
  ASSERT_TRUE(gui::SimulateClick(GadgetChooseSource));
  ASSERT_TRUE(gui::SimulateClick(GadgetConfirmPid));
  HandlePidChoiceEvents();
  EXPECT_EQ(ThisJob().source.videoPid, "1011");
  EXPECT_EQ(gui::PendingEventCount(WindowMain), 0);
}

}  // namespace
}  // namespace tolvana
