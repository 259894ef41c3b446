#include "road/dvd_road.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "folder_tree.h"

namespace tolvana::testing {
namespace {

namespace stdfs = std::filesystem;

// The DVD copied into the test's folder, where a job writing into it shows.
std::string CopiedDvd(const RoadFixture& road, const TestDvdShape& shape, TestDvd& dvd) {
  SharedTestDvd(shape, dvd);
  const std::string copy = road.Folder() + "/MyFilm";
  CopyDvd(dvd.folder, copy);
  return copy;
}

std::string VideoEntryOf(const std::string& movie, const std::string& entry) {
  const RunOutput r = RunProgram({"/usr/bin/ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                  "stream=" + entry, "-of", "csv=p=0", movie});
  return r.out;
}

int VideoFrames(const std::string& movie) {
  const RunOutput r = RunProgram({"/usr/bin/ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames",
                                  "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", movie});
  return std::atoi(r.out.c_str());
}

std::vector<std::string> Values(const std::string& movie, const std::vector<std::string>& what) {
  std::vector<std::string> argv = {"/usr/bin/ffprobe", "-v", "error"};
  argv.insert(argv.end(), what.begin(), what.end());
  argv.insert(argv.end(), {"-of", "csv=p=0", movie});
  const RunOutput r = RunProgram(argv);
  std::vector<std::string> values;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) values.push_back(line);
  return values;
}

// The language of each audio ("a") or subtitle ("s") track, "und" for one
// without a language.
std::vector<std::string> StreamLanguages(const std::string& movie, const std::string& kind) {
  std::vector<std::string> languages;
  for (const std::string& line :
       Values(movie, {"-select_streams", kind, "-show_entries", "stream=index:stream_tags=language"})) {
    const std::string language = line.substr(line.find(',') == std::string::npos ? line.size() : line.find(',') + 1);
    languages.push_back(language.empty() ? "und" : language);
  }
  return languages;
}

// The tone of an audio track (Hz), from the sign changes of its second second.
double ToneOf(const std::string& movie, int track) {
  const RunOutput r = RunProgram({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-i", movie, "-map",
                                  "0:a:" + std::to_string(track), "-ss", "1", "-t", "1", "-ac", "1", "-ar", "48000",
                                  "-f", "s16le", "-"});
  const std::size_t samples = r.out.size() / 2;
  int changes = 0;
  int previous = 0;
  for (std::size_t i = 0; i < samples; ++i) {
    const int value = static_cast<std::int16_t>(static_cast<unsigned char>(r.out[2 * i]) |
                                                (static_cast<unsigned char>(r.out[2 * i + 1]) << 8));
    if (std::abs(value) < 200) continue;
    const int sign = value > 0 ? 1 : -1;
    if (previous != 0 && sign != previous) ++changes;
    previous = sign;
  }
  return samples ? changes / 2.0 * 48000.0 / samples : 0;
}

// Frame n of a file in grey at the size given.
std::string GreyFrame(const std::string& path, int n, int width, int height) {
  const RunOutput r = RunProgram({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-i", path, "-vf",
                                  "select=eq(n\\," + std::to_string(n) + "),scale=" + std::to_string(width) + ":" +
                                      std::to_string(height),
                                  "-frames:v", "1", "-pix_fmt", "gray", "-f", "rawvideo", "-"});
  return r.out;
}

// The pixels of the lower half of the movie's frame n that differ much
// from the DVD's own frame n: what a burnt subtitle adds.
int BurntPixels(const std::string& movie, const std::string& vob, int n) {
  const int width = std::atoi(VideoEntryOf(movie, "width").c_str());
  const int height = std::atoi(VideoEntryOf(movie, "height").c_str());
  const std::string a = GreyFrame(movie, n, width, height), b = GreyFrame(vob, n, width, height);
  if (a.size() != b.size() || a.empty()) return -1;
  int count = 0;
  for (std::size_t i = a.size() / 2; i < a.size(); ++i)
    count += std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i])) > 60;
  return count;
}

