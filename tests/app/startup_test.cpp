// Start-up in its two modes, its checks of outside programs, the version
// check of tolvana.ini and the tip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/run_application.h"
#include "app/startup_checks.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/tips.h"
#include "app/tool_folders.h"
#include "app_test_support.h"
#include "job/encoding_job.h"
#include "job/services/job_record.h"
#include "job/services/job_threads.h"
#include "platform/gui/gui.h"
#include "platform/system/system.h"

namespace tolvana {
namespace {

// Runs start-up in the test's own process, so what a test checks is global state that
// PrepareApplication leaves behind: the controls and messages of gui, the folder variables,
// settingsFileName and batchThread. Files must be put into the folder before Start, because
// start-up reads them only while it runs. A test that starts more than once and counts messages or
// reads controls afresh has to shut the gui down and clear the shown messages between the runs.
class StartUpTest : public testing::ProgramFolderTest {
 protected:
  // Takes the arguments by value because argv points into these strings and PrepareApplication
  // wants writable char pointers. The program name goes in before any pointer is taken, since the
  // insert may move the strings. Start({"queue2.ini", "start"}) passes a count of 3 and an array
  // of 4 entries, the last one the null pointer that ends argv.
  StartUpResult Start(std::vector<std::string> arguments = {}) {
    arguments.insert(arguments.begin(), "tolvana");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return PrepareApplication(static_cast<int>(arguments.size()), argv.data());
  }
  // A Nero encoder in place, so that start-up asks nothing about it.
  void PutNeroEncoder() { Put("exe/BeSweet/neroAacEnc.exe", "a stand-in encoder"); }
  // Polls every 20 milliseconds and has no time limit. A batchThread of 0 means that no job thread
  // was started, so tests without a job return at once.
  static void WaitForJob() {
    while (batchThread != 0 && ThreadRunning(batchThread)) SleepMilliseconds(20);
  }
  void TearDown() override {
    // The job thread works with the same globals and the test's folder, so it has to be over
    // before the base fixture tears down.
    WaitForJob();
    ProgramFolderTest::TearDown();
  }
  // There are two blanks before the equals sign: the first belongs to the key, which ends with a
  // blank, and the second is the separator.
  void PutDefaults(const std::string& version) {
    Put("tolvana.ini", "[Tolvana]\r\nTolvana version  = " + version + "\r\nLanguage = eng\r\n");
  }
};

TEST_F(StartUpTest, InteractiveWithoutFilesKeepsTheBuildersDefaults) {
  PutNeroEncoder();
  ASSERT_EQ(Start(), StartUpResult::Continue);
  EXPECT_EQ(gui::ShownMessages().size(), 0u);
  EXPECT_EQ(appDir, dir);
  EXPECT_EQ(toolsDir, dir + "exe/");
  EXPECT_EQ(beSweetDir, dir + "exe/BeSweet/");
  EXPECT_EQ(scriptDir, dir + "exe/Script/");
  EXPECT_EQ(filterDir, dir + "exe/filter/");
  EXPECT_EQ(matroskaDir, dir + "exe/matroska/");
  // No output folder is known yet, so the work folder is the program folder. A job with an output
  // folder works in that folder's temp/ instead.
  EXPECT_EQ(ThisJob().workDir, appDir);
  EXPECT_EQ(settingsFileName, "");
  EXPECT_EQ(batchMode, "n");
  EXPECT_EQ(gui::GetText(GadgetAudioCodec1), "Nero AAC");
  EXPECT_EQ(gui::GetText(GadgetContainer), "MKV");
  // No ripper in exe/Vsrip/: no disc can be chosen in a drive.
  EXPECT_TRUE(gui::IsControlDisabled(GadgetDvdDrive));
  EXPECT_TRUE(gui::IsControlDisabled(GadgetCheckDvdDrive));
  // Manual crop is off, so its fields are disabled; bitrate and quality hidden.
  EXPECT_TRUE(gui::IsControlDisabled(GadgetCropTop));
  EXPECT_TRUE(gui::IsControlDisabled(GadgetManualHeight));
  EXPECT_TRUE(gui::IsControlHidden(GadgetBitrate));
  EXPECT_TRUE(gui::IsControlHidden(GadgetQuality));
  EXPECT_TRUE(gui::IsPicture(PictureDonate));
  EXPECT_EQ(gui::PictureWidth(PictureX264), 120);
  EXPECT_EQ(gui::PictureWidth(PictureMkv), 112);
  EXPECT_EQ(gui::PictureHeight(PictureM2ts), 28);
}

TEST_F(StartUpTest, SearchPathsHoldTheToolFolders) {
  PutNeroEncoder();
  Start();
  const std::string path = GetEnvironmentVariable("PATH");
  // The colon shows that the folder is a complete entry followed by another one. exe/matroska is
  // looked for without it, so that it may also be the last entry.
  EXPECT_NE(path.find(dir + "exe/encoder/:"), std::string::npos) << path;
  EXPECT_NE(path.find(dir + "exe/BeSweet/:"), std::string::npos);
  EXPECT_NE(path.find(dir + "exe/matroska"), std::string::npos);
  // A semicolon does not separate entries here; it would fuse two folders into one name that is
  // never found.
  EXPECT_EQ(path.find(';'), std::string::npos);
  // rfind with position 0 tests for a prefix. The PATH from before start-up stays in front, so a
  // system program wins over one of the same name in the tool folders, while the program's own
  // lib/ comes first for shared libraries.
  EXPECT_EQ(path.rfind(originalPath, 0), 0u);
  EXPECT_EQ(GetEnvironmentVariable("LD_LIBRARY_PATH").rfind(dir + "lib/", 0), 0u);
}

TEST_F(StartUpTest, WithoutNeroEncoderTheDownloadIsOfferedAndItsItemRemoved) {
  // The question is asked inside Start, so its answer has to be queued beforehand.
  gui::QueueMessageBoxAnswer(gui::ResultNo);
  Start();
  EXPECT_EQ(CountMessages("NeroDigital"), 1);
  EXPECT_NE(MessageText("NeroDigital").find("\"noneroAacEnc.here\" in " + dir + "exe/BeSweet/ )"), std::string::npos);
  EXPECT_EQ(ThisJob().messageAnswer, gui::ResultNo);
  for (int codec : {GadgetAudioCodec1, GadgetAudioCodec2}) {
    // Seven items are left in each list once "Nero AAC" is gone, and the selection has to move to
    // an item that still exists.
    EXPECT_EQ(gui::CountItems(codec), 7);
    for (int i = 0; i < gui::CountItems(codec); ++i) EXPECT_NE(gui::GetItemText(codec, i), "Nero AAC");
    EXPECT_EQ(gui::GetText(codec), "Coding Tech. AAC");
  }
  EXPECT_EQ(gui::GetState(GadgetAudioBitrateSlider1), 7);
  EXPECT_EQ(gui::GetState(GadgetAudioBitrateSlider2), 7);
}

TEST_F(StartUpTest, NoNeroMarkerSuppressesTheQuestion) {
  for (bool asFolder : {false, true}) {
    SCOPED_TRACE(asFolder ? "folder" : "file");
    // Each round needs a newly built window and an empty message list; otherwise the second round
    // would see the codec lists and messages of the first.
    gui::ShutdownGui();
    gui::ClearShownMessages();
    // The marker of the first round is a file, and a folder of the same name cannot be made while
    // it is there.
    std::filesystem::remove_all(dir + "exe");
    if (asFolder)
      MakeFolder("exe/BeSweet/noneroAacEnc.here");
    else
      Put("exe/BeSweet/noneroAacEnc.here", "");
    Start();
    EXPECT_EQ(CountMessages("NeroDigital"), 0);
    // The marker silences only the question. The encoder is still missing, so its item goes all
    // the same.
    EXPECT_EQ(gui::GetText(GadgetAudioCodec1), "Coding Tech. AAC");
  }
}

// "Nero AAC" goes by its text: a list that holds it elsewhere, or not at all,
// loses nothing else.
TEST_F(StartUpTest, NeroItemIsRemovedByItsText) {
  Put("exe/BeSweet/noneroAacEnc.here", "");
  Start();
  // Start has already removed the item from the built-in lists, so both lists are refilled by
  // hand: the first without "Nero AAC", the second with it at the end. Removing by a fixed
  // position would take a wrong item from at least one of them.
  gui::ClearItems(GadgetAudioCodec1);
  for (const char* item : {"WMV", "Custom BAT"}) gui::AddItem(GadgetAudioCodec1, -1, item);
  gui::ClearItems(GadgetAudioCodec2);
  for (const char* item : {"Copy Original", "Lame", "Nero AAC"}) gui::AddItem(GadgetAudioCodec2, -1, item);
  // False tells that no encoder is in place, the case in which the item is removed.
  EXPECT_FALSE(ApplyNeroEncoderFile());
  ASSERT_EQ(gui::CountItems(GadgetAudioCodec1), 2);
  EXPECT_EQ(gui::GetItemText(GadgetAudioCodec1, 1), "Custom BAT");
  ASSERT_EQ(gui::CountItems(GadgetAudioCodec2), 2);
  EXPECT_EQ(gui::GetItemText(GadgetAudioCodec2, 1), "Lame");
}

TEST_F(StartUpTest, Sse2EncoderTakesThePlaceOfThePlainOne) {
  Put("exe/BeSweet/neroAacEnc.exe", "old encoder");
  Put("exe/BeSweet/neroAacEnc_SSE2.exe", "sse2 encoder");
  Start();
  EXPECT_FALSE(Exists("exe/BeSweet/neroAacEnc_SSE2.exe"));
  // The size tells the two files apart: "sse2 encoder" has 12 bytes and "old encoder" 11, so 12
  // proves that the new file took over the plain name.
  EXPECT_EQ(std::filesystem::file_size(dir + "exe/BeSweet/neroAacEnc.exe"), std::string("sse2 encoder").size());
  EXPECT_EQ(gui::GetText(GadgetAudioCodec1), "Nero AAC");
}

TEST_F(StartUpTest, RipperOfFullSizeKeepsTheDriveControls) {
  PutNeroEncoder();
  // The limit lies at 25000 bytes: one byte less still counts as no ripper and leaves both drive
  // controls disabled.
  for (auto [size, disabled] : {std::pair{24999, true}, std::pair{25000, false}}) {
    SCOPED_TRACE(size);
    gui::ShutdownGui();
    Put("exe/Vsrip/DVDDecrypter.exe", std::string(size, 'x'));
    Start();
    EXPECT_EQ(gui::IsControlDisabled(GadgetDvdDrive), disabled);
    EXPECT_EQ(gui::IsControlDisabled(GadgetCheckDvdDrive), disabled);
  }
}

TEST_F(StartUpTest, FilterScriptsFollowTheBuiltInFilters) {
  PutNeroEncoder();
  Put("exe/Script/MyDenoise.avsi", "function MyDenoise(clip c) { c }");
  Put("exe/Script/readme.txt", "not a filter");
  Put("preview.avs", "left over");
  Start();
  // The 44 built-in filters take the positions 0 to 43, so the one script lands at 44. It is
  // listed by its file name without .avsi, and readme.txt adds nothing.
  ASSERT_EQ(gui::CountItems(GadgetFilter), 45);
  EXPECT_EQ(gui::GetItemText(GadgetFilter, 44), "MyDenoise");
  EXPECT_FALSE(Exists("preview.avs"));
}

TEST_F(StartUpTest, OtherVersionOfDefaultsNoKeepsTheFile) {
  PutNeroEncoder();
  PutDefaults("0.98.2");
  gui::QueueMessageBoxAnswer(gui::ResultNo);
  Start();
  EXPECT_EQ(CountMessages("Attention"), 1);
  EXPECT_EQ(MessageText("Attention"), "Wrong version of tolvana.ini detected. Allow to delete ?");
  EXPECT_TRUE(Exists("tolvana.ini"));
  // After a No the old file is not just kept but also used as the settings file.
  EXPECT_EQ(settingsFileName, "tolvana.ini");
}

TEST_F(StartUpTest, OtherVersionOfDefaultsYesDeletesTheFile) {
  PutNeroEncoder();
  PutDefaults("0.98.2");
  gui::QueueMessageBoxAnswer(gui::ResultYes);
  Start();
  EXPECT_EQ(CountMessages("Attention"), 1);
  EXPECT_FALSE(Exists("tolvana.ini"));
  // With the file deleted, the window shows its built-in default.
  EXPECT_EQ(gui::GetText(GadgetContainer), "MKV");
}

TEST_F(StartUpTest, SameVersionAsksNothing) {
  PutNeroEncoder();
  PutDefaults("0.98.3");  // written under the key "Tolvana version " with its blank
  Start();
  EXPECT_EQ(CountMessages("Attention"), 0);
  EXPECT_TRUE(Exists("tolvana.ini"));
}

// The old defaults and the tips file would each bring up a message box in interactive mode. Both
// are laid out here so that their absence shows that a command-line job skips them.
TEST_F(StartUpTest, CommandLineJobStartsWithoutQuestionsTipOrQueue) {
  PutNeroEncoder();
  PutDefaults("0.98.2");
  Put("tips.txt", "a tip that is long enough\r\n");
  PutJobFile("queue2.ini");
  // outputDir is a global that an earlier test may have set. Cleared here, it can get the expected
  // value only from the job file.
  outputDir = "";
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(Start({"queue2.ini"}), StartUpResult::Continue);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(commandLineFile, "queue2.ini");
  // Without "start" the job is only loaded into the window; no thread runs it.
  EXPECT_EQ(batchThread, 0);
  EXPECT_EQ(settingsFileName, "queue2.ini");
  EXPECT_EQ(batchMode, "n");
  EXPECT_EQ(outputDir, dir + "out/");
  EXPECT_EQ(ThisJob().workDir, outputDir + "temp/");
  EXPECT_EQ(CountMessages("Attention"), 0);
  EXPECT_EQ(CountMessages("Tips!"), 0);
  EXPECT_EQ(err.find("RebuildQueue"), std::string::npos);
}

TEST_F(StartUpTest, AJobKeepsTheDelayHandlingAndAudioValuesItWasSavedWith) {
  // The audio refresh of start-up would set "DelayAudio in SoundOut" and the
  // value of the track bar's position (0.35 at 7) over what the job holds.
  PutNeroEncoder();
  MakeFolder("out");
  // Position 7 and the value 0.42 disagree on purpose. If the refresh ran after the load, the
  // value would read 0.35 and the test would fail; with matching values it would pass either way.
  Put("queue2.ini", "[Tolvana]\r\nInput File = \r\nOutput Folder = " + dir +
                        "out/\r\nAudio Codec 1 = Nero AAC\r\nAudio Bit 1 = 7\r\nAudio Bitrate 1 = 0.42\r\n"
                        "Handle Delay using = 2\r\n");
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(Start({"queue2.ini"}), StartUpResult::Continue);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(gui::GetState(GadgetDelayHandling), 2) << "Fix in Mux";
  EXPECT_EQ(gui::GetText(GadgetAudioBitrateValue1), "0.42");
  EXPECT_EQ(gui::GetState(GadgetAudioBitrateSlider1), 7);
}

// The job's settings are loaded again after the analysis, but the source the
// analysis chose stands: a DVD folder is read through its largest IFO, not
// the menu's IFO the job file names.
TEST_F(StartUpTest, AJobKeepsTheSourceItsAnalysisChose) {
  PutNeroEncoder();
  MakeFolder("out");
  // The sizes decide the choice: 100 bytes for the menu's file that the job names, 400 for the
  // title's file that the analysis has to pick.
  Put("dvd/VIDEO_TS/VIDEO_TS.IFO", std::string(100, 'm'));
  Put("dvd/VIDEO_TS/VTS_01_0.IFO", std::string(400, 't'));
  Put("queue2.ini",
      "[Tolvana]\r\nInput File = " + dir + "dvd/VIDEO_TS/VIDEO_TS.IFO\r\nOutput Folder = " + dir + "out/\r\n");
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(Start({"queue2.ini"}), StartUpResult::Continue);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(ThisJob().source.sourcePath, dir + "dvd/VIDEO_TS/VTS_01_0.IFO");
  EXPECT_EQ(gui::GetText(GadgetSourceFile), ThisJob().source.sourcePath);
  // What the job file says besides its source still stands over the analysis.
  EXPECT_EQ(outputDir, dir + "out/");
}

TEST_F(StartUpTest, OnlyTheProgramFoldersQueueFileRunsAsTheQueue) {
  PutNeroEncoder();
  Put("queue.bat", "");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Start({"queue.bat"}), StartUpResult::Queue);
  // The full path and the capitals show that the file is recognised by where it lies, whatever the
  // case of its name.
  EXPECT_EQ(Start({dir + "QUEUE.BAT"}), StartUpResult::Queue);
  // Another batch file is refused rather than run or read as settings, and the result lets the
  // caller end with a failure.
  EXPECT_EQ(Start({"other.bat"}), StartUpResult::JobNotStarted);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("only the program folder's queue.bat runs as a queue, not other.bat"), std::string::npos) << err;
  EXPECT_EQ(CountMessages("Queue"), 0);
  EXPECT_EQ(CountMessages("Tips!"), 0);
}

