// Whole jobs on transport streams, as a user of the main window has them
// run: each source is a test pattern whose flashes and beeps coincide (made
// by Debian's ffmpeg, with its audio PIDs and languages), the job is written
// by road_job_file with the choices made at the window's controls and run
// headless with "start kill", and the movie is read back: the tracks chosen
// in their order, every picture of the source, sound in step with the
// picture, the picture cropped and sized. Nothing is written beside the
// source.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "road/av_sync.h"
#include "road/road_fixture.h"

namespace tolvana {
namespace {

namespace stdfs = std::filesystem;
using testing::FileNamesIn;
using testing::ReadFile;
using testing::SyncTone;

// An audio track of a source: its PID, codec, language and sound.
struct SourceTrack {
  int pid;
  const char* codec;
  const char* language;
  SyncTone tone;
};

struct TransportCase {
  const char* what;
  const char* source;  // its extension chooses the kind of transport stream (m2ts: Blu-ray's)
  const char* video;   // the video codec
  int videoPid;
  std::vector<SourceTrack> tracks;
  std::vector<std::string> choices;
  std::vector<int> movieTracks;  // the source's tracks the movie holds, in their order
  const char* movieAudio;        // the codecs of the movie's audio streams
  bool readOnlySource = false;   // the source lies in a folder nothing can be written into
};

std::ostream& operator<<(std::ostream& out, const TransportCase& c) { return out << c.what; }

std::string Hex(int pid) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(pid));
  return text;
}

const testing::SyncPattern kPattern;

void MakeTransportSource(const std::string& path, const TransportCase& c) {
  std::vector<SyncTone> tones;
  std::vector<std::string> output = {"-c:v", c.video, "-g", "12", "-streamid", "0:" + Hex(c.videoPid)};
  if (std::string(c.video) == "libx264") output.insert(output.end(), {"-preset", "ultrafast", "-bf", "2"});
  if (std::string(c.video) == "mpeg2video") output.insert(output.end(), {"-q:v", "3"});
  for (std::size_t i = 0; i < c.tracks.size(); ++i) {
    const std::string n = std::to_string(i);
    tones.push_back(c.tracks[i].tone);
    output.insert(output.end(), {"-streamid", std::to_string(i + 1) + ":" + Hex(c.tracks[i].pid), "-c:a:" + n,
                                 c.tracks[i].codec, "-b:a:" + n, "192k"});
    if (*c.tracks[i].language)
      output.insert(output.end(), {"-metadata:s:a:" + n, std::string("language=") + c.tracks[i].language});
  }
  output.insert(output.end(), {"-f", "mpegts"});
  if (stdfs::path(path).extension() == ".m2ts") output.insert(output.end(), {"-mpegts_m2ts_mode", "1"});
  testing::MakeSyncSource(path, kPattern, tones, output);
}

// A folder made read-only: mounted again read-only onto itself where the
// test may mount (as root, whom file modes do not stop), else by its mode.
class ReadOnlyFolder {
 public:
  void Make(const std::string& folder) {
    folder_ = folder;
    mounted_ = testing::RunProgram({"/bin/mount", "--bind", folder, folder}).exit_code == 0;
    if (mounted_ && testing::RunProgram({"/bin/mount", "-o", "remount,bind,ro", folder}).exit_code != 0) Undo();
    if (!mounted_)
      stdfs::permissions(folder, stdfs::perms::owner_write | stdfs::perms::group_write | stdfs::perms::others_write,
                         stdfs::perm_options::remove);
  }
  void Undo() {
    if (mounted_) testing::RunProgram({"/bin/umount", folder_});
    mounted_ = false;
    if (!folder_.empty()) stdfs::permissions(folder_, stdfs::perms::owner_all, stdfs::perm_options::add);
  }
  ~ReadOnlyFolder() { Undo(); }

 private:
  std::string folder_;
  bool mounted_ = false;
};

class TransportRoadTest : public ::testing::TestWithParam<TransportCase>, protected testing::RoadFixture {
 protected:
  void SetUp() override { SetUpFolder(); }
  ReadOnlyFolder readOnly;
};