// argv run in a mount namespace of its own where `drive` is an optical
// drive (a memory file system mounted from the device name /dev/sr9) that
// holds a copy of the DVD's VIDEO_TS.
RunOutput RunWithDrive(const std::string& drive, const std::string& dvd, const std::vector<std::string>& argv,
                       const std::vector<std::string>& environment = {}) {
  std::vector<std::string> wrapped = {
      "/usr/bin/unshare", "-m", "/bin/sh", "-c",
      "mount -t tmpfs -o size=64m /dev/sr9 \"$0\" && cp -r \"$1/VIDEO_TS\" \"$0/\" && shift && exec \"$@\"", drive,
      dvd};
  wrapped.insert(wrapped.end(), argv.begin(), argv.end());
  return RunProgram(wrapped, 600, environment);
}

bool MountNamespacesWork() {
  return RunProgram({"/usr/bin/unshare", "-m", "/bin/sh", "-c", "mount -t tmpfs none /mnt"}).exit_code == 0;
}

}  // namespace

TEST_P(DvdRoadTest, MakesTheMovieOfTheChosenChainAndTracks) {
  const DvdRoadCase& c = GetParam();
  if (c.drive && !MountNamespacesWork()) GTEST_SKIP() << "no mount namespace can be made here for a drive";
  TestDvd dvd;
  // A drive's disc is mounted at MyFilm (so the movie is named so too),
  // a folder's copy lies there.
  std::string copy = Folder() + "/MyFilm";
  if (c.drive) {
    SharedTestDvd(c.shape, dvd);
    stdfs::create_directory(copy);
  } else {
    copy = CopiedDvd(*this, c.shape, dvd);
  }
  const auto before = FolderTreeOf(copy);
  // The container first: choosing it chooses the profiles anew.
  std::vector<std::string> choices;
  if (std::string(c.container) != "mkv") choices.push_back(std::string("Container=") + c.container);
  choices.push_back("Encoding Profiles=Constant_Quality.xml");
  choices.insert(choices.end(), c.choices.begin(), c.choices.end());
  std::string log;
  if (c.drive) {
    choices.push_back("Source on DVD=" + copy);
    std::vector<std::string> write = {ROAD_JOB_FILE, App(), copy + "/VIDEO_TS/VTS_01_0.IFO", Out(), "1", JobFile()};
    write.insert(write.end(), choices.begin(), choices.end());
    const std::string cache = "XDG_CACHE_HOME=" + Folder() + "/cache";
    const RunOutput written = RunWithDrive(copy, dvd.folder, write, {cache});
    ASSERT_EQ(written.exit_code, 0) << written.err;
    const RunOutput run = RunWithDrive(
        copy, dvd.folder,
        {"/usr/bin/env", "-C", App(), "TOLVANA_HEADLESS=1", cache, "./tolvana", "../job.ini", "start", "kill"});
    log = ReadFile(Out() + "/MyFilm.log");
    ASSERT_EQ(run.exit_code, 0) << run.err << log;
    EXPECT_NE(log.find("Starting ripping from " + copy + "/VIDEO_TS/"), std::string::npos) << log;
    EXPECT_NE(log.find("Encoding finished:"), std::string::npos) << log;
  } else {
    const RunOutput written = WriteJob(copy + "/VIDEO_TS/VTS_01_0.IFO", "1", choices);
    ASSERT_EQ(written.exit_code, 0) << written.err;
    // The output is named after the DVD's folder.
    log = RunFinishingJob("MyFilm");
  }
  EXPECT_EQ(FolderTreeOf(copy), before) << "the job wrote into the DVD's folder";
  const std::string movie = Out() + "/MyFilm." + c.container;
  ASSERT_TRUE(stdfs::exists(movie)) << log;
  EXPECT_NEAR(VideoFrames(movie), dvd.frames[c.chain], 1) << log;

  std::vector<std::string> languages;
  for (const char* language : c.languages) languages.push_back(language);
  EXPECT_EQ(StreamLanguages(movie, "a"), languages) << log;
  for (std::size_t i = 0; i < c.tones.size(); ++i)
    EXPECT_NEAR(ToneOf(movie, static_cast<int>(i)), c.tones[i], 20) << "audio track " << i;

  // The chosen subtitles, each showing its first text at 1 s.
  std::vector<std::string> subtitles;
  for (const char* language : c.subtitles) subtitles.push_back(language);
  EXPECT_EQ(StreamLanguages(movie, "s"), subtitles) << log;
  for (std::size_t i = 0; i < c.subtitles.size(); ++i) {
    const std::vector<std::string> times = Values(
        movie, {"-select_streams", "s:" + std::to_string(i), "-show_entries", "packet=pts_time", "-read_intervals", "%+#1"});
    ASSERT_FALSE(times.empty()) << "subtitle track " << i;
    EXPECT_NEAR(std::atof(times[0].c_str()), 1.0, 1 / dvd.fps) << "subtitle track " << i;
  }

  // A burnt text is in the picture at its time, and not before.
  if (c.burnt) {
    EXPECT_NE(log.find("VobSub(\"" + Out() + "/temp/MyFilm.idx\")"), std::string::npos) << log;
    const std::string vob = dvd.videoTs + "/VTS_01_1.VOB";
    EXPECT_GT(BurntPixels(movie, vob, int(1.2 * dvd.fps)), 150) << "at 1.2 s";
    EXPECT_LT(BurntPixels(movie, vob, int(0.6 * dvd.fps)), 50) << "at 0.6 s";
  }

  // The chain's chapters: dvdauthor put the second of the first chain at
  // the key frame nearest 2 s (a group of pictures is half a second).
  std::vector<double> expected = {0};
  if (c.chain == 0) expected.push_back(c.shape.pal ? 1.92 : 2.002);
  const std::vector<std::string> starts = Values(movie, {"-show_chapters", "-show_entries", "chapter=start_time"});
  ASSERT_EQ(starts.size(), expected.size()) << log;
  for (std::size_t i = 0; i < starts.size(); ++i)
    EXPECT_NEAR(std::atof(starts[i].c_str()), expected[i], 1 / dvd.fps) << "chapter " << i + 1;
}

