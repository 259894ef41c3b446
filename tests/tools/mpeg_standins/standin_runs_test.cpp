// The stand-ins of the transport-stream intake on streams made at test time
// by Debian's ffmpeg: what bbSummary lists, what DGAVCIndex and ProjectX
// leave in their folder, the delays and the step of the demuxed tracks with
// the picture (measured on the decoded sound), and the frames that AVCSource
// serves from DGAVCIndex's project.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "frameserver/io/io_test_support.h"

namespace tolvana::testing {
namespace {

namespace stdfs = std::filesystem;

// An audio stream of a made stream: its PID, codec, language and where it
// starts against the picture (seconds, later when above 0).
struct Track {
  int pid;
  std::string codec;
  std::string language;
  double offset;
};

// 4 s of a moving picture (PID 0x100, or 0x1011 for AVC in m2ts) with tones
// of 440 Hz and up, one per track.
void MakeStream(const std::string& path, const std::string& videoCodec, const std::vector<Track>& tracks,
                bool m2ts = false) {
  std::vector<std::string> args = {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25"};
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    if (tracks[i].offset != 0) args.insert(args.end(), {"-itsoffset", std::to_string(tracks[i].offset)});
    args.insert(args.end(),
                {"-f", "lavfi", "-i", "sine=frequency=" + std::to_string(440 + 220 * i) + ":sample_rate=48000"});
  }
  args.insert(args.end(), {"-map", "0:v"});
  for (std::size_t i = 0; i < tracks.size(); ++i) args.insert(args.end(), {"-map", std::to_string(i + 1) + ":a"});
  args.insert(args.end(), {"-t", "4", "-c:v", videoCodec, "-g", "12"});
  if (videoCodec == "libx264") args.insert(args.end(), {"-preset", "ultrafast", "-bf", "2"});
  args.insert(args.end(), {"-streamid", m2ts ? "0:0x1011" : "0:0x100"});
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const std::string n = std::to_string(i);
    char pid[16];
    std::snprintf(pid, sizeof pid, "0x%x", static_cast<unsigned>(tracks[i].pid));
    args.insert(args.end(), {"-streamid", std::to_string(i + 1) + ":" + pid, "-c:a:" + n, tracks[i].codec, "-b:a:" + n,
                             "192k", "-ac:a:" + n, "2"});
    if (!tracks[i].language.empty()) args.insert(args.end(), {"-metadata:s:a:" + n, "language=" + tracks[i].language});
  }
  args.insert(args.end(), {"-f", "mpegts"});
  if (m2ts) args.insert(args.end(), {"-mpegts_m2ts_mode", "1"});
  args.push_back(path);
  Ffmpeg(args);
}

// One entry of a stream of the file (a transport stream's program lists its
// streams again: the first line is taken).
std::string Entry(const std::string& path, const std::string& entry, const std::string& stream = "v:0") {
  const std::string value = Probe(path, entry, stream);
  return value.substr(0, value.find('\n'));
}

// The first time of a stream of the file, seconds.
double StartTime(const std::string& path, const std::string& stream) {
  return std::atof(Entry(path, "start_time", stream).c_str());
}

// A track decoded to 48 kHz mono (the `stream` of the file, e.g. "0:a:1"):
// the time of its first sound and its whole length, seconds.
struct Sound {
  double firstSound = -1;
  double length = 0;
};
Sound SoundOf(const std::string& path, const std::string& stream = "0:a:0") {
  const RunOutput r = RunProgram({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", stream, "-ac", "1",
                                  "-ar", "48000", "-f", "s16le", "-"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  Sound sound;
  const std::size_t samples = r.out.size() / 2;
  sound.length = samples / 48000.0;
  for (std::size_t i = 0; i < samples; ++i) {
    const auto value = static_cast<std::int16_t>(static_cast<unsigned char>(r.out[2 * i]) |
                                                 (static_cast<unsigned char>(r.out[2 * i + 1]) << 8));
    if (std::abs(value) > 1000) {
      sound.firstSound = i / 48000.0;
      break;
    }
  }
  return sound;
}

class StandInRuns : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir.path().empty()); }
  std::string Path(const std::string& name) const { return dir / name; }
  TempFolder dir;
};

// ---- bbSummary ----

