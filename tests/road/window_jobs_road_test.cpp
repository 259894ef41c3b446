// Two jobs from one window, one after the other, as a user runs them: the
// program starts without a settings file (headless, in this process), the
// Queued Job tab lists two job files written by the program's own writer,
// and for each the user selects it, presses "Edit Job" (which loads it into
// the window and analyses its source) and "Start Encoding", and waits for
// its end. The two jobs differ in source (picture size, bars, frame rate,
// sound) and in choices (size, container, codec, width, audio codec). While the first
// job runs the user chooses another container: the job makes the movie it
// was started for all the same. The second job must make what the same job
// makes alone in a fresh program: the same log
// (its paths and times aside), the same scripts and batch files in its work
// folder, and a movie of the same streams, picture size, rate and length.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/main_event_loop.h"
#include "app/run_application.h"
#include "app/state/gadgets.h"
#include "job/encoding_job.h"
#include "platform/gui/gui.h"
#include "platform/process/work_bound.h"
#include "road/road_fixture.h"

namespace tolvana {
namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;
using testing::ReadFile;
using testing::RoadFixture;
using testing::RunOutput;

// The CPU time of this process and each program its jobs start.
constexpr rlim_t CpuSecondsOfEachProcess = 900;

// The size and choices of the second job, which differ from the window's
// defaults and the size that the first job keeps.
const char* const secondSize = "2";
const std::vector<std::string> secondChoices = {"Container=MP4", "Set encoding mode=XviD", "Width=480",
                                                "Audio Codec 1=Lame"};

// A source unlike MakeSource's: 720x480 with bars of 88 rows above and below
// a 720x304 picture, at 30000/1001 frames a second, with a tone of 44100 Hz.
void MakeOtherSource(const std::string& path) {
  testing::Ffmpeg({"-f",
                   "lavfi",
                   "-i",
                   "testsrc2=size=720x304:rate=30000/1001,gblur=sigma=0.8",
                   "-f",
                   "lavfi",
                   "-i",
                   "sine=frequency=330:sample_rate=44100",
                   "-filter_complex",
                   "[0:v]pad=720:480:0:88:black,format=yuv420p[v];[1:a]pan=stereo|c0=c0|c1=c0[a]",
                   "-map",
                   "[v]",
                   "-map",
                   "[a]",
                   "-frames:v",
                   "299",
                   "-t",
                   "9.98",
                   "-c:v",
                   "mpeg4",
                   "-q:v",
                   "3",
                   "-c:a",
                   "pcm_s16le",
                   path});
}

// A text of a job with what differs from run to run put aside: the job's
// folder, the times of day, dates and date values, elapsed times and speeds,
// and the line of the settings dump that tells how the job was started (from
// the window's queue tab, or by a command line).
std::string Comparable(std::string text, const std::string& folder) {
  for (std::size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at))
    text.replace(at, folder.size(), "{folder}");
  static const std::regex changing[] = {
      std::regex(R"(\d{2}:\d{2}:\d{2})"),              // times of day and elapsed times
      std::regex(R"(\d{1,4}[/-]\d{1,2}[/-]\d{1,4})"),  // dates
      std::regex(R"(_\d{9,})"),                        // date values in names
      std::regex(R"([\d.]+ fps)"),                     // encoding speeds
      std::regex(R"([\d.]+ ?kb/s)"),
      std::regex(R"((Using Queue:|Working by Command Line:)[^\r\n]*)"),
  };
  for (const std::regex& pattern : changing) text = std::regex_replace(text, pattern, "#");
  return text;
}

// The names of the files a job left in a folder, and the texts among them
// (scripts, batch files, logs) as Comparable gives them.
struct FolderTexts {
  std::vector<std::string> names;
  std::vector<std::string> texts;
};
FolderTexts TextsOf(const std::string& folder, const std::string& jobFolder) {
  FolderTexts found;
  std::vector<stdfs::path> files;
  for (const stdfs::directory_entry& entry : stdfs::directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const stdfs::path& file : files) {
    found.names.push_back(file.filename().string());
    const std::string extension = file.extension().string();
    if (extension == ".avs" || extension == ".bat" || extension == ".log" || extension == ".txt")
      found.texts.push_back(file.filename().string() + ":\n" + Comparable(ReadFile(file.string()), jobFolder));
  }
  return found;
}

