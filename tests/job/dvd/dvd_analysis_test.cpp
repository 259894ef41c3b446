// The DVD analysis of the window and the DVD stages of a job on the test
// DVD, through the real stand-ins: the largest IFO, the program chains and
// their tracks from dvdinfo.txt, the chapters, the command lines of the rip
// and of PgcDemux, and the VOB of the chosen chain that the job indexes.
// Nothing is ever written into the DVD's folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "dvd_reports.h"
#include "intake_window.h"
#include "job/dvd/dvd_info_items.h"
#include "job/dvd/dvd_structure_analysis.h"
#include "job/dvd/dvd_subtitle_rip.h"
#include "job/dvd/dvd_title_rip.h"
#include "job/intake/source_analysis.h"
#include "job/services/job_failure.h"
#include "job/services/job_globals.h"
#include "job/services/job_record.h"
#include "job/services/source_type.h"
#include "platform/gui/gui.h"
#include "tools/dvd_standins/test_dvd.h"
#include "video/video_neighbours.h"

namespace tolvana {
namespace {

namespace stdfs = std::filesystem;
using testing::Items;

// ---- dvdinfo.txt: what vstrip_ifo writes, read back by the item rules ----

TEST(DvdInfoItems, TheReportOfEachChainGivesItsItems) {
  dvd::TitleSet set;
  set.number = 2;
  set.chains.resize(3);
  // At 25 frames a second, 25 * 3725 frames are 3725 seconds, which is 1 hour, 2 minutes and 5
  // seconds: "01:02:05". The 50 frames of the second chain give "00:00:02" in the same way.
  set.chains[0].frames = 25 * 3725;
  set.chains[0].chapterFrames = {0, 250};
  set.chains[0].audio = {{0, 0x80, "English", "AC3", 6, 48000}, {1, 0xc1, "Japanese", "MP2", 2, 48000}};
  // The second subpicture has number 3 and id 0x23, yet its item reads "Stream 1": items count the
  // listed streams from zero and ignore the stream's own number.
  set.chains[0].subpictures = {{0, 0x20, "English"}, {3, 0x23, "Undetermined"}};
  set.chains[1].frames = 50;
  set.chains[1].chapterFrames = {0};
  set.chains[1].audio = {{2, 0x8a, "French", "DTS", 6, 96000}};
  const std::vector<std::string> lines = dvd::DvdInfoLines(set);
  // The third chain was left empty and still gets an item, so an item's place in the list remains
  // the index of its chain.
  EXPECT_EQ(DvdPgcItems(lines), (std::vector<std::string>{"01:02:05 2 chapters ", "00:00:02 1 chapters ",
                                                          "00:00:00 0 chapters "}));
  // The chain index counts from zero. Index 2 is the empty chain and index 3 is past the last one;
  // both give empty lists, not an error.
  const struct {
    int chain;
    std::vector<std::string> audio, subtitles;
  } cases[] = {
      {0, {"80: English AC3 6ch 48kHz", "c1: Japanese MP2 2ch 48kHz"}, {"Stream 0 (English)", "Stream 1 (Undetermined)"}},
      // The second chain lists only the lines after the second "PGC" line.
      {1, {"8a: French DTS 6ch 96kHz"}, {}},
      {2, {}, {}},
      {3, {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DvdStreamItems(lines, c.chain, DvdStreamKind::Audio), c.audio) << c.chain;
    EXPECT_EQ(DvdStreamItems(lines, c.chain, DvdStreamKind::Subtitle), c.subtitles) << c.chain;
  }
}

TEST(DvdInfoItems, ShortAndOddLinesGiveShortItems) {
  // Items are cut out of a line by position, so a line that ends early gives an empty or partial
  // text.
  EXPECT_EQ(DvdPgcItem("PGC 01"), "");
  EXPECT_EQ(DvdAudioItem("    Audio "), ": ");
  EXPECT_EQ(DvdSubtitleItem("    Subtitle 0x20"), "");
  // A language text is cut at 50 characters: of the 60 letters here, 50 are left.
  EXPECT_EQ(DvdSubtitleItem("    Subtitle 0x20. " + std::string(60, 'E')), std::string(50, 'E'));
}

// ---- the window's analysis on the test DVD ----

class DvdAnalysis : public testing::IntakeWindowTest {
 protected:
  // The DVD is made ready once for the whole suite. Tests work on a copy of it, so that one which
  // moves or loses a file leaves the shared one whole.
  static void SetUpTestSuite() { testing::SharedTestDvd({}, dvd_); }
  void SetUp() override {
    // The base class goes first, because the lines below build on its folder and read toolsDir
    // before changing it.
    IntakeWindowTest::SetUp();
    ASSERT_TRUE(stdfs::exists(dvd_.ifo));
    // The DVD tools of the program folder in a tools folder of this test,
    // so that chapters.txt is written here.
    const std::string dist = toolsDir;
    // dist keeps the old tools path, to which the links lead. Tools are then still found below
    // toolsDir, while a file written directly into it lands in this test's folder.
    toolsDir = folder + "exe/";
    for (const char* tool : {"Vsrip", "chapter", "subs"}) stdfs::create_directory_symlink(dist + tool, toolsDir + tool);
    copy = folder + "DVD";
    testing::CopyDvd(dvd_.folder, copy);
    // Taken after the copy is complete and before any analysis; TearDown compares against it.
    before = Listing(copy);
    ThisJob().source.sourceAnalysisFailure.clear();
  }
  void TearDown() override {
    // Compared before the base class tears down its folder, in which the copy lies. Only paths are
    // compared, so an added, missing or renamed file shows but changed contents do not.
    EXPECT_EQ(Listing(copy), before) << "the analysis wrote into the DVD's folder";
    IntakeWindowTest::TearDown();
  }
  static std::vector<std::string> Listing(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : stdfs::recursive_directory_iterator(dir)) names.push_back(entry.path().string());
    // A directory iterator gives its entries in no set order, so two listings can be compared only
    // when sorted.
    std::sort(names.begin(), names.end());
    return names;
  }
  void AnalyseIfo(const std::string& path) {
    // The path goes both into the record and into the source field, as the two have to agree
    // before an analysis; the first test checks that they still agree afterwards.
    ThisJob().source.sourcePath = path;
    gui::SetText(GadgetSourceFile, path);
    AnalyseSource();
  }

  static testing::TestDvd dvd_;
  std::string copy;
  std::vector<std::string> before;
};
testing::TestDvd DvdAnalysis::dvd_;

// "NONE" takes the first place, so the item at state n stands for stream n - 1. The id at the
// start is hexadecimal, as in the report.
const std::vector<std::string> kAudio = {"NONE", "80: English AC3 2ch 48kHz", "c0: German MP2 2ch 48kHz"};
const std::vector<std::string> kSubtitles = {"NONE", "Stream 0 (English)", "Stream 1 (French)"};

TEST_F(DvdAnalysis, AFolderBecomesItsLargestIfoWithItsChainsAndTracks) {
  AnalyseIfo(copy + "/VIDEO_TS/VIDEO_TS.IFO");
  EXPECT_EQ(ThisJob().source.sourceAnalysisFailure, "");
  // The analysis was given the menus' IFO and has moved on to the largest one in that folder; the
  // source field and dvdIfoPath have to follow.
  EXPECT_EQ(ThisJob().source.sourcePath, copy + "/VIDEO_TS/VTS_01_0.IFO");
  EXPECT_EQ(gui::GetText(GadgetSourceFile), ThisJob().source.sourcePath);
  EXPECT_EQ(ThisJob().source.dvdIfoPath, ThisJob().source.sourcePath);
  EXPECT_EQ(ThisJob().source.sourceType, 1);
  EXPECT_FALSE(gui::IsControlHidden(GadgetDvdPgc));
  EXPECT_TRUE(gui::IsControlHidden(GadgetDonate));
  EXPECT_EQ(Items(GadgetDvdPgc), (std::vector<std::string>{"00:00:04 2 chapters ", "00:00:02 1 chapters "}));
  EXPECT_EQ(gui::GetState(GadgetDvdPgc), 0);
  // Only the first track list ends with the item for all tracks; the second offers single streams.
  // The subtitle lists below differ in the same way.
  std::vector<std::string> audio1 = kAudio;
  audio1.push_back("All Audio Tracks");
  EXPECT_EQ(Items(GadgetAudioTrack1), audio1);
  EXPECT_EQ(Items(GadgetAudioTrack2), kAudio);
  // The first audio stream is chosen beforehand, while the second audio track and the subtitles
  // start at "NONE".
  EXPECT_EQ(gui::GetText(GadgetAudioTrack1), kAudio[1]);
  EXPECT_EQ(gui::GetText(GadgetAudioTrack2), "NONE");
  std::vector<std::string> subtitles1 = kSubtitles;
  subtitles1.push_back("RIP ALL SUBS");
  EXPECT_EQ(Items(GadgetSubtitleTrack1), subtitles1);
  EXPECT_EQ(Items(GadgetSubtitleTrack2), kSubtitles);
  EXPECT_EQ(gui::GetText(GadgetSubtitleTrack1), "NONE");
  EXPECT_TRUE(stdfs::exists(appDir + "dvdinfo.txt"));
  EXPECT_EQ(testing::ReadAll(toolsDir + "chapters.txt"),
            "CHAPTER01=00:00:00.000\r\nCHAPTER01NAME=Chapter 01\r\nCHAPTER02=00:00:01.920\r\nCHAPTER02NAME=Chapter 02\r\n");

  // Another chain chosen: its tracks.
  gui::SetState(GadgetDvdPgc, 1);
  ListPgcTracks();
  EXPECT_EQ(Items(GadgetAudioTrack2), kAudio);
  EXPECT_EQ(gui::GetText(StatusBarMain), "Analyzing PGC");
}

TEST_F(DvdAnalysis, TheWindowAnalysingADvdBesideAJobLeavesTheJobsSourceKind) {
  // A job of a container opened through FFVideoSource runs on this thread.
  JobRecord job;
  // Path, type and filter all differ from what a DVD analysis sets, so a value leaking from the
  // window's record would show.
  job.source.sourcePath = source + "movie.mkv";
  job.source.sourceType = SourceContainer;
  job.source.sourceFilter = 2;
  {
    // The scope makes job the record of this thread only; the analysis on the other thread works
    // on the window's record.
    const RunningJobScope running(job);
    // The window analyses a DVD on its own thread meanwhile.
    std::thread window([&] { AnalyseIfo(copy + "/VIDEO_TS/VIDEO_TS.IFO"); });
    // Joined inside the scope, so that the checks below see the job's record after the whole
    // analysis has run.
    window.join();
    EXPECT_EQ(ThisJob().source.sourceType, SourceContainer);
    EXPECT_EQ(ThisJob().source.sourceFilter, 2);
    EXPECT_EQ(ThisJob().source.sourcePath, source + "movie.mkv");
  }
  // The scope has ended and the window's record shows the result, which proves that the analysis
  // did run and wrote somewhere else than into the job.
  EXPECT_EQ(ThisJob().source.sourceType, SourceDvdFolder);
  EXPECT_EQ(ThisJob().source.sourcePath, copy + "/VIDEO_TS/VTS_01_0.IFO");
}

TEST_F(DvdAnalysis, ProcessThisIfoKeepsTheChosenIfo) {
  // With this box ticked the search for the largest IFO is left out, so even an IFO that gives no
  // chains remains the source.
  gui::SetState(GadgetProcessThisIfo, 1);
  AnalyseIfo(copy + "/VIDEO_TS/VIDEO_TS.IFO");
  EXPECT_EQ(ThisJob().source.sourcePath, copy + "/VIDEO_TS/VIDEO_TS.IFO");
  EXPECT_EQ(ThisJob().source.dvdIfoPath, ThisJob().source.sourcePath);
  // The menus' IFO has no title set to list: the analysis says so.
  EXPECT_NE(ThisJob().source.sourceAnalysisFailure.find("holds the disc's menus"), std::string::npos)
      << ThisJob().source.sourceAnalysisFailure;
  EXPECT_EQ(Items(GadgetDvdPgc), std::vector<std::string>{});
}

TEST_F(DvdAnalysis, ADriveIsTheDiscMountedThere) {
  // The drive list takes any folder as a drive, so the copy can play the mounted disc. The item is
  // added before its text is chosen.
  gui::AddItem(GadgetDvdDrive, -1, copy);
  gui::SetText(GadgetDvdDrive, copy);
  AnalyseDvdDrive();
  EXPECT_EQ(ThisJob().source.sourceAnalysisFailure, "");
  EXPECT_EQ(ThisJob().dvdDrive, copy);
  // The drive is kept as it was chosen, without a slash at its end, while the folder of the IFO
  // files gets one.
  EXPECT_EQ(ThisJob().dvdVideoTsDir, copy + "/VIDEO_TS/");
  EXPECT_EQ(ThisJob().source.sourcePath, copy + "/VIDEO_TS/VTS_01_0.IFO");
  EXPECT_EQ(ThisJob().source.sourceExtension, "ifo");
  EXPECT_EQ(Items(GadgetDvdPgc).size(), 2u);
  EXPECT_EQ(Items(GadgetAudioTrack2), kAudio);
}

// The window checks the drive on its thread while a job rips: the job keeps
// the drive's folder it rips from, the window's record gets the drive.
TEST_F(DvdAnalysis, TheWindowsDriveCheckBesideAJobLeavesTheJobsDrive) {
  gui::AddItem(GadgetDvdDrive, -1, copy);
  gui::SetText(GadgetDvdDrive, copy);
  JobRecord job;
  // A drive other than the window's, so that the thread's check would be seen if it wrote here;
  // dvdVideoTsDir stays empty for the same reason.
  job.dvdDrive = "/media/cdrom0/VIDEO_TS/";
  {
    const RunningJobScope thisJob(job);
    std::thread window(AnalyseDvdDrive);
    window.join();
    EXPECT_EQ(ThisJob().dvdDrive, "/media/cdrom0/VIDEO_TS/");
    EXPECT_EQ(ThisJob().dvdVideoTsDir, "");
  }
  EXPECT_EQ(ThisJob().dvdDrive, copy);
  EXPECT_EQ(ThisJob().dvdVideoTsDir, copy + "/VIDEO_TS/");
  EXPECT_EQ(ThisJob().source.sourcePath, copy + "/VIDEO_TS/VTS_01_0.IFO");
}

TEST_F(DvdAnalysis, TheLargestIfoIsTheFirstOfEqualSizesWhateverTheCase) {
  const std::string dir = folder + "ifos/";
  stdfs::create_directory(dir);
  // The .BUP file is the largest with 900 bytes but is no IFO. Two IFOs share 400 bytes, and
  // VTS_01_0.IFO is the one expected.
  const struct {
    const char* name;
    std::size_t size;
  } files[] = {{"video_ts.ifo", 100}, {"VTS_01_0.IFO", 400}, {"vts_02_0.ifo", 400}, {"VTS_03_0.BUP", 900}};
  for (const auto& f : files) testing::WriteAll(dir + f.name, std::string(f.size, 'x'));
  ThisJob().source.dvdIfoPath = "unchanged";
  FindLargestIfo(dir);
  EXPECT_EQ(ThisJob().source.dvdIfoPath, dir + "VTS_01_0.IFO");
  stdfs::create_directory(folder + "none");
  // A folder without an IFO leaves the old path in place, so a caller cannot tell from dvdIfoPath
  // alone whether something was found.
  ThisJob().source.dvdIfoPath = "unchanged";
  FindLargestIfo(folder + "none/");
  EXPECT_EQ(ThisJob().source.dvdIfoPath, "unchanged");
}

// ---- the job's command lines and the chain's VOB ----

TEST(DvdJobLines, RipAndPgcDemuxLines) {
  // Only texts are built here and no tool is run, so the folder need not exist.
  toolsDir = "/app/exe/";
  // The title number 03 is read out of the name VTS_03_0.IFO, and the chain number is passed on as
  // given, counted from one.
  EXPECT_EQ(RipBatchLine("/media/cdrom0", "/media/cdrom0/VIDEO_TS/VTS_03_0.IFO", 2, "/out/temp/"),
            "\"/app/exe/vsrip/dvddecrypter.exe\" /MODE IFO /SRC \"/media/cdrom0\" /VTS 03 /PGC 2 /dest "
            "\"/out/temp/dvd/VIDEO_TS\" /split NONE /OVERWRITE YES /DIRECT * /start /CLOSE");
  // The line holds the parameters only, beginning with a space so that it can be put straight
  // after the program's path. The slash at the end of the output folder is dropped.
  EXPECT_EQ(PgcDemuxParameters(2, "/dvd/VIDEO_TS/VTS_01_0.IFO", "/out/temp/"),
            " -pgc 2 -nocellt -nolog -noaud -nosub -nom2v -vob \"/dvd/VIDEO_TS/VTS_01_0.IFO\" \"/out/temp\"");
  EXPECT_EQ(TitleNumberOfIfo("/dvd/VIDEO_TS/VTS_12_0.IFO"), "12");
}

TEST(DvdJobLines, ParameterListOfEachSubtitleMode) {
  // Track values are places in the list, where 0 is "NONE", so place 2 becomes stream 1. Mode 1
  // takes the first track, mode 2 both, giving "0 2 cc" for places 1 and 3, and mode 3 writes
  // "ALL" whatever the places are.
  const struct {
    int mode, track1, track2;
    const char* streams;
  } cases[] = {{1, 1, 0, "0 cc"}, {1, 2, 0, "1 cc"}, {2, 1, 3, "0 2 cc"}, {3, 3, 0, "ALL"}};
  for (const auto& c : cases)
    EXPECT_EQ(ParameterListLines("/dvd/VIDEO_TS/VTS_01_0.IFO", "/out/temp/", 2, c.mode, c.track1, c.track2),
              (std::vector<std::string>{"/dvd/VIDEO_TS/VTS_01_0.IFO", "/out/temp/VTS", "2", "1", c.streams, "CLOSE"}));
}

TEST_F(DvdAnalysis, TheChosenSubtitlesBecomeTheFinalNamesPair) {
  AnalyseIfo(copy + "/VIDEO_TS/VTS_01_0.IFO");
  // Both routes run the same checks, since the later steps of a job need the same pair of files
  // whichever one made it.
  for (const char* lister : {"vsrip", "the VobSub library's route"}) {
    SCOPED_TRACE(lister);
    gui::SetState(GadgetUseVobSubDll, std::string(lister) == "vsrip" ? 0 : 1);
    ClearJobFailure();
    // Place 2 is "Stream 1 (French)", hence "1 cc" in the parameter list and "id: fr, index: 1" in
    // the index file.
    gui::SetState(GadgetSubtitleTrack1, 2);
    RipVobSubSubtitles(1);
    EXPECT_EQ(RunningJobFailure(), "");
    EXPECT_EQ(testing::ReadAll(ThisJob().workDir + "para.lst"),
              copy + "/VIDEO_TS/VTS_01_0.IFO\r\n" + ThisJob().workDir + "VTS\r\n1\r\n1\r\n1 cc\r\nCLOSE\r\n");
    EXPECT_NE(testing::ReadAll(ThisJob().workDir + "movie.idx").find("\r\nid: fr, index: 1\r\n"), std::string::npos);
    EXPECT_EQ(ThisJob().subtitleSizeBytes,
              static_cast<std::int32_t>(stdfs::file_size(ThisJob().workDir + "movie.sub")));
    // The rip writes under the name VTS first, as the parameter list says; the pair is then
    // renamed, not copied.
    EXPECT_FALSE(stdfs::exists(ThisJob().workDir + "VTS.idx"));
    // Without removing the pair, the second route could pass on the files of the first.
    stdfs::remove(ThisJob().workDir + "movie.idx");
    stdfs::remove(ThisJob().workDir + "movie.sub");
  }
}

TEST_F(DvdAnalysis, ASubtitleRipThatFailsFailsTheJob) {
  AnalyseIfo(copy + "/VIDEO_TS/VTS_01_0.IFO");
  // A track item the chain has no stream for (a job file of another disc).
  gui::AddItem(GadgetSubtitleTrack2, -1, "Stream 2 (German)");
  gui::SetState(GadgetSubtitleTrack1, 1);
  gui::SetState(GadgetSubtitleTrack2, 3);
  ClearJobFailure();
  RipVobSubSubtitles(2);
  EXPECT_NE(RunningJobFailure().find("vsrip: the program chain has 2 subtitle streams: there is no stream 2"),
            std::string::npos)
      << RunningJobFailure();
  // The first track alone could have been ripped, but a half result is not left under the final
  // name.
  EXPECT_FALSE(stdfs::exists(ThisJob().workDir + "movie.idx"));
}

TEST_F(DvdAnalysis, TheJobTakesTheVobOfTheChosenChain) {
  AnalyseIfo(copy + "/VIDEO_TS/VTS_01_0.IFO");
  ClearJobFailure();
  // The gadget counts chains from zero and the demuxer from one, so state 1 becomes "-pgc 2" in
  // the batch file.
  gui::SetState(GadgetDvdPgc, 1);
  PrepareDvdTitleVob();
  EXPECT_EQ(RunningJobFailure(), "");
  // From here on the job reads the demuxed VOB in its work folder and no longer the IFO.
  EXPECT_EQ(ThisJob().source.sourcePath, ThisJob().workDir + "VTS_01_1.VOB");
  EXPECT_EQ(ThisJob().source.sourceType, 1);
  EXPECT_EQ(testing::ReadAll(ThisJob().workDir + "pgcrip.bat"),
            toolsDir + "Vsrip/pgcdemux.exe" +
                PgcDemuxParameters(2, copy + "/VIDEO_TS/VTS_01_0.IFO", ThisJob().workDir) + "\r\n");
  // The chapters are those of the chain the job encodes.
  EXPECT_EQ(testing::ReadAll(toolsDir + "chapters.txt"), "CHAPTER01=00:00:00.000\r\nCHAPTER01NAME=Chapter 01\r\n");
}

// A title set of one chain is not demuxed: its first VOB beside the IFO is the title.
TEST_F(DvdAnalysis, ATitleSetOfOneChainIsItsFirstVob) {
  testing::TestDvd one;
  // This DVD is used where it lies and is not copied, so the title's path is expected in its own
  // folder.
  testing::SharedTestDvd({.onePgc = true}, one);
  AnalyseIfo(one.ifo);
  EXPECT_EQ(Items(GadgetDvdPgc), std::vector<std::string>{"00:00:04 2 chapters "});
  ClearJobFailure();
  PrepareDvdTitleVob();
  EXPECT_EQ(RunningJobFailure(), "");
  EXPECT_EQ(ThisJob().source.sourcePath, one.videoTs + "/VTS_01_1.VOB");
  // The missing batch file shows that the demuxer was not called, and the missing VOB that the
  // title was not copied either.
  EXPECT_FALSE(stdfs::exists(ThisJob().workDir + "pgcrip.bat"));
  EXPECT_FALSE(stdfs::exists(ThisJob().workDir + "VTS_01_1.VOB"));
}

TEST_F(DvdAnalysis, CheckDvdDriveWithoutADriveSaysSo) {
  // No item was added to the drive list, so nothing is chosen there.
  AnalyseDvdDrive();
  EXPECT_EQ(gui::GetText(StatusBarMain), "Source analysis: no DVD drive is chosen");
  EXPECT_EQ(ThisJob().source.sourceAnalysisFailure, "no DVD drive is chosen");
}

TEST_F(DvdAnalysis, AChainThatCannotBeDemuxedFailsTheJob) {
  AnalyseIfo(copy + "/VIDEO_TS/VTS_01_0.IFO");
  // The VOB goes after the analysis (a disc taken out, a file deleted).
  stdfs::rename(copy + "/VIDEO_TS/VTS_01_1.VOB", folder + "VTS_01_1.VOB");
  ClearJobFailure();
  PrepareDvdTitleVob();
  // Put back before the checks, because TearDown compares the listing of the copy, and a missing
  // VOB would count as a change.
  stdfs::rename(folder + "VTS_01_1.VOB", copy + "/VIDEO_TS/VTS_01_1.VOB");
  // The failure names the file that was expected; the tool's own reason, checked below, has to be
  // passed on with it.
  EXPECT_NE(RunningJobFailure().find("pgcdemux.exe wrote no " + ThisJob().workDir + "VTS_01_1.VOB"), std::string::npos)
      << RunningJobFailure();
  EXPECT_NE(RunningJobFailure().find("a VOB is missing"), std::string::npos) << RunningJobFailure();
  EXPECT_FALSE(stdfs::exists(ThisJob().workDir + "VTS_01_1.VOB"));
}

}  // namespace
}  // namespace tolvana
