// The main road of a job in the real main window, on a virtual X server of
// the test's own, done as a user does it: the program is started from a
// program folder of the test's own, its tip is answered, a generated movie is
// dropped on the source field from a drag source of the XDND protocol, the
// output folder is chosen in the folder requester, a size is typed and
// "Start Encoding" is pressed. The movie must come out of the typed size with
// its video and audio, and the window must have followed the job: the status
// bar (read by its pixels) through the job's steps to its last text, the log
// tab (read through the clipboard) holding the job's log. Closing the window
// then ends the program, as it does during a job. A job that fails ends with
// its failure in the status bar; a file dropped elsewhere than on the source
// field is not taken. Three sources added to the queue one after another and
// the queue started make their movies, while the status bar names each job
// as it runs and the Queued Job tab's list loses each one as it is done.
// The audio options and the chapter editor take what is typed into them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "frameserver/io/io_test_support.h"
#include "platform/gui/own_xvfb.h"
#include "queue/queue_road_fixture.h"
#include "road/road_fixture.h"
#include "window_road/program_under_test.h"
#include "window_road/status_bar_reference.h"
#include "window_road/user_input.h"
#include "window_road/x_display.h"
#include "window_road/xdnd_drop.h"

namespace tolvana::window_road {
namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;
using testing::Lines;

constexpr const char* MainTitle = "Tolvana ";
constexpr int MainWidth = 804, MainHeight = 489;
constexpr const char* TipTitle = "Tips!";
constexpr const char* OutputRequesterTitle = "Choose directory to output";

// Points inside the main window's controls, in window coordinates.
struct Point {
  int x, y;
};
constexpr Point SourceField{200, 53};
constexpr Point OutputFolderField{200, 95};
constexpr Point ChooseOutputButton{511, 95};
constexpr Point SizeTyping{560, 341};  // the typing part of the size combo
constexpr Point StartEncodingButton{554, 411};
constexpr Point AddToQueueButton{460, 411};
constexpr Point StartQueueButton{737, 411};
constexpr Point WidthTyping{592, 293};       // the typing part of the width combo
constexpr Point SpecifyBitrateBox{22, 230};  // on the Advanced Settings tab
constexpr Point FirstTab{40, 12};
constexpr Point LogText{400, 200};
constexpr Point AudioOptionsButton1{245, 167};  // "!!!" of the first audio track
constexpr Point ChapterButton{123, 406};        // on the Advanced Settings tab
constexpr int TabCount = 5;

// Texts the status bar shows while a job runs, and the one it ends with.
const std::vector<std::string> JobStepTexts = {"Let's get it Started!",
                                               "Cleaning temporary directory",
                                               "Computing and analyzing movie parameters",
                                               "Wait for Audio Encoding...",
                                               "Let's Encode",
                                               "Let's mux!"};
constexpr const char* LastJobText = "Saving Log";

constexpr int TypedSizeMb = 1;

// Whether every line of `part` stands in `whole`, in the same order.
bool HoldsInOrder(const std::vector<std::string>& whole, const std::vector<std::string>& part) {
  std::size_t at = 0;
  for (const std::string& line : part) {
    while (at < whole.size() && whole[at] != line) ++at;
    if (at == whole.size()) return false;
    ++at;
  }
  return true;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The screen is larger than the main window, which the program centres, so
// that the status bar reference fits above it.
class WindowRoad : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    xvfb = testing::StartXvfb("1280x1024x24");
    if (xvfb > 0) x = std::make_unique<XDisplay>();
  }
  static void TearDownTestSuite() {
    reference.reset();
    x.reset();
    testing::StopXvfb(xvfb);
  }

  void SetUp() override {
    ASSERT_GT(xvfb, 0) << "Xvfb did not start";
    ASSERT_TRUE(x && x->ok()) << "the test's X server could not be opened";
    ASSERT_NO_FATAL_FAILURE(road_.SetUpFolder());
    folder_ = road_.Folder();
    app_ = folder_ + "/app";
    for (const char* name : {"home", "config"}) stdfs::create_directory(folder_ + "/" + name);
  }

