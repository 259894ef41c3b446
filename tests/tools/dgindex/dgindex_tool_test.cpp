// The indexer on media made by ffmpeg: the project's keys and groups, the
// demuxed tracks with their names and delays, the numbered file sequence,
// the film share of soft-telecined film, the preview log, and the inputs it
// refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frameserver/io/io_test_support.h"
#include "tools/dgindex/mpeg_media.h"

namespace tolvana::testing {
namespace {

namespace stdfs = std::filesystem;

// Makes small streams with ffmpeg, runs the indexer on them as a separate step and judges it by
// what it leaves: exit code, error text, the names in the output folder and the text of the
// project or log. Track names and delays are read from the file names, and ffprobe's times of the
// source serve as the reference for them. Most expected project lines are searched with their CR
// LF ends, so that a whole line must match. Tests that run several cases on one output name clear
// or replace the earlier result.
std::string Read(const std::string& path) {
  // A file that cannot be opened reads as an empty string, so a missing project shows up in the
  // checks of its text.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : stdfs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // A directory is listed in no particular order, and the tests pick names by position.
  std::sort(names.begin(), names.end());
  return names;
}

// Gives the first value ffprobe prints as a number; when it prints none, atof makes it 0. Without
// a stream selection the entry is asked of the whole file.
double Probe(const std::string& path, const std::string& entry, const std::string& streams = "") {
  std::vector<std::string> argv = {"/usr/bin/ffprobe", "-v", "error"};
  if (!streams.empty()) argv.insert(argv.end(), {"-select_streams", streams});
  argv.insert(argv.end(), {"-show_entries", entry, "-of", "default=nw=1:nk=1", path});
  return std::atof(RunProgram(argv).out.c_str());
}

// 4 s of a PAL picture with an AC3 tone and an MP2 tone, the second `lateMs` late.
void MakeTwoTrackSource(const std::string& path, const std::string& format, int lateMs = 0) {
  // The inputs are numbered in order: 0 the picture, 1 the 440 Hz tone, 2 the 660 Hz tone; the
  // maps below rely on it.
  std::vector<std::string> args = {"-f", "lavfi", "-i", "testsrc2=size=720x576:rate=25", "-f", "lavfi", "-i",
                                   "sine=frequency=440:sample_rate=48000"};
  // -itsoffset acts on the input that follows it, so it must stand between the first tone and the
  // second. 200 ms becomes 0.2 s.
  if (lateMs > 0) args.insert(args.end(), {"-itsoffset", std::to_string(lateMs / 1000.0)});
  // The order of the maps makes AC3 the first audio stream and MP2 the second. Only the AC3 is
  // made stereo, which is why the tests expect 2_0ch in its name and 1ch in the other's.
  args.insert(args.end(), {"-f", "lavfi", "-i", "sine=frequency=660:sample_rate=48000", "-map", "0:v", "-map",
                           "1:a", "-map", "2:a", "-t", "4", "-c:v", "mpeg2video", "-b:v", "4M", "-c:a:0", "ac3",
                           "-ac:a:0", "2", "-c:a:1", "mp2", "-f", format, path});
  Ffmpeg(args);
}

// Each test gets its own fixture and thus its own folder, so equal file names in different tests
// do not meet.
class DgindexTool : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return folder_ / name; }
  TempFolder folder_;
};

// The delay in a demuxed name, "DELAY <n>ms.".
int DelayOf(const std::string& name) {
  // The 7 is the length of " DELAY " with both blanks, and atoi stops at the "ms": "DELAY
  // 200ms.mpa" gives 200. A name without a delay gives 99999, far from the values compared with
  // it.
  const std::size_t at = name.find(" DELAY ");
  return at == std::string::npos ? 99999 : std::atoi(name.c_str() + at + 7);
}

