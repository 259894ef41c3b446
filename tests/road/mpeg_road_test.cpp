// The MPEG road of the default run, one job for each kind of source (see
// road/mpeg_road.h), and the MPEG sources that cannot make a movie.
#include "road/mpeg_road.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tolvana::testing {
namespace {

namespace stdfs = std::filesystem;

// Tone of the AC3 tracks that start on time. Its 48000 Hz differs from the 44100 Hz of the MP2
// tracks, so the sample rates read back from a movie tell which source track ended up where.
const SyncTone kAc3Tone{48000, 1000, 0, 0};

// Each case states its track order twice, and the two must agree: the choices name tracks by PID
// or id, while the index list gives their positions in the source. In the TRP case PID 0111 is
// chosen before PID 0110, so the list is {1, 0} and the movie must show the rates "44100 48000".
// No case here types a language, so the expected tags are "und und" even where the source's tracks
// carry eng and ger.
INSTANTIATE_TEST_SUITE_P(
    Jobs, MpegRoadTest,
    ::testing::Values(MpegCase{"H.264 in M2TS in a read-only folder: the second of its "
                               "tracks (MP2, 200 ms late) chosen first",
                               "00002.m2ts",
                               "libx264",
                               0x1011,
                               {{0x1100, "ac3", "eng", kAc3Tone}, {0x1101, "mp2", "fre", {44100, 1500, 200, 0}}},
                               {"Audio Track 1=movie PID 1101", "Audio Track 2=movie PID 1100", "Audio Codec 1=AC3"},
                               {1, 0},
                               "ac3 ac3",
                               true},
                      MpegCase{"MPEG-2 in TRP demuxed by ProjectX: the second PID (MP2, 200 ms late) chosen first",
                               "news.trp",
                               "mpeg2video",
                               0x100,
                               {{0x110, "ac3", "eng", kAc3Tone}, {0x111, "mp2", "ger", {44100, 1500, 200, 0}}},
                               {"Use ProjectX for TS files=1", "Audio Track 1=PID 0111", "Audio Track 2=PID 0110",
                                "Audio Codec 1=AC3"},
                               {1, 0},
                               "ac3 ac3"},
                      MpegCase{"MPEG-2 in VOB: its MP2 chosen before its AC3",
                               "vts.vob",
                               "mpeg2video",
                               0,
                               {{0, "ac3", "", kAc3Tone}, {0, "mp2", "", {44100, 1500, 0, 0}}},
                               {"Audio Track 1=c0", "Audio Track 2=80", "Audio Codec 1=AC3", "Audio Codec 2=AC3"},
                               {1, 0},
                               "ac3 ac3"},
                      MpegCase{"an elementary M2V with its AC3 in a file beside it, copied",
                               "clip.m2v",
                               "mpeg2video",
                               0,
                               {{0, "ac3", "", kAc3Tone}},
                               {"Audio Codec 1=Copy Original"},
                               {0},
                               "ac3"},
                      MpegCase{"our indexer's D2V of a program stream, with the AC3 (200 ms late) and MP2 it demuxed",
                               "indexed.d2v",
                               "mpeg2video",
                               0,
                               {{0, "ac3", "", {48000, 1000, 200, 0}}, {0, "mp2", "", {44100, 1500, 0, 0}}},
                               {"Audio Codec 1=AC3", "Audio Codec 2=AC3"},
                               {0, 1},
                               "ac3 ac3"}));

// MPEG sources that cannot make a movie: the job fails at the stage
// that finds it out, with the reason in its log (and its status bar), and
// writes nothing beside the source. (A source in a read-only folder is no
// such input: nothing is written beside a source, so its jobs above make
// their movies.)
struct BadInputCase {
  // Shown as the case's description when GoogleTest prints the parameter.
  const char* what;
  // The extension decides how the source is made, and the stem names the log and the movie looked
  // for afterwards: radio.ts leads to radio.log and radio.mkv.
  const char* source;
  const char* video;  // "" for a stream of sound alone (.ts: a transport stream, else a program stream)
  std::vector<std::string> choices;
  // What is done to the source or the job file once the job is written.
  enum class Spoil { None, CutBeforeItsSound, ForeignTrackPid } spoil;
  // What "Job FAILED: " is followed by, with "<source>" for the source's path
  // and "<out>" for the output folder.
  const char* failure;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// BadInputCase. Without it a failing case would be printed as raw bytes.
std::ostream& operator<<(std::ostream& out, const BadInputCase& c) { return out << c.what; }

class MpegFailureRoadTest : public ::testing::TestWithParam<BadInputCase>, protected RoadFixture {
 protected:
  void SetUp() override { SetUpFolder(); }
};

// Order matters here: a source is cut before WriteJob sees it, whereas a foreign PID is put into
// the job file after WriteJob has produced it. Only then does the job run, and its exit code, log,
// source folder and output folder are checked.
TEST_P(MpegFailureRoadTest, FailsWithItsReason) {
  const BadInputCase& c = GetParam();
  const std::string sources = Folder() + "/sources";
  // A folder holding nothing but the source lets the check at the end compare its whole listing
  // with one name.
  stdfs::create_directory(sources);
  const std::string source = sources + "/" + c.source;
  // One AC3 track at PID 0x110 serves every case. The empty list of movie tracks suits .ts and
  // .vob sources; an .m2v or .d2v would get no audio files chosen from it.
  const MpegCase made{c.what, c.source, c.video, 0x100, {{0x110, "ac3", "eng", kAc3Tone}}, {}, {}, ""};
  if (!*c.video) {
    const bool transport = stdfs::path(source).extension() == ".ts";
    // The sound is the only stream, so it is stream 0 in -streamid, where MakeTransportStream
    // counts audio from 1 because the video comes first.
    Ffmpeg({"-f", "lavfi", "-i", SyncToneGraph(SyncPattern{}, made.tracks[0].tone), "-c:a", "ac3", "-streamid",
            "0:0x110", "-f", transport ? "mpegts" : "mpeg", source});
  } else {
    // The returned audio file choices can be dropped, as they are empty for .ts and .vob.
    MakeMpegSource(source, made);
  }
  // Transport stream packets are 188 bytes long, so the 3860 bytes kept are twenty whole packets
  // and the first 100 bytes of the next.
  if (c.spoil == BadInputCase::Spoil::CutBeforeItsSound) stdfs::resize_file(source, 188 * 20 + 100);
  std::vector<std::string> choices = {"Width=480"};
  choices.insert(choices.end(), c.choices.begin(), c.choices.end());
  const RunOutput written = WriteJob(source, "1", choices);
  // Even a bad source must yield a job file, since the failure under test belongs to the run.
  // Without a job there is nothing to go on with.
  ASSERT_EQ(written.exit_code, 0) << written.err;
  if (c.spoil == BadInputCase::Spoil::ForeignTrackPid) {
    // A job file written for another recording: its track names a PID this stream lacks.
    std::string job = ReadFile(JobFile());
    // The job file puts blanks around the equals sign, unlike the "name=value" choices given to
    // WriteJob.
    const std::size_t key = job.find("Audio Track 1 = ");
    ASSERT_NE(key, std::string::npos) << job;
    // Replaces the text up to the carriage return and so keeps the line's ending. The line must
    // have one: otherwise the count would reach to the end of the file and drop all later
    // settings. The rec.ts case expects this track text word for word in its failure, double blank
    // included, so change both together.
    job.replace(key, job.find('\r', key) - key, "Audio Track 1 = PID 0999,  AC3 Audio Stream 0, 2ch 48kHz");
    // Binary mode keeps the line endings as they were read, and the temporary stream closes at the
    // end of the statement, so the job is on disk before it runs.
    std::ofstream(JobFile(), std::ios::binary) << job;
  }

  const RunOutput run = RunJob();
  // Checked first because the exit code and log of a run that timed out would say nothing about
  // the reason for failing.
  ASSERT_FALSE(run.timed_out) << run.err;
  EXPECT_EQ(run.exit_code, 1) << run.err;
  const std::string name = stdfs::path(c.source).stem().string();
  const std::string log = ReadFile(Out() + "/" + name + ".log");
  // The news.ts text contains "<source>" twice, so Substituted has to replace every occurrence.
  const std::string failure = "Job FAILED: " + Substituted(Substituted(c.failure, "<source>", source), "<out>", Out());
  // The log's last failure line is the one the status bar shows.
  EXPECT_NE(log.find(failure), std::string::npos) << failure << "\n" << log;
  // The right reason alone is not enough: a job that logged it and still went on to finish would
  // be caught here and by the missing movie below.
  EXPECT_EQ(log.find("Encoding finished:"), std::string::npos) << log;
  EXPECT_EQ(FileNamesIn(sources), std::vector<std::string>{c.source}) << "the job wrote beside its source";
  EXPECT_FALSE(stdfs::exists(Out() + "/" + name + ".mkv"));
}

// The start of each expected text pins the stage that must notice the problem: radio.ts is refused
// at source classification, while radio.mpg gets past that and fails at indexing. The cut stream
// and the foreign PID each appear twice, once with ProjectX switched on and once through DGIndex,
// because each tool reports them in its own words.
INSTANTIATE_TEST_SUITE_P(
    BadInput, MpegFailureRoadTest,
    ::testing::Values(
        BadInputCase{"a transport stream without a video PID",
                     "radio.ts",
                     "",
                     {},
                     BadInputCase::Spoil::None,
                     "source classification: the source analysis failed: No MPEG-2 or AVC video stream found in "
                     "<source>"},
        BadInputCase{"a program stream without video",
                     "radio.mpg",
                     "",
                     {},
                     BadInputCase::Spoil::None,
                     "indexing, demuxing and audio conversion: DGIndex wrote no <out>/temp/movie.d2v: dgindex: the "
                     "input holds no MPEG-1/2 video"},
        BadInputCase{"a VOB read through FFmpegSource with its AC3 chosen: its track is not copied out",
                     "ffms.vob",
                     "mpeg2video",
                     {"Use FFVideoSource=1"},
                     BadInputCase::Spoil::None,
                     "indexing, demuxing and audio conversion: No audio file in the work folder to convert"},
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
                     "PID 0999,  AC3 Audio Stream 0, 2ch 48kHz in <out>/temp/"},
        BadInputCase{"a transport stream cut short before its sound, indexed by DGIndex",
                     "short.ts",
                     "mpeg2video",
                     {},
                     BadInputCase::Spoil::CutBeforeItsSound,
                     "indexing, demuxing and audio conversion: DGIndex left no audio file of the track "
                     "PID 0110,  AC3 Audio Stream 0, ENG in <out>/temp/"}));

}  // namespace
}  // namespace tolvana::testing