  void TearDown() override {
    // The window closed as a user closes it ends the program.
    if (!program_.Running()) return;
    for (const TopWindow& window : x->Windows(MainTitle)) x->AskToClose(window.id);
    int exitCode = -1;
    EXPECT_TRUE(program_.WaitForExit(30, exitCode)) << "closing the window did not end the program";
    EXPECT_EQ(exitCode, 0) << Output();
  }

  std::string Output() const { return "program output:\n" + testing::ReadFile(folder_ + "/program.txt"); }

  // A wait for the program, bounded by `cpuSeconds` of the processor time
  // of the program, what it started and the X server that shows it.
  testing::WorkBound Work(double cpuSeconds, std::chrono::seconds backstop = testing::HangBackstop) {
    return testing::WorkBound({program_.pid(), xvfb}, cpuSeconds, backstop);
  }
  // A wait for a job or a queue, each of whose processes may use
  // CpuSecondsOfEachProcess.
  testing::WorkBound JobWork() { return Work(CpuSecondsOfEachProcess, testing::JobHangBackstop); }
  // One attempt of a retry: a moment of the clock, as the program may
  // have missed what was done and waits without working.
  static testing::WorkBound Attempt(std::chrono::milliseconds moment) { return testing::WorkBound::ByTheClock(moment); }

  // Starts the program with a display and a home of the test's own, waits
  // for its window and answers the tip it shows at start-up.
  void StartProgram() {
    ASSERT_TRUE(program_.Start(app_, "tolvana",
                               {std::string("DISPLAY=") + std::getenv("DISPLAY"), "HOME=" + folder_ + "/home",
                                "XDG_CACHE_HOME=" + folder_ + "/cache", "XDG_CONFIG_HOME=" + folder_ + "/config"},
                               {"TOLVANA_HEADLESS"}, folder_ + "/program.txt"));
    // Message boxes may be titled "Tolvana ..." too: the main window is told by its size.
    ASSERT_TRUE(x->WaitForWindow(MainTitle, Work(60), main_,
                                 [](const TopWindow& w) { return w.w == MainWidth && w.h == MainHeight; }))
        << "the main window never showed\n"
        << Output();
    // Return presses the tip's OK, once the box takes keys.
    TopWindow tip;
    ASSERT_TRUE(x->WaitForWindow(TipTitle, Work(60), tip)) << "no tip at start-up\n" << Output();
    ASSERT_TRUE(MovePointer(tip.x + tip.w / 2, tip.y + tip.h / 3));
    bool answered = false;
    for (const testing::WorkBound tries = Work(60); !answered && !tries.Over();)
      answered = PressKeys("Return") && x->WaitForNoWindow(TipTitle, Work(3, 15s));
    ASSERT_TRUE(answered) << "the tip was not answered\n" << Output();
  }

  bool ClickAt(Point p) { return Click(main_.x + p.x, main_.y + p.y); }
  // The pointer off every window, where it raises no tooltip.
  bool PointerAway() { return MovePointer(1270, 1010); }

  // The text of a field, selected and copied as a user copies it; "" with
  // `failure` set when nothing could be copied before `bound` was over (an
  // empty field copies nothing) or the program did not give the copy.
  std::string CopiedFieldText(Point p, std::string& failure, const testing::WorkBound& bound) {
    std::string text;
    if (!x->CopiedText([&] { ClickAt(p) && PressKeys("ctrl+a ctrl+c"); }, text, failure, bound, Work(10))) text.clear();
    PointerAway();
    return text;
  }
  std::string FieldText(Point p) {
    std::string failure;
    const std::string text = CopiedFieldText(p, failure, Work(10));
    EXPECT_TRUE(failure.empty()) << failure;
    return text;
  }

  // Clicks the output folder's button and waits for its requester, which
  // opens once the event loop has dealt with all that came before.
  void OpenOutputRequester() {
    ASSERT_TRUE(ClickAt(ChooseOutputButton));
    TopWindow requester;
    ASSERT_TRUE(x->WaitForWindow(OutputRequesterTitle, Work(120), requester)) << "no folder requester\n" << Output();
  }