// The program folder: the folder the program was started in when it holds
// the tools tree or the profiles, else the folder of the program's own file
// when that does. Entries ending with "/" are folders, the others files.
struct ProgramFolderCase {
  const char* what;
  std::vector<std::string> startHolds;
  std::vector<std::string> ownHolds;
  // When set, start and own are the same folder, so startHolds is not laid out.
  bool startedInOwn;  // started in the program file's own folder
  // The expected choice: true for the start folder, false for the program's own. With startedInOwn
  // both are the same path and the value makes no difference.
  bool startTaken;
};

// GoogleTest finds this overload by the argument's namespace and prints the description for a
// failing case instead of the raw bytes of the struct.
void PrintTo(const ProgramFolderCase& c, std::ostream* out) { *out << c.what; }

// Two rows mark the edges of the rule. A plain file named exe does not count as the tools tree, so
// the program's own folder is taken. When neither folder qualifies, the start folder stays.
const ProgramFolderCase programFolderCases[] = {
    {"an empty folder, the program's own a program folder", {}, {"exe/", "profiles/"}, false, false},
    {"a folder with the tools tree", {"exe/"}, {"exe/", "profiles/"}, false, true},
    {"a folder with the profiles only", {"profiles/"}, {"exe/"}, false, true},
    {"a folder with a file named exe", {"exe"}, {"exe/"}, false, false},
    {"an empty folder, the program's own no program folder either", {}, {"bin/"}, false, true},
    {"the program's own folder", {}, {"exe/", "profiles/"}, true, true},
};