TEST_F(StandInRuns, BbSummaryListsEveryStreamOfATransportStream) {
  MakeStream(Path("rec.ts"), "mpeg2video", {{0x110, "ac3", "eng", 0}, {0x111, "mp2", "ger", 0}});
  const RunOutput r = RunProgram({DistPath("exe/Vsrip/bbSummary.exe"), Path("rec.ts"), "10000"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "PID 0100, MPEG-2 Video, 320x240\n"
            "PID 0110,  AC3 Audio Stream 0, 2ch 48kHz 192kbit ENG\n"
            "PID 0111, MPEG Audio Stream 1, 2ch 48kHz 192kbit GER\n");
}

TEST_F(StandInRuns, BbSummaryRefusesWhatItCannotSurvey) {
  { std::ofstream(Path("noise.ts"), std::ios::binary) << std::string(20000, '\x55'); }
  const std::vector<std::vector<std::string>> refused = {
      {Path("noise.ts"), "10000"},
      {Path("missing.ts"), "10000"},
      {Path("noise.ts"), "many"},
      {},
  };
  for (const std::vector<std::string>& arguments : refused) {
    SCOPED_TRACE(arguments.empty() ? "no arguments" : arguments.back());
    std::vector<std::string> argv = {DistPath("exe/Vsrip/bbSummary.exe")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const RunOutput r = RunProgram(argv);
    EXPECT_NE(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out, "") << "nothing the analysis would take for a stream";
    EXPECT_EQ(r.err.rfind("bbSummary: ", 0), 0u) << r.err;
  }
}

// ---- DGAVCIndex ----

TEST_F(StandInRuns, DgavcIndexWritesTheProjectAndTheAudioWithItsDelays) {
  MakeStream(Path("00001.m2ts"), "libx264", {{0x1100, "ac3", "eng", 0.2}, {0x1101, "mp2", "", 0}}, true);
  stdfs::create_directory(Path("index"));
  const RunOutput r = RunProgram({DistPath("exe/DGavcdec/DGAVCIndex.exe"), "-i", Path("00001.m2ts"), "-o",
                                  Path("index/movie.dga"), "-a", "-f", "0", "-e"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string frames = Entry(Path("00001.m2ts"), "nb_read_frames");
  EXPECT_EQ(ReadFile(Path("index/movie.dga")),
            "DGAVCIndexFile\r\n" + Path("00001.m2ts") + "\r\n\r\nFrames=" + frames + "\r\n");
  // The delay of each track: its first time against the first picture's.
  const double video = StartTime(Path("00001.m2ts"), "v:0");
  const int late = static_cast<int>(std::lround((StartTime(Path("00001.m2ts"), "a:0") - video) * 1000));
  const int early = static_cast<int>(std::lround((StartTime(Path("00001.m2ts"), "a:1") - video) * 1000));
  EXPECT_NEAR(late, 200, 40);
  EXPECT_EQ(FileNamesIn(Path("index")),
            (std::vector<std::string>{
                "movie PID 1100 AC3 2ch 48kHz 192kbit ENG DELAY " + std::to_string(late) + "ms.ac3",
                "movie PID 1101 MPEG Audio 2ch 48kHz 192kbit DELAY " + std::to_string(early) + "ms.mpa", "movie.dga"}));
  // The tracks are demuxed as they were recorded, from their first frame.
  const Sound ac3 =
      SoundOf(Path("index/movie PID 1100 AC3 2ch 48kHz 192kbit ENG DELAY " + std::to_string(late) + "ms.ac3"));
  EXPECT_LT(ac3.firstSound, 0.01);
}

TEST_F(StandInRuns, DgavcIndexRefusesAStreamWithoutAvcVideo) {
  MakeStream(Path("rec.m2ts"), "mpeg2video", {{0x1100, "ac3", "", 0}}, true);
  const RunOutput r =
      RunProgram({DistPath("exe/DGavcdec/DGAVCIndex.exe"), "-i", Path("rec.m2ts"), "-o", Path("movie.dga"), "-a"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("no AVC video stream"), std::string::npos) << r.err;
  EXPECT_EQ(FileNamesIn(dir.path()), std::vector<std::string>{"rec.m2ts"});
}

// The project is served by the frameserver's AVCSource: every picture of
// the stream in order, and a single picture asked for by its number.
TEST_F(StandInRuns, AvcSourceServesThePicturesOfTheProject) {
  MakeStream(Path("00001.m2ts"), "libx264", {{0x1100, "ac3", "", 0}}, true);
  ASSERT_EQ(RunProgram({DistPath("exe/DGavcdec/DGAVCIndex.exe"), "-i", Path("00001.m2ts"), "-o", Path("movie.dga")})
                .exit_code,
            0);
  const std::vector<std::string> source = FrameMd5s(Path("00001.m2ts"));
  ASSERT_EQ(source.size(), 100u);
  WriteScript(Path("all.avs"), {"AVCSource(\"" + Path("movie.dga") + "\")"});
  WriteScript(Path("one.avs"), {"AVCSource(\"" + Path("movie.dga") + "\").Trim(57,57)"});
  for (const char* script : {"all", "one"}) {
    const RunOutput r = RunProgram({DistPath("bin/avsrender"), "-f", "y4m", "-o", Path(std::string(script) + ".y4m"),
                                    Path(std::string(script) + ".avs")},
                                   120, {"XDG_CACHE_HOME=" + Path("cache")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }
  EXPECT_EQ(FrameMd5s(Path("all.y4m")), source);
  EXPECT_EQ(FrameMd5s(Path("one.y4m")), std::vector<std::string>{source[57]});
}

// ---- ProjectX ----

TEST_F(StandInRuns, ProjectXDemuxesTheChosenPidsInStepWithThePicture) {
  MakeStream(Path("news.trp"), "mpeg2video", {{0x110, "ac3", "", 0.2}, {0x111, "mp2", "", -0.3}});
  const double video = StartTime(Path("news.trp"), "v:0");
  const double late = StartTime(Path("news.trp"), "a:0") - video;
  const double early = video - StartTime(Path("news.trp"), "a:1");
  ASSERT_GT(late, 0.15);
  ASSERT_GT(early, 0.25);
  stdfs::create_directory(Path("work"));

  const RunOutput r = RunProgram({DistPath("exe/dgindex/ProjectX.jar"), "-log", "-id", "0x0100,0x0110,0x0111", "-out",
                                  Path("work"), Path("news.trp")});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(FileNamesIn(Path("work")),
            (std::vector<std::string>{"news PID 110 AC3 2ch 48kHz 192kbit.ac3",
                                      "news PID 111 MPEG Audio 2ch 48kHz 192kbit.mpa", "news.m2v", "news_log.txt"}));
  EXPECT_EQ(Entry(Path("work/news.m2v"), "nb_read_frames"), Entry(Path("news.trp"), "nb_read_frames"));
  // The late track starts with silence as long as it was late, within half a frame (16 ms).
  const Sound ac3 = SoundOf(Path("work/news PID 110 AC3 2ch 48kHz 192kbit.ac3"));
  EXPECT_NEAR(ac3.firstSound, late, 0.017);
  // The early track loses what came before the picture, within half a frame (12 ms).
  const Sound mp2 = SoundOf(Path("work/news PID 111 MPEG Audio 2ch 48kHz 192kbit.mpa"));
  EXPECT_LT(mp2.firstSound, 0.01);
  EXPECT_NEAR(mp2.length, SoundOf(Path("news.trp"), "0:a:1").length - early, 0.013);
}

TEST_F(StandInRuns, ProjectXDemuxesOnlyWhatTheIdsName) {
  MakeStream(Path("rec.m2t"), "mpeg2video", {{0x110, "ac3", "", 0}, {0x111, "mp2", "", 0}});
  stdfs::create_directory(Path("work"));
  // The video alone: no track the user left out.
  RunOutput r =
      RunProgram({DistPath("exe/dgindex/ProjectX.jar"), "-id", "0x100", "-out", Path("work"), Path("rec.m2t")});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(FileNamesIn(Path("work")), std::vector<std::string>{"rec.m2v"});
  stdfs::remove(Path("work/rec.m2v"));
  // Without -id: the video and every audio stream.
  r = RunProgram({DistPath("exe/dgindex/ProjectX.jar"), "-out", Path("work"), Path("rec.m2t")});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(FileNamesIn(Path("work")).size(), 3u);
}

TEST_F(StandInRuns, ProjectXRefusalsLeaveNothing) {
  MakeStream(Path("rec.ts"), "mpeg2video", {{0x110, "ac3", "", 0}});
  MakeStream(Path("avc.ts"), "libx264", {{0x110, "ac3", "", 0}});
  stdfs::create_directory(Path("work"));
  struct Refusal {
    std::vector<std::string> arguments;
    std::string error;
  };
  const Refusal refusals[] = {
      {{"-id", "0x100,0x999", "-out", Path("work"), Path("rec.ts")}, "PID 0x999 is not in"},
      {{"-id", "0x110", "-out", Path("work"), Path("rec.ts")}, "no video stream"},
      {{"-out", Path("work"), Path("avc.ts")}, "not MPEG video"},
      {{"-id", "0x1g0", "-out", Path("work"), Path("rec.ts")}, "-id takes PIDs in hex"},
      {{"-out", Path("nowhere"), Path("rec.ts")}, "no folder"},
      {{"-out", Path("work"), Path("missing.ts")}, "cannot open"},
      {{"-out", Path("work")}, "one stream to demux"},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.error);
    std::vector<std::string> argv = {DistPath("exe/dgindex/ProjectX.jar")};
    argv.insert(argv.end(), refusal.arguments.begin(), refusal.arguments.end());
    const RunOutput r = RunProgram(argv);
    EXPECT_NE(r.exit_code, 0);
    EXPECT_NE(r.err.find(refusal.error), std::string::npos) << r.err;
    EXPECT_TRUE(FileNamesIn(Path("work")).empty());
  }
}

}  // namespace
}  // namespace tolvana::testing