  // Opens the output folder requester and cancels it. Once it has shown,
  // start-up is over: the event loop deals with what the user does.
  void OpenAndCancelOutputRequester() {
    ASSERT_NO_FATAL_FAILURE(OpenOutputRequester());
    ASSERT_TRUE(PressKeys("Escape"));
    ASSERT_TRUE(x->WaitForNoWindow(OutputRequesterTitle, Work(30))) << "the folder requester was not cancelled";
  }

  // The requester opens once the dropped source has been analysed; it starts
  // in the source's folder. The output folder's name typed there, a first
  // Return opens it and a second one takes it.
  void ChooseOutputFolderOut() {
    ASSERT_NO_FATAL_FAILURE(OpenOutputRequester());
    ASSERT_TRUE(PressKeys("End"));
    ASSERT_TRUE(Type("out"));
    ASSERT_TRUE(PressKeys("Return Return"));
    ASSERT_TRUE(x->WaitForNoWindow(OutputRequesterTitle, Work(30))) << "the folder requester did not take the folder";
  }

  // Drops `path` on the source field and waits until the field shows it.
  void DropSource(const std::string& path) {
    std::string shown, failure;
    ASSERT_TRUE(DropUriList(*x, main_.x + SourceField.x, main_.y + SourceField.y, FileUriList(path), failure, Work(20)))
        << failure;
    for (const testing::WorkBound tries = Work(30);
         (shown = CopiedFieldText(SourceField, failure, Attempt(1s))) != path && !tries.Over();) {
    }
    ASSERT_EQ(shown, path) << "the source field did not take the drop";
  }

  // Replaces the text of a typing field by `text`.
  void TypeInto(Point p, const std::string& text) {
    ASSERT_TRUE(ClickAt(p));
    ASSERT_TRUE(PressKeys("ctrl+a BackSpace"));
    ASSERT_TRUE(Type(text));
  }

  // The text of the log tab, copied from it; the first tab is shown again after.
  std::string LogTabText() {
    // The tab row, once clicked, goes on to the last tab with the arrow key.
    std::string keys = "Right";
    for (int tab = 2; tab < TabCount; ++tab) keys += " Right";
    std::string text, failure;
    EXPECT_TRUE(
        x->CopiedText([&] { ClickAt(FirstTab) && PressKeys(keys) && ClickAt(LogText) && PressKeys("ctrl+a ctrl+c"); },
                      text, failure, Work(10), Work(10)))
        << failure;
    ClickAt(FirstTab);
    PointerAway();
    return text;
  }

  // The start of a job's road: a source made at `path` is dropped on the
  // source field of the program just started, and the output folder "out"
  // beside it is chosen.
  void OpenTheSourceIntoOut(const std::string& path) {
    testing::MakeSource(path, 1);
    ASSERT_TRUE(Reference().ok()) << "the status bar reference could not be drawn";
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(OpenAndCancelOutputRequester());
    ASSERT_NO_FATAL_FAILURE(DropSource(path));
    ASSERT_NO_FATAL_FAILURE(ChooseOutputFolderOut());
  }