class ProgramFolderChoiceTest : public testing::ProgramFolderTest,
                                public ::testing::WithParamInterface<ProgramFolderCase> {
 protected:
  // Makes the folder even when entries is empty, since a case may need a folder that exists but
  // holds nothing.
  void Lay(const std::string& folder, const std::vector<std::string>& entries) {
    MakeFolder(folder);
    for (const std::string& entry : entries)
      if (entry.ends_with("/"))
        MakeFolder(folder + "/" + entry);
      else
        Put(folder + "/" + entry, "");
  }
};

TEST_P(ProgramFolderChoiceTest, IsTakenFromTheStartOrTheProgramFile) {
  const ProgramFolderCase& c = GetParam();
  const std::string own = dir + "own";
  const std::string start = c.startedInOwn ? own : dir + "start";
  Lay("own", c.ownHolds);
  if (!c.startedInOwn) Lay("start", c.startHolds);
  EXPECT_EQ(ProgramFolderFor(start, own), c.startTaken ? start : own);
}

// Cases are named by their index because GoogleTest allows no blanks or commas in test names, and
// the descriptions hold both.
INSTANTIATE_TEST_SUITE_P(Starts, ProgramFolderChoiceTest, ::testing::ValuesIn(programFolderCases),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(StartUpTest, SettingsFilesAreNamedInTheProgramFolderOrByFullPath) {
  // Sets the program folder without a full start-up, which is all that ProgramFolderPath needs.
  FixToolFolders(dir);
  EXPECT_EQ(ProgramFolderPath("queue1.ini"), dir + "queue1.ini");
  // The relative path is only joined to the program folder; its ".." is left as it stands.
  EXPECT_EQ(ProgramFolderPath("../jobs/job.ini"), dir + "../jobs/job.ini");
  EXPECT_EQ(ProgramFolderPath("/home/me/jobs/job.ini"), "/home/me/jobs/job.ini");
}

TEST_F(StartUpTest, StartRunsTheJobOnItsOwnThread) {
  PutNeroEncoder();
  PutJobFile("queue2.ini");
  ::testing::internal::CaptureStderr();
  // "wait" rather than "kill": a job that ends with "kill" ends the process.
  ASSERT_EQ(Start({"queue2.ini", "start", "wait"}), StartUpResult::Continue);
  EXPECT_EQ(commandLineStart, "start");
  EXPECT_EQ(commandLineAfter, "wait");
  EXPECT_NE(batchThread, 0);
  // The wait comes before the capture ends, so that what the job writes to standard error lands in
  // the capture too.
  WaitForJob();
  ::testing::internal::GetCapturedStderr();
}

TEST_F(StartUpTest, MissingJobFileIsReportedAndNoJobRuns) {
  PutNeroEncoder();
  ::testing::internal::CaptureStderr();
  Start({"queue9.ini", "start", "kill"});
  const std::string err = ::testing::internal::GetCapturedStderr();
  // Standard error names the full path that was tried, while the status bar repeats the name as it
  // was typed.
  EXPECT_NE(err.find("settings file not found: " + dir + "queue9.ini"), std::string::npos) << err;
  EXPECT_EQ(batchThread, 0);
  EXPECT_FALSE(EncodingJobRunning());
  EXPECT_EQ(gui::GetText(StatusBarMain), "No job started: settings file not found: queue9.ini");
  EXPECT_EQ(settingsFileName, "");
}

TEST_F(StartUpTest, MissingJobFileWithoutStartOnlyReports) {
  PutNeroEncoder();
  ::testing::internal::CaptureStderr();
  Start({"queue9.ini"});
  ::testing::internal::GetCapturedStderr();
  // Nothing was asked to run, so the message lacks the "No job started" that it has with "start".
  EXPECT_EQ(gui::GetText(StatusBarMain), "Settings file not found: queue9.ini");
}

TEST_F(StartUpTest, StartIsComparedByteForByte) {
  PutNeroEncoder();
  // The job file exists and loads, so only the capital S can keep the job from starting.
  PutJobFile("queue1.ini");
  ::testing::internal::CaptureStderr();
  Start({"queue1.ini", "Start"});
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(batchThread, 0);
  EXPECT_FALSE(EncodingJobRunning());
}

const char* const kHelpSwitches[] = {"/?", "?", "--?", "-?", "--help", "-help"};

TEST_F(StartUpTest, HelpSwitchesShowTheHelpAndEnd) {
  PutNeroEncoder();
  // An outdated tolvana.ini is in place so that a version check run before the help would show up
  // as an "Attention" message.
  PutDefaults("0.98.2");
  for (const char* help : kHelpSwitches) {
    SCOPED_TRACE(help);
    gui::ShutdownGui();
    gui::ClearShownMessages();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Start({help}), StartUpResult::End);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountMessages("Tolvana Command line parameters"), 1);
    EXPECT_EQ(CountMessages("Attention"), 0);
    EXPECT_EQ(err.find("RebuildQueue"), std::string::npos);
  }
  // Switches are compared with their case, and the bare word is not one, so it would be taken for
  // a file name.
  EXPECT_FALSE(IsHelpSwitch("-HELP"));
  EXPECT_FALSE(IsHelpSwitch("help"));
}