// The long road has no failing DVDs of its own.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DvdFailureRoadTest);

TEST_P(DvdFailureRoadTest, FailsWithItsReasonAndWritesNothingIntoTheDvd) {
  const DvdFailureCase& c = GetParam();
  TestDvd dvd;
  const std::string copy = CopiedDvd(*this, {}, dvd);
  c.spoil(copy + "/VIDEO_TS");
  const auto before = FolderTreeOf(copy);
  const RunOutput written = WriteJob(copy + "/VIDEO_TS/VTS_01_0.IFO", "1", {"Encoding Profiles=Constant_Quality.xml"});
  ASSERT_EQ(written.exit_code, 0) << written.err;
  const RunOutput run = RunJob();
  ASSERT_FALSE(run.timed_out) << run.err;
  EXPECT_EQ(run.exit_code, 1) << run.err;
  const std::string log = ReadFile(Out() + "/MyFilm.log");
  const std::size_t failure = log.find("Job FAILED: " + std::string(c.failure));
  ASSERT_NE(failure, std::string::npos) << c.failure << "\n" << log;
  const std::string reason = Substituted(c.reason, "<dvd>", copy + "/VIDEO_TS");
  EXPECT_EQ(log.substr(failure, log.find('\n', failure) - failure).find(reason) != std::string::npos, true)
      << reason << "\n" << log;
  EXPECT_EQ(log.find("Encoding finished:"), std::string::npos) << log;
  EXPECT_EQ(FolderTreeOf(copy), before) << "the job wrote into the DVD's folder";
  EXPECT_FALSE(stdfs::exists(Out() + "/MyFilm.mkv"));
}

}  // namespace tolvana::testing