  // From pressing "Start Encoding" until the job's log closes, the status
  // bar is looked at as often as it can be and the log tab once while the
  // job runs; a message box would hold the job, and is told at once.
  struct JobWatch {
    std::vector<Pixels> looks;          // each as the status bar changed to it, the first before the start
    std::vector<Pixels> progressLooks;  // the same of the part where the tools' progress shows
    std::string log;                    // the job's log once it closed
    std::string logTabWhileRunning;
  };
  void StartAndWatchTheJob(JobWatch& watch) {
    const std::string logPath = folder_ + "/out/movie.log";
    watch.looks = {StatusBarOf(*x, main_)};
    watch.progressLooks = {ProgressPartOf(*x, main_)};
    ASSERT_TRUE(ClickAt(StartEncodingButton));
    ASSERT_TRUE(PointerAway());
    const testing::WorkBound job = JobWork();
    for (;;) {
      Pixels look = StatusBarOf(*x, main_);
      if (look != watch.looks.back()) watch.looks.push_back(std::move(look));
      Pixels progress = ProgressPartOf(*x, main_);
      if (progress != watch.progressLooks.back()) watch.progressLooks.push_back(std::move(progress));
      watch.log = testing::ReadFile(logPath);
      if (Contains(watch.log, "FINISHED JOBS")) return;
      if (watch.logTabWhileRunning.empty() && Contains(watch.log, "START JOBS"))
        watch.logTabWhileRunning = LogTabText();
      ASSERT_TRUE(program_.Running()) << "the program ended during the job\n" << Output();
      for (const TopWindow& window : x->Windows(""))
        ASSERT_TRUE(window.id == main_.id || window.id == Reference().window().id || window.title.empty())
            << "a message box showed during the job: " << window.title << "\n"
            << watch.log;
      ASSERT_FALSE(job.Over()) << "the job did not end: " << job.Why() << "\n" << watch.log;
      std::this_thread::sleep_for(20ms);
    }
  }

  // Whether the main window's status bar shows `text` within a while.
  ::testing::AssertionResult StatusBarComesToShow(const std::string& text) {
    const Pixels& expected = Reference().Strip(text);
    return testing::Eventually([&] { return StatusBarOf(*x, main_) == expected; }, Work(30));
  }

  // How many items the job list of the Queued Job tab shows: the runs of
  // pixel rows inside its border that hold anything but its background.
  int JobListRowsShown() {
    constexpr int X = 6 + 3, Y = 28 + 3, W = 640 - 6, H = 420 - 6;  // the list, inside its border
    const Pixels pixels = x->Capture(main_.x + X, main_.y + Y, W, H);
    if (pixels.size() != static_cast<std::size_t>(W * H)) return -1;
    const std::uint32_t background = pixels.back();
    int rows = 0;
    bool inRow = false;
    for (int y = 0; y < H; ++y) {
      bool marked = false;
      for (int i = 0; i < W && !marked; ++i) marked = pixels[y * W + i] != background;
      if (marked && !inRow) ++rows;
      inRow = marked;
    }
    return rows;
  }

  StatusBarReference& Reference() {
    if (!reference) reference = std::make_unique<StatusBarReference>(*x, MainWidth);
    return *reference;
  }

  static inline pid_t xvfb = -1;
  static inline std::unique_ptr<XDisplay> x;
  static inline std::unique_ptr<StatusBarReference> reference;

  testing::RoadFixture road_;
  std::string folder_, app_;
  RunningProgram program_;
  TopWindow main_;
};