TEST(CommandLineHelp, TextIsTheFourteenLinesJoinedByCrLf) {
  const std::string text = CommandLineHelpText();
  EXPECT_EQ(text.rfind("There are 8 parameters and all must be valorized\r\n", 0), 0u);
  EXPECT_NE(text.find("enclosed by quotes \"\" if name"), std::string::npos);
  EXPECT_NE(text.find("kill itself Or wait For input\r\n\r\nExample: Tolvana050e.exe"), std::string::npos);
  // 18 is the length of "click save Setting". The text ends right there, without a line end, which
  // is why 14 lines hold only 13 line feeds.
  EXPECT_EQ(text.substr(text.size() - 18), "click save Setting");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 13);
}

TEST_F(StartUpTest, SpecifyBitrateWinsOverSpecifyQuality) {
  PutNeroEncoder();
  Start();
  gui::SetState(GadgetSpecifyBitrate, 1);
  // Both options are switched on together, a conflict that the call has to settle by clearing this
  // one.
  gui::SetState(GadgetSpecifyQuality, 1);
  gui::SetState(GadgetManualCropResize, 1);
  // Start-up disabled the crop fields because manual crop was off. The field is enabled here to
  // show that the call leaves it so while manual crop is on.
  gui::DisableControl(GadgetCropTop, false);
  ApplyManualCropAndRateStates();
  EXPECT_EQ(gui::GetState(GadgetSpecifyQuality), 0);
  EXPECT_FALSE(gui::IsControlHidden(GadgetBitrate));
  EXPECT_TRUE(gui::IsControlHidden(GadgetQuality));
  EXPECT_FALSE(gui::IsControlDisabled(GadgetCropTop));
  EXPECT_EQ(gui::GetText(StatusBarMain).rfind("Activate Use Bitrate!", 0), 0u);

  gui::SetState(GadgetSpecifyBitrate, 0);
  // The first call cleared this option, so it has to be set again before quality can be tried
  // alone.
  gui::SetState(GadgetSpecifyQuality, 1);
  ApplyManualCropAndRateStates();
  EXPECT_TRUE(gui::IsControlHidden(GadgetBitrate));
  EXPECT_FALSE(gui::IsControlHidden(GadgetQuality));
  EXPECT_EQ(gui::GetText(StatusBarMain).rfind("Specifing Quality", 0), 0u);
}