// What the readers of a movie that are not ours say of it.
std::string MovieFacts(const std::string& movie) {
  return "streams " + testing::StreamCodecs(movie) + ", " + testing::VideoEntry(movie, "width") + "x" +
         testing::VideoEntry(movie, "height") + " at " + testing::VideoEntry(movie, "r_frame_rate") + ", " +
         testing::Probe(movie, "nb_read_frames") + " frames, sound " + testing::AudioEntry(movie, "sample_rate") +
         " Hz " + testing::AudioEntry(movie, "channels") + " channels";
}

// The movie plays through ffmpeg's decoder without an error line, and
// mkvmerge recognises it.
void ExpectPlayable(const std::string& movie) {
  const RunOutput decoded = testing::RunProgram({"/usr/bin/ffmpeg", "-v", "error", "-i", movie, "-f", "null", "-"});
  EXPECT_EQ(decoded.exit_code, 0) << movie;
  EXPECT_EQ(decoded.err, "") << movie << " does not decode cleanly";
  const RunOutput identified = testing::RunProgram({"/usr/bin/mkvmerge", "-J", movie});
  EXPECT_NE(identified.out.find("\"recognized\": true"), std::string::npos) << identified.out;
}

class WindowJobsRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    const rlimit cpu{CpuSecondsOfEachProcess, CpuSecondsOfEachProcess};
    ASSERT_EQ(setrlimit(RLIMIT_CPU, &cpu), 0);
    ASSERT_NO_FATAL_FAILURE(window_.SetUpFolder());
    ASSERT_NO_FATAL_FAILURE(alone_.SetUpFolder());
  }
  void TearDown() override {
    gui::ShutdownGui();
    std::error_code ignored;
    stdfs::current_path("/", ignored);
  }

  // road_job_file's job for `source` of `size` MB with `choices`, kept under `name`.
  static void WriteJob(RoadFixture& road, const std::string& source, const std::string& size,
                       const std::vector<std::string>& choices, const std::string& name) {
    const RunOutput written = road.WriteJob(source, size, choices);
    ASSERT_EQ(written.exit_code, 0) << written.err;
    stdfs::rename(road.JobFile(), road.App() + "/" + name);
  }

  // The program as a user starts it in its folder, the window's queue filled
  // from the job files there.
  void StartProgram() {
    ASSERT_EQ(chdir(window_.App().c_str()), 0);
    setenv("TOLVANA_HEADLESS", "1", 1);
    // The runners of the program folder (bin/), which this test program is not in.
    setenv("TOLVANA_APPDIR", window_.App().c_str(), 1);
    setenv("XDG_CACHE_HOME", (window_.Folder() + "/cache").c_str(), 1);
    char name[] = "tolvana";
    char* argv[] = {name, nullptr};
    ASSERT_EQ(PrepareApplication(1, argv), StartUpResult::Continue);
  }

  static bool HandleTurn() { return HandleMainWindowEvent(gui::WaitEvent(WindowMain, 1000)); }
  static bool Press(int control) { return gui::SimulateClick(control) && HandleTurn(); }
  static bool Select(int control, int row) { return gui::SimulateChoose(control, row) && HandleTurn(); }

  // The row of `item` in a combo (-1 when it has none).
  static int RowOf(int combo, const std::string& item) {
    for (int row = 0; row < gui::CountItems(combo); ++row)
      if (gui::GetItemText(combo, row) == item) return row;
    return -1;
  }

  // Selects the queued job in `row`, edits it and starts it, does what the
  // user does `meanwhile`; then waits for the job's end while the window
  // goes on handling its events.
  void RunQueuedJobFromTheWindow(int row, const std::function<void()>& meanwhile = {}) {
    ASSERT_GT(gui::CountItems(GadgetJobList), row) << "the queue does not list the job";
    ASSERT_TRUE(Select(GadgetJobList, row));
    ASSERT_TRUE(Press(GadgetEditJob));
    ASSERT_TRUE(Press(GadgetStartEncoding));
    ASSERT_TRUE(EncodingJobRunning()) << "the job did not start";
    if (meanwhile) ASSERT_NO_FATAL_FAILURE(meanwhile());
    const testing::WorkBound job = testing::WorkOfThisProcess(CpuSecondsOfEachProcess, testing::JobHangBackstop);
    while (EncodingJobRunning()) {
      ASSERT_FALSE(job.Over()) << "the job did not end: " << job.Why();
      HandleMainWindowEvent(gui::WaitEvent(WindowMain, 100));
    }
  }

  RoadFixture window_;
  RoadFixture alone_;
};