TEST_F(WindowRoad, AJobStartedInTheWindowMakesTheMovieWhileTheWindowFollowsIt) {
  const std::string source = folder_ + "/movie.avi";
  ASSERT_NO_FATAL_FAILURE(OpenTheSourceIntoOut(source));
  EXPECT_EQ(FieldText(SourceField), source);
  EXPECT_EQ(FieldText(OutputFolderField), folder_ + "/out/");
  TypeInto(SizeTyping, std::to_string(TypedSizeMb));

  JobWatch watch;
  ASSERT_NO_FATAL_FAILURE(StartAndWatchTheJob(watch));
  const std::string& log = watch.log;
  ASSERT_FALSE(Contains(log, "Job FAILED")) << log;

  // The movie, of the typed size, its picture cropped and resized to the
  // width the default "Automatic" chose.
  const std::string movie = folder_ + "/out/movie.mkv";
  ASSERT_TRUE(stdfs::exists(movie)) << log;
  EXPECT_EQ(testing::StreamTypes(movie), "video audio");
  EXPECT_EQ(testing::VideoEntry(movie, "codec_name"), "h264");
  EXPECT_EQ(testing::AudioCodecs(movie), "aac");
  const testing::SizeWindow window = testing::SizeWindowOf(TypedSizeMb);
  EXPECT_GE(static_cast<double>(stdfs::file_size(movie)), window.low);
  EXPECT_LE(static_cast<double>(stdfs::file_size(movie)), window.high);
  testing::ExpectCroppedAndResized(movie);

  // The status bar ends with the job's last text and showed its steps before.
  EXPECT_TRUE(StatusBarComesToShow(LastJobText))
      << "the status bar does not say \"" << LastJobText << "\" after the job";
  EXPECT_NE(watch.looks.front(), Reference().Strip(LastJobText));
  // The job's steps it showed, in the order it showed them, come in the job's order.
  std::vector<std::string> steps;
  for (const Pixels& look : watch.looks)
    for (const std::string& text : JobStepTexts)
      if (look == Reference().Strip(text)) steps.push_back(text);
  EXPECT_FALSE(steps.empty()) << "the status bar showed none of the job's steps in " << watch.looks.size()
                              << " different looks";
  EXPECT_TRUE(HoldsInOrder(JobStepTexts, steps)) << "the status bar showed the job's steps out of order";
  // Beside them the encoder's progress moved, and went with the job's end.
  EXPECT_GE(watch.progressLooks.size(), 3u) << "the status bar showed no progress of the tools";
  Reference().Strip(LastJobText);  // the reference bar shows a text of the job, and no progress
  const Pixels emptyProgress = ProgressPartOf(*x, Reference().window());
  EXPECT_TRUE(testing::Eventually([&] { return ProgressPartOf(*x, main_) == emptyProgress; }, Work(5)))
      << "the tools' progress still shows after the job";

  // The log tab holds the job's log as it grew, and all of it at the end.
  const std::vector<std::string> logLines = Lines(log);
  ASSERT_FALSE(logLines.empty());
  EXPECT_TRUE(Contains(logLines.back(), "FINISHED JOBS")) << logLines.back();
  const std::vector<std::string> whileRunning = Lines(watch.logTabWhileRunning);
  EXPECT_FALSE(whileRunning.empty()) << "the log tab was empty while the job ran";
  EXPECT_TRUE(HoldsInOrder(logLines, whileRunning)) << "the log tab showed what the log does not hold:\n"
                                                    << watch.logTabWhileRunning;
  const std::vector<std::string> atTheEnd = Lines(LogTabText());
  EXPECT_TRUE(HoldsInOrder(atTheEnd, logLines)) << "the log tab does not hold the job's log";
}