TEST_F(StartUpTest, MissingSoundLibraryIsReported) {
  // Only message boxes are needed, so the headless gui is enough and start-up with its own
  // messages is left out.
  gui::InitGui(gui::BackendChoice::Headless);
  CheckSoundLibrary(true);
  EXPECT_EQ(gui::ShownMessages().size(), 0u);
  CheckSoundLibrary(false);
  EXPECT_EQ(MessageText("Tolvana"), "Attention. Audio encoding maybe not fuctional");
  // Debian's libsndfile1 is installed where the program runs.
  EXPECT_TRUE(SoundLibraryInstalled());
}

TEST_F(StartUpTest, RegistryValueMissingReadsMinusOne) {
  const std::string key = "Software\\Freeware\\VirtualDubMod";
  EXPECT_EQ(ReadRegistryDword("HKEY_CURRENT_USER", key, "SeenWelcome"), -1);
  ASSERT_TRUE(WriteRegistryStoreDword("HKEY_CURRENT_USER", key, "SeenWelcome", 1));
  EXPECT_EQ(ReadRegistryDword("HKEY_CURRENT_USER", key, "SeenWelcome"), 1);
  // SeenWelcome holds 1 by now, so this no longer counts as a first run.
  EXPECT_FALSE(CheckVirtualDubFirstRun());
}