// The second tone starts 200 ms late, so the two tracks must come out with different delays and a
// mix-up of them is noticed.
TEST_F(DgindexTool, ProgramStreamGivesItsProjectAndEveryTrack) {
  MakeTwoTrackSource(Path("movie.vob"), "vob", 200);
  const DgindexResult run = RunDgindexTool(
      {"-FO=0", "-OM=2", "-YR=2", "-AIF=[" + Path("movie.vob") + "]", "-OF=[" + Path("movie") + "]", "-exit",
       "-minimize"});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string d2v = Read(Path("movie.d2v"));
  // The first text covers the head of the project: the number of input files, 1, and then the
  // file's path.
  for (const std::string& line : {"DGIndexProjectFile16\r\n1\r\n" + Path("movie.vob") + "\r\n", std::string("\r\nStream_Type=1\r\n"),
                                  std::string("\r\nPicture_Size=720x576\r\n"), std::string("\r\nFrame_Rate=25000 (25/1)\r\n"),
                                  std::string("\r\nField_Operation=0\r\n"), std::string("\r\nFINISHED  0.00% VIDEO\r\n")})
    EXPECT_NE(d2v.find(line), std::string::npos) << line << d2v;

  const std::vector<std::string> names = NamesIn(folder_.path());
  // Two tracks, the project and the source itself. The blank sorts before the dot and 8 before c,
  // so the AC3 track is first and the MPEG audio second.
  ASSERT_EQ(names.size(), 4u) << ::testing::PrintToString(names);
  const std::string ac3 = names[0], mpa = names[1];
  EXPECT_EQ(ac3.rfind("movie T80 2_0ch ", 0), 0u) << ac3;
  EXPECT_TRUE(ac3.ends_with("ms.ac3")) << ac3;
  EXPECT_EQ(mpa.rfind("movie Tc0 1ch ", 0), 0u) << mpa;
  EXPECT_TRUE(mpa.ends_with("ms.mpa")) << mpa;
  // The delays are those of the tracks' first frames against the first
  // picture, as the source's own times give them.
  const double video = Probe(Path("movie.vob"), "stream=start_time", "v:0");
  // ffprobe gives seconds and the name whole milliseconds, hence the factor of 1000 and the
  // tolerance of 1 ms.
  EXPECT_NEAR(DelayOf(ac3), (Probe(Path("movie.vob"), "stream=start_time", "a:0") - video) * 1000, 1.0) << ac3;
  EXPECT_NEAR(DelayOf(mpa), (Probe(Path("movie.vob"), "stream=start_time", "a:1") - video) * 1000, 1.0) << mpa;
  // Checks that the source really carries the offset, as the comparison above would also hold
  // without one. The margin of 25 ms is just over one MP2 frame, 1152 / 48000 s = 24 ms.
  EXPECT_NEAR(DelayOf(mpa), 200, 25) << mpa;
  // The tracks decode whole: as long as in the source.
  EXPECT_NEAR(Probe(Path(ac3), "format=duration"), Probe(Path("movie.vob"), "stream=duration", "a:0"), 0.05);
  EXPECT_NEAR(Probe(Path(mpa), "format=duration"), Probe(Path("movie.vob"), "stream=duration", "a:1"), 0.05);
}

TEST_F(DgindexTool, ChosenTracksOnly) {
  MakeTwoTrackSource(Path("movie.mpg"), "vob");
  // ffmpeg numbers the streams of a transport stream from PID 0x100: the picture is 100, the AC3
  // track 101 and the MP2 track 102, in the hex the switches take.
  MakeTwoTrackSource(Path("movie.ts"), "mpegts");
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> prefixes;  // of the demuxed files, in name order
  } cases[] = {
      {"a program stream's MPEG audio", {"-OM=1", "-TN=c0", "-AIF=[" + Path("movie.mpg") + "]"}, {"p Tc0 1ch "}},
      {"both of a program stream's", {"-OM=1", "-TN=c0,80", "-AIF=[" + Path("movie.mpg") + "]"},
       {"p T80 2_0ch ", "p Tc0 1ch "}},
      {"no audio", {"-OM=0", "-AIF=[" + Path("movie.mpg") + "]"}, {}},
      {"a transport stream's second PID", {"-OM=1", "-AP=102", "-VP=100", "-AIF=[" + Path("movie.ts") + "]"},
       {"p PID 102 1ch "}},
      {"both PIDs", {"-OM=1", "-AP=101,102", "-VP=100", "-AIF=[" + Path("movie.ts") + "]"},
       {"p PID 101 2_0ch ", "p PID 102 1ch "}},
      {"every track of a transport stream", {"-OM=2", "-AIF=[" + Path("movie.ts") + "]"},
       {"p PID 101 2_0ch ", "p PID 102 1ch "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = Path("out");
    // Every case writes under the same base name, so tracks left from the case before would be
    // counted as this one's.
    stdfs::remove_all(out);
    stdfs::create_directory(out);
    std::vector<std::string> args = {"-FO=0", "-YR=2", "-OF=[" + out + "/p]", "-exit"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const DgindexResult run = RunDgindexTool(args);
    EXPECT_EQ(run.code, 0) << run.err;
    std::vector<std::string> names = NamesIn(out);
    ASSERT_FALSE(names.empty());
    // "p.d2v" sorts behind the tracks, whose names go on with a blank after the p. Once it is
    // taken off, only tracks remain to be compared.
    EXPECT_EQ(names.back(), "p.d2v");
    names.pop_back();
    // Must stop the test on a different count, as the loop below indexes both lists together.
    ASSERT_EQ(names.size(), c.prefixes.size()) << ::testing::PrintToString(names);
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i].rfind(c.prefixes[i], 0), 0u) << names[i];
  }
}