TEST_F(WindowRoad, AQueueOfThreeJobsAddedInTheWindowMakesTheirMoviesWhileTheWindowFollowsIt) {
  const std::vector<std::string> names = {"first", "second", "third"};
  for (const std::string& name : names) testing::MakeTinySource(folder_ + "/" + name + ".avi");
  ASSERT_TRUE(Reference().ok()) << "the status bar reference could not be drawn";
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(OpenAndCancelOutputRequester());
  // The sources are tiny: their jobs get a bitrate rather than a size, and
  // keep the sources' width.
  ASSERT_TRUE(ClickAt(FirstTab) && PressKeys("Right"));
  ASSERT_TRUE(ClickAt(SpecifyBitrateBox));
  ASSERT_TRUE(ClickAt(FirstTab));
  TypeInto(WidthTyping, "160");

  // "Add to Queue" once for each source, dropped and given the output folder.
  for (std::size_t i = 0; i < names.size(); ++i) {
    ASSERT_NO_FATAL_FAILURE(DropSource(folder_ + "/" + names[i] + ".avi"));
    ASSERT_NO_FATAL_FAILURE(ChooseOutputFolderOut());
    ASSERT_TRUE(ClickAt(AddToQueueButton));
    const std::string job = app_ + "/queue" + std::to_string(i + 1) + ".ini";
    ASSERT_TRUE(testing::Eventually([&] { return stdfs::exists(job); }, Work(60))) << "no " << job << "\n" << Output();
    EXPECT_NE(testing::ReadFile(job).find("Movie Name = " + names[i] + "\r\n"), std::string::npos);
  }
  EXPECT_EQ(Lines(testing::ReadFile(app_ + "/queue.bat")).size(), names.size());

  // "Start Queue", then the Queued Job tab shown while the queue runs.
  std::vector<Pixels> looks = {StatusBarOf(*x, main_)};
  ASSERT_TRUE(ClickAt(StartQueueButton));
  ASSERT_TRUE(ClickAt(FirstTab) && PressKeys("Right Right Right") && PointerAway());
  std::vector<int> rows;
  const std::string queueLog = app_ + "/queue.log";
  const testing::WorkBound queue = JobWork();
  while (!Contains(testing::ReadFile(queueLog), "Queue finished")) {
    Pixels look = StatusBarOf(*x, main_);
    if (look != looks.back()) looks.push_back(std::move(look));
    const int shown = JobListRowsShown();
    if (rows.empty() || shown != rows.back()) rows.push_back(shown);
    ASSERT_TRUE(program_.Running()) << "the program ended during the queue\n" << Output();
    for (const TopWindow& window : x->Windows(""))
      ASSERT_TRUE(window.id == main_.id || window.id == Reference().window().id || window.title.empty())
          << "a message box showed during the queue: " << window.title;
    ASSERT_FALSE(queue.Over()) << "the queue did not end: " << queue.Why() << "\n" << Output();
    std::this_thread::sleep_for(20ms);
  }

  // The status bar followed the jobs in their order and ends with the summary.
  const std::string summary = "Queue finished: 3 of 3 jobs made their movie";
  EXPECT_TRUE(StatusBarComesToShow(summary)) << testing::ReadFile(queueLog);
  std::vector<std::string> seen;
  for (const Pixels& look : looks)
    for (std::size_t i = 1; i <= names.size(); ++i) {
      const std::string text = "Queue: job " + std::to_string(i) + " of 3 running (queue" + std::to_string(i) + ".ini)";
      if (look == Reference().Strip(text)) seen.push_back(text);
    }
  EXPECT_EQ(seen.size(), names.size()) << "the status bar did not show each job as it ran";
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  // The list lost each job as it made its movie.
  const int last = JobListRowsShown();
  if (last != rows.back()) rows.push_back(last);
  EXPECT_EQ(rows, (std::vector<int>{3, 2, 1, 0})) << "the rows the job list showed, in turn";

  for (const std::string& name : names) {
    const std::string movie = folder_ + "/out/" + name + ".mkv";
    EXPECT_EQ(testing::StreamTypes(movie), "video audio") << movie;
    EXPECT_EQ(testing::VideoEntry(movie, "width"), "160") << movie;
  }
  EXPECT_TRUE(Lines(testing::ReadFile(app_ + "/queue.bat")).empty());
}

TEST_F(WindowRoad, AJobThatFailsSaysSoInTheStatusBar) {
  // The source is analysed while it is good, then replaced by bytes no
  // program can read.
  const std::string source = folder_ + "/movie.avi";
  ASSERT_NO_FATAL_FAILURE(OpenTheSourceIntoOut(source));
  {
    std::ofstream broken(source, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < 20000; ++i) broken << static_cast<char>((i * 7919) % 251);
  }
  TypeInto(SizeTyping, std::to_string(TypedSizeMb));

  JobWatch watch;
  ASSERT_NO_FATAL_FAILURE(StartAndWatchTheJob(watch));
  std::string failure;
  for (const std::string& line : Lines(watch.log))
    if (const std::size_t at = line.find("Job FAILED: "); at != std::string::npos) failure = line.substr(at);
  ASSERT_FALSE(failure.empty()) << "the job did not fail\n" << watch.log;
  EXPECT_TRUE(StatusBarComesToShow(failure)) << "the status bar does not say \"" << failure << "\"";
  EXPECT_FALSE(stdfs::exists(folder_ + "/out/movie.mkv"));
}

