// Whole jobs that cannot make the movie that was asked for: each must end
// as failed, with its reason in the job log and a non-zero exit, keep its
// work folder although "Delete temporary files" is on, and leave every file
// that was in the output folder before byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "road/road_fixture.h"

namespace tolvana {
namespace {

namespace stdfs = std::filesystem;
using testing::ReadFile;

// Programs put in place of a tool of the tools tree.
const char* const exitsWithThree = "#!/bin/sh\necho 'the encoder broke' >&2\nexit 3\n";
// mkvmerge that leaves half of its movie.
const char* const truncatingMkvmerge =
    "#!/bin/sh\n/usr/bin/mkvmerge \"$@\"\ncode=$?\nout=\nprev=\n"
    "for a in \"$@\"; do [ \"$prev\" = -o ] && out=$a; prev=$a; done\n"
    "[ -f \"$out\" ] && truncate -s $(( $(stat -c %s \"$out\") / 2 )) \"$out\"\nexit $code\n";

// How the source is spoilt once its job is written.
enum class Spoil {
  None,
  Noise,             // replaced by bytes no program reads
  HeaderThenNoise,   // its Matroska header kept, and noise in place of its clusters
};

struct FailureCase {
  const char* what;
  const char* source;  // the source's file name (its container follows the extension)
  Spoil spoil;
  std::vector<std::string> choices;
  const char* tool;        // a path under exe/ left out, "" none
  const char* toolScript;  // what stands at that path instead, "" nothing
  // What the log must say, with "<app>" and "<out>" for the program and output folders.
  std::vector<std::string> logged;
};

std::ostream& operator<<(std::ostream& out, const FailureCase& c) { return out << c.what; }

// Every file of a folder (not its subfolders) with its bytes.
std::map<std::string, std::string> FilesOf(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const stdfs::directory_entry& entry : stdfs::directory_iterator(folder))
    if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadFile(entry.path().string());
  return files;
}

class FailureRoadTest : public ::testing::TestWithParam<FailureCase>, protected testing::RoadFixture {
 protected:
  void SetUp() override {
    SetUpFolder(GetParam().tool);
    if (*GetParam().toolScript) {
      const std::string path = App() + "/exe/" + GetParam().tool;
      std::ofstream(path, std::ios::binary) << GetParam().toolScript;
      chmod(path.c_str(), 0755);
    }
  }
  std::string Substituted(const std::string& text) const {
    return testing::Substituted(testing::Substituted(text, "<app>", App()), "<out>", Out());
  }
};

TEST_P(FailureRoadTest, FailsTheJobAndLosesNothing) {
  const FailureCase& c = GetParam();
  const std::string source = Folder() + "/" + c.source;
  testing::MakeSource(source, 1);
  std::vector<std::string> choices = {"Width=480", "Delete temporary files=1"};
  choices.insert(choices.end(), c.choices.begin(), c.choices.end());
  const testing::RunOutput written = WriteJob(source, "1", choices);
  ASSERT_EQ(written.exit_code, 0) << written.err;
  if (c.spoil == Spoil::Noise) {
    std::ofstream broken(source, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < 20000; ++i) broken << static_cast<char>((i * 7919) % 251);
  }
  if (c.spoil == Spoil::HeaderThenNoise) {
    std::string bytes = ReadFile(source);
    const std::size_t firstCluster = bytes.find("\x1f\x43\xb6\x75");
    ASSERT_NE(firstCluster, std::string::npos) << "no cluster in " << source;
    bytes.resize(firstCluster);
    std::mt19937 noise(42);
    for (int i = 0; i < 200000; ++i) bytes += static_cast<char>(noise());
    std::ofstream(source, std::ios::binary | std::ios::trunc) << bytes;
  }
  const std::string name = stdfs::path(c.source).stem().string();
  { std::ofstream(Out() + "/" + name + ".mkv", std::ios::binary) << "an earlier movie"; }
  { std::ofstream(Out() + "/notes.txt", std::ios::binary) << "the user's notes\r\n"; }
  const std::map<std::string, std::string> before = FilesOf(Out());

  const testing::RunOutput run = RunJob();
  ASSERT_FALSE(run.timed_out) << run.err;
  EXPECT_EQ(run.exit_code, 1) << run.err;

  const std::string log = ReadFile(Out() + "/" + name + ".log");
  ASSERT_FALSE(log.empty()) << "no job log";
  EXPECT_NE(log.find("Job FAILED: "), std::string::npos) << log;
  for (const std::string& text : c.logged)
    EXPECT_NE(log.find(Substituted(text)), std::string::npos) << text << "\n" << log;
  EXPECT_NE(log.find("Encoding failed:"), std::string::npos) << log;
  EXPECT_EQ(log.find("Encoding finished:"), std::string::npos) << log;
  EXPECT_NE(log.find("The work folder " + Out() + "/temp/ is kept: the job failed"), std::string::npos) << log;
  EXPECT_TRUE(stdfs::exists(Out() + "/temp/dummy.log")) << "the work folder is gone";
  // Earlier files stay as they were; a file the job added is one its log names.
  std::map<std::string, std::string> after = FilesOf(Out());
  after.erase(name + ".log");
  for (auto file = after.begin(); file != after.end();) {
    if (before.count(file->first) == 0) {
      EXPECT_NE(log.find(Out() + "/" + file->first), std::string::npos) << "unnamed " << file->first << "\n" << log;
      file = after.erase(file);
    } else {
      ++file;
    }
  }
  EXPECT_EQ(after, before) << "the failed job changed the output folder";
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailureRoadTest,
    ::testing::Values(
        FailureCase{"a broken source",
                    "movie.avi",
                    Spoil::Noise,
                    {},
                    "",
                    "",
                    {"Job FAILED: source classification: the source analysis failed: No video or audio stream found in "}},
        FailureCase{"a Matroska header followed by random bytes",
                    "movie.mkv",
                    Spoil::HeaderThenNoise,
                    {},
                    "",
                    "",
                    {"Job FAILED: indexing, demuxing and audio conversion: ffmpeg left no audio1_ff.ac3"}},
        FailureCase{"a Matroska header followed by random bytes, without audio: the FFmpeg re-encode fails too",
                    "movie.mkv",
                    Spoil::HeaderThenNoise,
                    {"Audio Track 1=NONE"},
                    "",
                    "",
                    {"Switched to FFmpeg for Video Encoding! Reason: ",
                     "Job FAILED: video encode: the video encode failed and the FFmpeg re-encode left no usable "
                     "movie.264"}},
        FailureCase{"no muxer",
                    "movie.avi",
                    Spoil::None,
                    {},
                    "matroska/mkvmerge.exe",
                    "",
                    {"Cannot start <app>/exe/matroska/mkvmerge.exe",
                     "Job FAILED: mux: cannot start <app>/exe/matroska/mkvmerge.exe"}},
        FailureCase{"a muxer that leaves half its movie",
                    "movie.avi",
                    Spoil::None,
                    {},
                    "matroska/mkvmerge.exe",
                    truncatingMkvmerge,
                    {"Job FAILED: movie check: the movie <out>/", "_movie.mkv: its video plays "}},
        FailureCase{
            "no audio encoder", "movie.avi", Spoil::None, {"Audio Codec 1=Lame"}, "BeSweet/lame.exe", "", {"Job FAILED: "}},
        FailureCase{"an audio encoder that exits with 3",
                    "movie.avi",
                    Spoil::None,
                    {"Audio Codec 1=Lame"},
                    "BeSweet/lame.exe",
                    exitsWithThree,
                    {"Job FAILED: indexing, demuxing and audio conversion: Audio file audio1_ff.wav: the encode "
                     "<out>/temp/mkvmaudio.bat ended with exit code "}},
        // The AVI's PCM sound, 1.9 MB, copied: nothing of the 1 MB is left for the picture.
        FailureCase{"a size that leaves XviD no bitrate",
                    "movie.avi",
                    Spoil::None,
                    {"Set encoding mode=XviD", "Audio Codec 1=Copy Original"},
                    "",
                    "",
                    {"Job FAILED: video encode: video bitrate: the target size of 1048576 bytes leaves no bitrate for "
                     "the video ("}},
        FailureCase{"a size that leaves an ffmpeg format no bitrate",
                    "movie.avi",
                    Spoil::None,
                    {"FFmpeg Encoding=flv", "Audio Codec 1=Copy Original"},
                    "",
                    "",
                    {"Job FAILED: video encode: video bitrate: the target size of 1048576 bytes leaves no bitrate for "
                     "the video ("}},
        FailureCase{"an MPEG-2 program stream without its indexer, all audio tracks",
                    "movie.mpg",
                    Spoil::None,
                    {},
                    "dgindex/dgindex.exe",
                    "",
                    {"Job FAILED: source classification: the source analysis failed: cannot start "
                     "<app>/exe/dgindex/dgindex.exe"}}));

// A filter the frameserver lacks, with a width of the user's own (with
// "Automatic" its AutoResize sample fails the job): x264 cannot open the
// script, ffmpeg encodes the source once more, and the job says so at its
// end. The letterboxed picture keeps its shape: cropped and scaled, not
// stretched.
class RescueRoadTest : public ::testing::Test, protected testing::RoadFixture {
 protected:
  void SetUp() override { SetUpFolder(); }
};

TEST_F(RescueRoadTest, AFilterTheFrameserverLacksIsRescuedAndTold) {
  const std::string source = Folder() + "/movie.avi";
  testing::MakeSource(source, 1);
  const testing::RunOutput written = WriteJob(source, "1", {"Filter=NoSuchFilter()", "Width=480"});
  ASSERT_EQ(written.exit_code, 0) << written.err;

  const testing::RunOutput run = RunJob();
  ASSERT_FALSE(run.timed_out) << run.err;
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string log = ReadFile(Out() + "/movie.log");
  EXPECT_NE(log.find("Switched to FFmpeg for Video Encoding! Reason: "), std::string::npos) << log;
  EXPECT_NE(log.find("NoSuchFilter"), std::string::npos) << log;
  EXPECT_NE(log.find("Rescued: Switched to FFmpeg for Video Encoding!"), std::string::npos) << log;
  EXPECT_NE(log.find("Not kept: "), std::string::npos) << log;
  EXPECT_NE(log.find("the filter (NoSuchFilter())"), std::string::npos) << log;
  EXPECT_NE(log.find("Encoding finished:"), std::string::npos) << log;
  const std::string movie = Out() + "/movie.mkv";
  EXPECT_EQ(testing::StreamTypes(movie), "video audio");
  const int width = std::atoi(testing::VideoEntry(movie, "width").c_str());
  const int height = std::atoi(testing::VideoEntry(movie, "height").c_str());
  ASSERT_GT(height, 0);
  EXPECT_NEAR(static_cast<double>(width) / height, 16.0 / 9.0, 16.0 / 9.0 * 0.02) << width << "x" << height;
}

// The output folder on a file system of 1 MB, which the audio's stream copy
// fills: the job fails and ends, and says so by its exit code. Only where
// the machine lets the test mount one.
class FullDiskRoadTest : public ::testing::Test, protected testing::RoadFixture {
 protected:
  void SetUp() override {
    SetUpFolder();
    const std::string mount = "/bin/mount";
    const testing::RunOutput mounted = testing::RunProgram({mount, "-t", "tmpfs", "-o", "size=1m", "tmpfs", Out()});
    if (mounted.exit_code != 0) GTEST_SKIP() << "no file system of its own can be mounted here: " << mounted.err;
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) testing::RunProgram({"/bin/umount", Out()});
  }
  bool mounted_ = false;
};

TEST_F(FullDiskRoadTest, AFullOutputFolderFailsTheJob) {
  const std::string source = Folder() + "/movie.avi";
  testing::MakeSource(source, 1);
  const testing::RunOutput written = WriteJob(source, "1", {"Width=480", "Audio Codec 1=Lame"});
  ASSERT_EQ(written.exit_code, 0) << written.err;
  { std::ofstream(Out() + "/notes.txt", std::ios::binary) << "the user's notes\r\n"; }

  const testing::RunOutput run = RunJob();
  ASSERT_FALSE(run.timed_out) << run.err;
  EXPECT_EQ(run.exit_code, 1) << run.err;
  const std::string log = ReadFile(Out() + "/movie.log");
  EXPECT_NE(log.find("Job FAILED: indexing, demuxing and audio conversion: ffmpeg "), std::string::npos) << log;
  EXPECT_EQ(log.find("Encoding finished:"), std::string::npos) << log;
  EXPECT_EQ(ReadFile(Out() + "/notes.txt"), "the user's notes\r\n");
}

}  // namespace
}  // namespace tolvana