TEST_F(DgindexTool, ElementaryStreamAndNumberedFiles) {
  Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=352x288:rate=25", "-frames:v", "120", "-c:v", "mpeg2video", "-g", "15",
          "-bf", "2", "-f", "mpeg2video", Path("movie.m2v")});
  ASSERT_EQ(RunDgindexTool({"-FO=0", "-OM=2", "-YR=2", "-AIF=[" + Path("movie.m2v") + "]", "-OF=[" + Path("es") + "]"}).code,
            0);
  const std::string es = Read(Path("es.d2v"));
  EXPECT_NE(es.find("\r\nStream_Type=0\r\n"), std::string::npos) << es;
  // A program stream cut into numbered files is read as one: its groups
  // name the file they begin in.
  MakeTwoTrackSource(Path("whole.vob"), "vob");
  const std::string whole = Read(Path("whole.vob"));
  const std::size_t cut = whole.size() / 2 + 1234;  // not at a pack
  // Each stream is a temporary that closes at the end of its statement, so both parts are
  // completely on disk before the indexer starts.
  std::ofstream(Path("VTS_01_1.VOB"), std::ios::binary) << whole.substr(0, cut);
  std::ofstream(Path("VTS_01_2.VOB"), std::ios::binary) << whole.substr(cut);
  // Only the first file is named; the indexer has to find VTS_01_2.VOB by its number.
  ASSERT_EQ(RunDgindexTool({"-FO=0", "-OM=0", "-AIF=[" + Path("VTS_01_1.VOB") + "]", "-OF=[" + Path("split") + "]"}).code, 0);
  ASSERT_EQ(RunDgindexTool({"-FO=0", "-OM=0", "-AIF=[" + Path("whole.vob") + "]", "-OF=[" + Path("whole") + "]"}).code, 0);
  const std::string split = Read(Path("split.d2v"));
  EXPECT_NE(split.find("\r\n2\r\n" + Path("VTS_01_1.VOB") + "\r\n" + Path("VTS_01_2.VOB") + "\r\n"), std::string::npos)
      << split;
  EXPECT_NE(split.find(" 1 "), std::string::npos) << "no group in the second file\n" << split;
  // The same groups and frames as the whole file's.
  auto flagsOf = [](const std::string& project) {
    // Gathers the picture flags of a project: from each line that starts with one of the four
    // codes, what follows the first " 0 0 ", five characters long. The file number and position
    // before it are left out, as they differ between the split and the whole source.
    std::string flags;
    std::istringstream in(project);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("800 ", 0) == 0 || line.rfind("900 ", 0) == 0 || line.rfind("c00 ", 0) == 0 ||
          line.rfind("d00 ", 0) == 0)
        flags += line.substr(line.find(" 0 0 ") + 5);
    return flags;
  };
  EXPECT_EQ(flagsOf(split), flagsOf(Read(Path("whole.d2v"))));
  // Without this, two projects in which no line was recognised would compare as equal.
  EXPECT_FALSE(flagsOf(split).empty());
}

// Film with pulldown flags shows 48 pictures as 60 frames, four for every five, at the same rate
// of 30000/1001 as the real video. The projects must therefore differ in the film share while
// their frame rate agrees.
TEST_F(DgindexTool, SoftTelecinedFilmIsFilm) {
  MakeSoftTelecineStream(Path("film.m2v"), 48);
  // The stream is copied, not encoded again, so its pictures keep their pulldown flags.
  Ffmpeg({"-i", Path("film.m2v"), "-c:v", "copy", "-f", "vob", Path("film.vob")});
  Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=720x480:rate=30000/1001", "-frames:v", "60", "-c:v", "mpeg2video",
          "-flags", "+ilme+ildct", "-top", "1", "-f", "vob", Path("video.vob")});
  const struct {
    const char* source;
    const char* finished;
  } cases[] = {{"film.vob", "FINISHED  100.00% FILM"}, {"video.vob", "FINISHED  0.00% VIDEO"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    // Both sources are indexed to the same p.d2v, so the second run must replace the first one's
    // project.
    ASSERT_EQ(RunDgindexTool({"-FO=0", "-OM=0", "-AIF=[" + Path(c.source) + "]", "-OF=[" + Path("p") + "]"}).code, 0);
    const std::string d2v = Read(Path("p.d2v"));
    // The film share has to be the last line of the project, with nothing behind it.
    EXPECT_TRUE(d2v.ends_with(std::string("\r\n") + c.finished + "\r\n")) << d2v;
    EXPECT_NE(d2v.find("Frame_Rate=29970 (30000/1001)"), std::string::npos);
  }
}