TEST_P(TransportRoadTest, MakesTheMovieOfTheChosenTracks) {
  const TransportCase& c = GetParam();
  const std::string sources = Folder() + "/sources";
  stdfs::create_directory(sources);
  const std::string source = sources + "/" + c.source;
  MakeTransportSource(source, c);
  if (c.readOnlySource) readOnly.Make(sources);
  // At constant quality: what these jobs show is the intake, not how near
  // two passes come to a size on a picture that flashes.
  std::vector<std::string> choices = {"Encoding Profiles=Constant_Quality.xml", "Width=480"};
  choices.insert(choices.end(), c.choices.begin(), c.choices.end());
  const testing::RunOutput written = WriteJob(source, "1", choices);
  ASSERT_EQ(written.exit_code, 0) << written.err;

  const std::string name = stdfs::path(c.source).stem().string();
  const std::string log = RunFinishingJob(name);
  EXPECT_EQ(log.find("Switched to FFmpeg for Video Encoding!"), std::string::npos) << log;
  EXPECT_EQ(FileNamesIn(sources), std::vector<std::string>{c.source}) << "the job wrote beside its source";

  const std::string movie = Out() + "/" + name + ".mkv";
  ASSERT_TRUE(stdfs::exists(movie)) << log;
  std::string types = "video";
  std::string rates;
  for (const int track : c.movieTracks) {
    types += " audio";
    rates += (rates.empty() ? "" : " ") + std::to_string(c.tracks[std::size_t(track)].tone.sampleRate);
  }
  EXPECT_EQ(testing::StreamTypes(movie), types);
  EXPECT_EQ(testing::AudioCodecs(movie), c.movieAudio);
  // The tracks chosen, in their order: the source's tracks differ in their rates.
  EXPECT_EQ(testing::AudioEntry(movie, "sample_rate"), rates);
  // Every picture of the source, and no other.
  const testing::RunOutput frames =
      testing::RunProgram({"/usr/bin/ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames",
                           "-show_entries", "stream=nb_read_frames", "-of", "default=nw=1:nk=1", movie});
  EXPECT_NEAR(std::atoi(frames.out.c_str()), kPattern.frames, 1) << frames.out;
  for (std::size_t i = 0; i < c.movieTracks.size(); ++i) {
    const testing::SyncReading sync = testing::MeasureAvSync(movie, static_cast<int>(i));
    ASSERT_EQ(sync.error, "") << "audio track " << i;
    EXPECT_FALSE(sync.offsetsMs.empty());
    EXPECT_LT(std::abs(sync.worstMs), 40) << "audio track " << i << ": mean " << sync.meanMs << " ms";
  }
  testing::ExpectCroppedAndResized(movie);
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, TransportRoadTest,
    ::testing::Values(
        TransportCase{"H.264 in M2TS with AC3: DGAVCIndex's project opened by AVCSource",
                      "00001.m2ts",
                      "libx264",
                      0x1011,
                      {{0x1100, "ac3", "eng", {48000, 1000, 0, 0}}},
                      {"Audio Codec 1=AC3"},
                      {0},
                      "ac3"},
        TransportCase{"H.264 in M2TS in a read-only folder: the second of its "
                      "tracks (MP2, 200 ms late) chosen first",
                      "00002.m2ts",
                      "libx264",
                      0x1011,
                      {{0x1100, "ac3", "eng", {48000, 1000, 0, 0}}, {0x1101, "mp2", "fre", {44100, 1500, 200, 0}}},
                      {"Audio Track 1=movie PID 1101", "Audio Track 2=movie PID 1100", "Audio Codec 1=AC3"},
                      {1, 0},
                      "ac3 ac3",
                      true},
        TransportCase{
            "MPEG-2 in TRP demuxed by ProjectX: the second PID (MP2, 200 ms late) chosen first",
            "news.trp",
            "mpeg2video",
            0x100,
            {{0x110, "ac3", "eng", {48000, 1000, 0, 0}}, {0x111, "mp2", "ger", {44100, 1500, 200, 0}}},
            {"Use ProjectX for TS files=1", "Audio Track 1=PID 0111", "Audio Track 2=PID 0110", "Audio Codec 1=AC3"},
            {1, 0},
            "ac3 ac3"}));

// Transport streams that cannot make a movie: the job fails at the stage
// that finds it out, with the reason in its log (and its status bar), and
// writes nothing beside the source.
struct BadInputCase {
  const char* what;
  const char* source;
  const char* video;  // "" for a stream of sound alone
  std::vector<std::string> choices;
  // What is done to the source or the job file once the job is written.
  enum class Spoil { None, CutBeforeItsSound, ForeignTrackPid } spoil;
  // What "Job FAILED: " is followed by, with "<source>" for the source's path
  // and "<out>" for the output folder.
  const char* failure;
};