TEST_F(WindowRoad, ClosingTheWindowDuringAJobEndsTheProgram) {
  ASSERT_NO_FATAL_FAILURE(OpenTheSourceIntoOut(folder_ + "/movie.avi"));
  TypeInto(SizeTyping, std::to_string(TypedSizeMb));
  ASSERT_TRUE(ClickAt(StartEncodingButton));
  const std::string logPath = folder_ + "/out/movie.log";
  ASSERT_TRUE(testing::Eventually([&] { return Contains(testing::ReadFile(logPath), "START JOBS"); }, Work(120), 20ms))
      << "the job did not start\n"
      << Output();
  x->AskToClose(main_.id);
  int exitCode = -1;
  ASSERT_TRUE(program_.WaitForExit(30, exitCode)) << "closing the window during the job did not end the program";
  EXPECT_EQ(exitCode, 0) << Output();
  EXPECT_FALSE(Contains(testing::ReadFile(logPath), "FINISHED JOBS")) << "the job had ended before the window closed";
}

TEST_F(WindowRoad, OnlyTheSourceFieldTakesADropAndAnEscapedNameArrivesWhole) {
  const std::string source = folder_ + "/my movie 100%.avi";
  testing::MakeSource(source, 1);
  stdfs::create_directory(folder_ + "/other");
  const std::string other = folder_ + "/other/movie.avi";
  testing::MakeSource(other, 1);
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(OpenAndCancelOutputRequester());
  ASSERT_NO_FATAL_FAILURE(DropSource(source));

  // A file dropped on the output folder field is not taken as the source.
  // Once the requester opened after it has shown, the program has dealt
  // with that drop.
  std::string failure;
  ASSERT_TRUE(DropUriList(*x, main_.x + OutputFolderField.x, main_.y + OutputFolderField.y, FileUriList(other), failure,
                          Work(20)))
      << failure;
  ASSERT_NO_FATAL_FAILURE(OpenAndCancelOutputRequester());
  EXPECT_EQ(FieldText(SourceField), source);
  EXPECT_EQ(FieldText(OutputFolderField), folder_ + "/") << "the folder of the dropped source";
}