// ---------------------------------------------------------------- tips

TEST_F(StartUpTest, TipIsOneOfTheLines) {
  PutNeroEncoder();
  Put("tips.txt", "first tip//second half\r\nsecond tip\r\nthird tip\r\n");
  Start();
  ASSERT_EQ(CountMessages("Tips!"), 1);
  EXPECT_EQ(tipCount, 3);
  // The tip is picked at random, so the test accepts any valid index and then uses it to look up
  // the text that must have been shown.
  ASSERT_GE(tipIndex, 1);
  ASSERT_LE(tipIndex, 3);
  const std::string shown = MessageText("Tips!");
  // Tips count from 1. The empty first entry lets tipIndex be used directly, so that 2 gives
  // "second tip".
  const char* const expected[] = {"", "first tip\nsecond half", "second tip", "third tip"};
  EXPECT_EQ(shown, expected[tipIndex]);
}

TEST_F(StartUpTest, SmallOrMissingTipsShowNothing) {
  PutNeroEncoder();
  // The cast gives all entries one type, without which the list's type cannot be deduced. The null
  // pointer stands for no file at all, and the last entry shows that 10 bytes are still too few
  // for a tip.
  for (const char* content : {static_cast<const char*>(nullptr), "", "0123456789"}) {
    gui::ShutdownGui();
    gui::ClearShownMessages();
    std::filesystem::remove(dir + "tips.txt");
    if (content) Put("tips.txt", content);
    Start();
    EXPECT_EQ(CountMessages("Tips!"), 0) << (content ? content : "(missing)");
  }
}