std::ostream& operator<<(std::ostream& out, const BadInputCase& c) { return out << c.what; }

class TransportFailureRoadTest : public ::testing::TestWithParam<BadInputCase>, protected testing::RoadFixture {
 protected:
  void SetUp() override { SetUpFolder(); }
};

TEST_P(TransportFailureRoadTest, FailsWithItsReason) {
  const BadInputCase& c = GetParam();
  const std::string sources = Folder() + "/sources";
  stdfs::create_directory(sources);
  const std::string source = sources + "/" + c.source;
  TransportCase made{c.what, c.source, c.video, 0x100, {{0x110, "ac3", "eng", {48000, 1000, 0, 0}}}, {}, {}, ""};
  if (!*c.video) {
    testing::Ffmpeg({"-f", "lavfi", "-i", testing::SyncToneGraph(kPattern, made.tracks[0].tone), "-c:a", "ac3",
                     "-streamid", "0:0x110", "-f", "mpegts", source});
  } else {
    MakeTransportSource(source, made);
  }
  if (c.spoil == BadInputCase::Spoil::CutBeforeItsSound) stdfs::resize_file(source, 188 * 20 + 100);
  std::vector<std::string> choices = {"Width=480"};
  choices.insert(choices.end(), c.choices.begin(), c.choices.end());
  const testing::RunOutput written = WriteJob(source, "1", choices);
  ASSERT_EQ(written.exit_code, 0) << written.err;
  if (c.spoil == BadInputCase::Spoil::ForeignTrackPid) {
    // A job file written for another recording: its track names a PID this stream lacks.
    std::string job = ReadFile(JobFile());
    const std::size_t key = job.find("Audio Track 1 = ");
    ASSERT_NE(key, std::string::npos) << job;
    job.replace(key, job.find('\r', key) - key, "Audio Track 1 = PID 0999,  AC3 Audio Stream 0, 2ch 48kHz");
    std::ofstream(JobFile(), std::ios::binary) << job;
  }

  const testing::RunOutput run = RunJob();
  ASSERT_FALSE(run.timed_out) << run.err;
  EXPECT_EQ(run.exit_code, 1) << run.err;
  const std::string name = stdfs::path(c.source).stem().string();
  const std::string log = ReadFile(Out() + "/" + name + ".log");
  const std::string failure =
      "Job FAILED: " + testing::Substituted(testing::Substituted(c.failure, "<source>", source), "<out>", Out());
  // The log's last failure line is the one the status bar shows.
  EXPECT_NE(log.find(failure), std::string::npos) << failure << "\n" << log;
  EXPECT_EQ(log.find("Encoding finished:"), std::string::npos) << log;
  EXPECT_EQ(FileNamesIn(sources), std::vector<std::string>{c.source}) << "the job wrote beside its source";
  EXPECT_FALSE(stdfs::exists(Out() + "/" + name + ".mkv"));
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, TransportFailureRoadTest,
    ::testing::Values(
        BadInputCase{"a transport stream without a video PID",
                     "radio.ts",
                     "",
                     {},
                     BadInputCase::Spoil::None,
                     "source classification: the source analysis failed: No MPEG-2 or AVC video stream found in "
                     "<source>"},
        BadInputCase{"a transport stream cut short before its sound",
                     "cut.ts",
                     "mpeg2video",
                     {"Use ProjectX for TS files=1"},
                     BadInputCase::Spoil::CutBeforeItsSound,
                     "indexing, demuxing and audio conversion: ProjectX ended with exit code 1 demuxing "
                     "<source>: ProjectX: no frame of the audio of PID 0x110 could be read"},
        BadInputCase{"a job's track of a PID the stream lacks, demuxed by ProjectX",
                     "news.ts",
                     "mpeg2video",
                     {"Use ProjectX for TS files=1"},
                     BadInputCase::Spoil::ForeignTrackPid,
                     "indexing, demuxing and audio conversion: ProjectX ended with exit code 1 demuxing "
                     "<source>: ProjectX: PID 0x999 is not in <source>"},
        BadInputCase{"a job's track of a PID the stream lacks, indexed by DGIndex",
                     "rec.ts",
                     "mpeg2video",
                     {},
                     BadInputCase::Spoil::ForeignTrackPid,
                     "indexing, demuxing and audio conversion: DGIndex left no audio file of the track "
                     "PID 0999,  AC3 Audio Stream 0, 2ch 48kHz in <out>/temp/"}));

}  // namespace
}  // namespace tolvana