// The audio options of the first track and the chapter editor open from
// their buttons, take what is typed into them, and close; the audio
// dialog shows the typed name when it opens again, the editor saves its
// chapters where it proposes.
TEST_F(WindowRoad, TheAudioOptionsAndTheChapterEditorTakeTypedValues) {
  const std::string source = folder_ + "/movie.avi";
  testing::MakeSource(source, 1);
  // The tools folder, where the editor proposes to save, is the test's own
  // (its programs linked), not the laid-out one the tests share.
  const std::string tools = app_ + "/exe";
  const std::string laidOut = stdfs::read_symlink(tools).string();
  stdfs::remove(tools);
  stdfs::create_directory(tools);
  for (const stdfs::directory_entry& entry : stdfs::directory_iterator(laidOut))
    stdfs::create_symlink(entry.path(), tools + "/" + entry.path().filename().string());
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(OpenAndCancelOutputRequester());
  ASSERT_NO_FATAL_FAILURE(DropSource(source));  // the analysis enables "Chapter"

  const auto clickIn = [](const TopWindow& window, int x, int y) { return Click(window.x + x, window.y + y); };
  constexpr const char* AudioTitle = "Advanced Audio Options";
  TopWindow audio;
  ASSERT_TRUE(ClickAt(AudioOptionsButton1));
  ASSERT_TRUE(x->WaitForWindow(AudioTitle, Work(30), audio)) << "no audio options\n" << Output();
  EXPECT_EQ(audio.w, 670);
  EXPECT_EQ(audio.h, 370);
  ASSERT_TRUE(clickIn(audio, 570, 20));  // the track name
  ASSERT_TRUE(PressKeys("ctrl+a BackSpace"));
  ASSERT_TRUE(Type("Commentary"));
  ASSERT_TRUE(clickIn(audio, 50, 350));  // "OK!"
  ASSERT_TRUE(x->WaitForNoWindow(AudioTitle, Work(30))) << "the audio options did not close";
  ASSERT_TRUE(ClickAt(AudioOptionsButton1));
  ASSERT_TRUE(x->WaitForWindow(AudioTitle, Work(30), audio)) << "the audio options did not open again";
  std::string name, failure;
  EXPECT_TRUE(
      x->CopiedText([&] { clickIn(audio, 570, 20) && PressKeys("ctrl+a ctrl+c"); }, name, failure, Work(10), Work(10)))
      << failure;
  EXPECT_EQ(name, "Commentary");
  ASSERT_TRUE(clickIn(audio, 50, 350));
  ASSERT_TRUE(x->WaitForNoWindow(AudioTitle, Work(30)));

  constexpr const char* EditorTitle = "Chapter Editor";
  constexpr const char* SaveTitle = "Save your CHAPTERs file";
  ASSERT_TRUE(ClickAt(FirstTab) && PressKeys("Right"));
  ASSERT_TRUE(ClickAt(ChapterButton));
  TopWindow editor;
  ASSERT_TRUE(x->WaitForWindow(EditorTitle, Work(30), editor)) << "no chapter editor\n" << Output();
  // A field takes the typing once the window deals with its events: typed
  // again until a copy of it shows the text.
  const auto typeInto = [&](const TopWindow& window, int fx, int fy, const std::string& value) {
    std::string shown;
    for (const testing::WorkBound tries = Work(15); shown != value && !tries.Over();) {
      clickIn(window, fx, fy) && PressKeys("ctrl+a BackSpace") && Type(value);
      x->CopiedText([&] { clickIn(window, fx, fy) && PressKeys("ctrl+a ctrl+c"); }, shown, failure, Attempt(3s),
                    Work(10));
    }
    return shown == value;
  };
  // The editor's text, copied as a user copies it, once it holds `line`.
  const auto editorHolds = [&](const std::string& line, double cpuSeconds) {
    std::string text;
    for (const testing::WorkBound tries = Work(cpuSeconds); !Contains(text, line) && !tries.Over();)
      x->CopiedText([&] { clickIn(editor, 160, 200) && PressKeys("ctrl+a ctrl+c"); }, text, failure, Attempt(2s),
                    Work(10));
    return Contains(text, line);
  };
  for (const auto& [time, chapter, line] : {std::tuple{"00:00:05", "Start", "CHAPTER01NAME=Start"},
                                            std::tuple{"00:01:30", "Middle", "CHAPTER02NAME=Middle"}}) {
    ASSERT_TRUE(typeInto(editor, 180, 420, time)) << "the time field did not take " << time;
    ASSERT_TRUE(typeInto(editor, 280, 420, chapter)) << "the name field did not take " << chapter;
    ASSERT_TRUE(clickIn(editor, 70, 420));  // "Add Chapter"
    ASSERT_TRUE(editorHolds(line, 30)) << "the editor does not show " << line;
  }
  EXPECT_TRUE(editorHolds("CHAPTER01=00:00:05.000", 5));
  TopWindow requester;
  bool asked = false;
  for (int attempt = 0; attempt < 3 && !asked; ++attempt)  // "Save Chapter File"
    asked = clickIn(editor, 180, 480) && x->WaitForWindow(SaveTitle, Work(20, 60s), requester);
  ASSERT_TRUE(asked) << "no save requester\n" << Output();
  ASSERT_TRUE(MovePointer(requester.x + requester.w / 2, requester.y + requester.h / 2));
  ASSERT_TRUE(PressKeys("Return"));
  ASSERT_TRUE(x->WaitForNoWindow(EditorTitle, Work(30))) << "the chapter editor did not close";
  const std::string chapters = testing::ReadFile(app_ + "/exe/chapters.txt");
  EXPECT_EQ(chapters,
            "CHAPTER01=00:00:05.000\r\nCHAPTER01NAME=Start\r\nCHAPTER02=00:01:30.000\r\nCHAPTER02NAME=Middle\r\n");
  ASSERT_TRUE(ClickAt(FirstTab));
}

}  // namespace
}  // namespace tolvana::window_road