TEST_F(StartUpTest, TipsBeyondTheTableAreNotRead) {
  std::string text;
  // 6000 lines are more than the table takes: tips 1 to 5001 are kept and the remaining 999 are
  // dropped.
  for (int i = 1; i <= 6000; ++i) text += "tip " + std::to_string(i) + "\r\n";
  Put("tips.txt", text);
  ReadTips(dir + "tips.txt");
  EXPECT_EQ(tipCount, 5001);
  EXPECT_EQ(tipLines[0], "");
  EXPECT_EQ(tipLines[1], "tip 1");
  // The last tip sits at index 5001, not 5000, because entry 0 stays blank; the table therefore
  // needs 5002 entries.
  EXPECT_EQ(tipLines[5001], "tip 5001");
  // A single random pick would prove little, so the range is checked over 200 of them.
  for (int i = 0; i < 200; ++i) {
    const int index = PickTipIndex();
    ASSERT_GE(index, 1);
    ASSERT_LE(index, 5001);
  }
}

TEST(TipText, DoubleSlashesBreakTheLine) {
  EXPECT_EQ(TipText("a//b//c"), "a\nb\nc");
  EXPECT_EQ(TipText("a/b"), "a/b");
  // Slashes are paired from the left: the first two become the line break and the third stays as
  // text.
  EXPECT_EQ(TipText("a///b"), "a\n/b");
}

TEST(TipIndex, NoTipsGiveZero) {
  // Sets the global count directly, without reading a file. The result 0 is no valid tip, as tips
  // start at 1, so it can stand for "nothing to show".
  tipCount = 0;
  EXPECT_EQ(PickTipIndex(), 0);
  tipCount = 1;
  EXPECT_EQ(PickTipIndex(), 1);
}

}  // namespace
}  // namespace tolvana