TEST_F(WindowJobsRoad, TheSecondJobOfAWindowMakesWhatItMakesAlone) {
  const std::string first = window_.Folder() + "/first.avi";
  const std::string second = window_.Folder() + "/movie.avi";
  MakeOtherSource(first);
  testing::MakeSource(second, 1);
  ASSERT_NO_FATAL_FAILURE(WriteJob(window_, first, "1", {}, "queue1.ini"));
  ASSERT_NO_FATAL_FAILURE(WriteJob(window_, second, secondSize, secondChoices, "queue2.ini"));

  // The second job alone, in a fresh program of a folder of its own.
  const std::string secondAlone = alone_.Folder() + "/movie.avi";
  testing::MakeSource(secondAlone, 1);
  const RunOutput written = alone_.WriteJob(secondAlone, secondSize, secondChoices);
  ASSERT_EQ(written.exit_code, 0) << written.err;
  const std::string aloneLog = alone_.RunFinishingJob("movie");

  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(RunQueuedJobFromTheWindow(0, [] {
    const int mp4 = RowOf(GadgetContainer, "MP4");
    ASSERT_GE(mp4, 0) << "the container list has no MP4";
    ASSERT_TRUE(Select(GadgetContainer, mp4));
    ASSERT_EQ(gui::GetText(GadgetContainer), "MP4");
  }));
  const std::string firstLog = ReadFile(window_.Out() + "/first.log");
  EXPECT_NE(firstLog.find("Encoding finished:"), std::string::npos) << firstLog;
  ASSERT_TRUE(stdfs::exists(window_.Out() + "/first.mkv")) << "the container chosen during the job was taken\n"
                                                           << firstLog;
  EXPECT_FALSE(stdfs::exists(window_.Out() + "/first.mp4"));
  ExpectPlayable(window_.Out() + "/first.mkv");
  ASSERT_NO_FATAL_FAILURE(RunQueuedJobFromTheWindow(1));

  const std::string log = ReadFile(window_.Out() + "/movie.log");
  ASSERT_NE(log.find("Encoding finished:"), std::string::npos) << log;
  EXPECT_EQ(Comparable(log, window_.Folder()), Comparable(aloneLog, alone_.Folder()));

  const FolderTexts work = TextsOf(window_.Out() + "/temp", window_.Folder());
  const FolderTexts workAlone = TextsOf(alone_.Out() + "/temp", alone_.Folder());
  EXPECT_EQ(work.names, workAlone.names);
  EXPECT_EQ(work.texts, workAlone.texts);

  const std::string movie = window_.Out() + "/movie.mp4";
  ASSERT_TRUE(stdfs::exists(movie)) << log;
  EXPECT_EQ(MovieFacts(movie), MovieFacts(alone_.Out() + "/movie.mp4"));
  EXPECT_EQ(testing::VideoEntry(movie, "codec_name"), "mpeg4") << "the second job's codec was not taken";
  ExpectPlayable(movie);
}

}  // namespace
}  // namespace tolvana