TEST_F(DgindexTool, PreviewListsAProgramStreamsTracksInItsLog) {
  MakeTwoTrackSource(Path("movie.vob"), "vob");
  MakeTwoTrackSource(Path("movie.ts"), "mpegts");
  stdfs::create_directory(Path("cache"));
  for (const char* source : {"movie.vob", "movie.ts"}) {
    SCOPED_TRACE(source);
    const DgindexResult run = RunDgindexTool(
        {"-FO=0", "-OM=0", "-OF=[" + Path("cache/movie") + "]", "-AIF=[" + Path(source) + "]", "-preview", "-exit"});
    ASSERT_EQ(run.code, 0) << run.err;
    // The log is written beside the output, as the input's name with "log";
    // nothing else is written.
    EXPECT_EQ(NamesIn(Path("cache")), std::vector<std::string>{"movie.log"});
    const std::string log = Read(Path("cache/movie.log"));
    EXPECT_NE(log.find("Frame Size: 720x576\r\n"), std::string::npos) << log;
    if (std::string(source) == "movie.vob") {
      // The log names tracks by the same hex numbers that -TN takes and the demuxed names carry:
      // 80 and c0.
      EXPECT_NE(log.find("\r\nAudio Stream: 80: AC3 2/0 48K "), std::string::npos) << log;
      EXPECT_NE(log.find("\r\nAudio Stream: c0: MPA 1ch 48K "), std::string::npos) << log;
    } else {
      // A transport stream's tracks come from its survey, by PID.
      EXPECT_EQ(log.find("Audio Stream:"), std::string::npos) << log;
    }
    // Both sources give a log of the same name; with the first removed, the second run must write
    // its own.
    stdfs::remove(Path("cache/movie.log"));
  }
}

TEST_F(DgindexTool, RefusedInputsWriteNothing) {
  MakeTwoTrackSource(Path("movie.ts"), "mpegts");
  std::ofstream(Path("notes.mpg")) << "not a stream\n";
  // A valid program stream with sound alone, so that the refusal is about the missing picture and
  // not the container.
  Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "1", "-c:a", "mp2", "-f", "vob",
          Path("sound.mpg")});
  const std::string readOnly = Path("read-only");
  stdfs::create_directory(readOnly);
  // Read and search only: the folder can be listed, but no file created in it.
  chmod(readOnly.c_str(), 0555);
  const bool canWrite = access(readOnly.c_str(), W_OK) == 0;  // as root every folder can be written
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {"a missing input", {"-AIF=[" + Path("gone.mpg") + "]"}, "cannot find the input"},
      {"no MPEG stream", {"-AIF=[" + Path("notes.mpg") + "]"}, "notes.mpg"},
      {"no video", {"-AIF=[" + Path("sound.mpg") + "]"}, "the input holds no MPEG-1/2 video"},
      {"a video PID that does not exist", {"-VP=1011", "-AIF=[" + Path("movie.ts") + "]"},
       "the transport stream holds no MPEG-1/2 video with PID 1011"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = Path("out");
    stdfs::remove_all(out);
    stdfs::create_directory(out);
    std::vector<std::string> args = {"-FO=0", "-OM=2", "-OF=[" + out + "/p]"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const DgindexResult run = RunDgindexTool(args);
    EXPECT_EQ(run.code, 1);
    // Only a part of the message is compared. For the text file it is enough that the message
    // names the file.
    EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    EXPECT_TRUE(NamesIn(out).empty()) << ::testing::PrintToString(NamesIn(out));
  }
  // A track asked for that the source does not have: the project is
  // written, the failure said.
  const DgindexResult missingTrack =
      RunDgindexTool({"-FO=0", "-OM=1", "-AP=101,1ff", "-VP=100", "-AIF=[" + Path("movie.ts") + "]", "-OF=[" + Path("t") + "]"});
  // The exit code is 1 although a project exists, so the presence of the .d2v alone does not tell
  // that every track was demuxed.
  EXPECT_EQ(missingTrack.code, 1);
  EXPECT_NE(missingTrack.err.find("no audio track with PID 1ff was demuxed"), std::string::npos) << missingTrack.err;
  EXPECT_TRUE(stdfs::exists(Path("t.d2v")));
  if (!canWrite) {
    const DgindexResult run =
        RunDgindexTool({"-FO=0", "-OM=2", "-AIF=[" + Path("movie.ts") + "]", "-OF=[" + readOnly + "/p]"});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
  }
  // Gives the owner the right to write again, without which entries of the folder could not be
  // created or removed.
  chmod(readOnly.c_str(), 0755);
}

}  // namespace
}  // namespace tolvana::testing
