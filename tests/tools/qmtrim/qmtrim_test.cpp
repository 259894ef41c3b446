// The QMtrim stand-in of the tools tree, run as the QMtrim pass runs it
// (-i statfile.txt [-u n -c n] s1,...,s7 -o|): on statfiles written by hand,
// each scene gets the level its motion falls in, grain is not cut into
// one-frame scenes, -u joins short scenes and -c holds a level near its bound;
// a broken statfile or command line prints nothing and fails; and on a clip
// whose second half carries heavy grain, played through QMwritefile by
// avsrender, the grainy half gets the higher level and the printed line plays
// every frame of the clip once.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "frameserver/io/io_test_support.h"

namespace tolvana::testing {
namespace {

std::string QmTrim() { return DistPath("exe/encoder/QMtrim.exe"); }

struct Frame {
  double motion;
  int cut;
};

// `count` frames of one motion, the first flagged as a cut when `cut`.
std::vector<Frame> Stretch(int count, double motion, bool cut = true) {
  std::vector<Frame> frames(count, {motion, 0});
  if (cut) frames[0] = {60, 1};
  return frames;
}

std::vector<Frame> Joined(std::vector<std::vector<Frame>> parts) {
  std::vector<Frame> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

void WriteStatfile(const std::string& path, const std::vector<Frame>& frames) {
  std::ofstream out(path, std::ios::binary);
  for (std::size_t n = 0; n < frames.size(); ++n)
    out << n << " 120.00 " << frames[n].motion << " 0.50 " << (frames[n].cut ? 200 : 10) << " " << frames[n].cut
        << "\n";
}

struct LevelCase {
  const char* name;
  std::vector<Frame> frames;
  std::vector<std::string> switches;  // between the statfile and the steps
  const char* line;                   // what QMtrim prints
};

// Steps 1,2,3,3,2,2,1: the bounds of levels 1 to 7 lie at 1, 3, 6, 9, 11, 13, 14.
const LevelCase levelCases[] = {
    {"one calm scene", Stretch(30, 0.4, false), {}, "Cx=C0.Trim(0,-30)\n"},
    {"a cut between a calm and a busy scene", Joined({Stretch(30, 0.4, false), Stretch(20, 7)}), {},
     "Cx=C0.Trim(0,-30)++C3.Trim(30,-20)\n"},
    {"motion on a bound takes that level", Joined({Stretch(10, 3, false), Stretch(10, 14)}), {},
     "Cx=C2.Trim(0,-10)++C7.Trim(10,-10)\n"},
    {"grain flags every frame but makes one scene", Joined({Stretch(20, 0.5, false), Stretch(20, 12)}), {},
     "Cx=C0.Trim(0,-20)++C5.Trim(20,-20)\n"},
    {"scenes of one level make one run", Joined({Stretch(10, 4, false), Stretch(10, 5), Stretch(10, 12)}), {},
     "Cx=C2.Trim(0,-20)++C5.Trim(20,-10)\n"},
    {"-u joins a short scene to the one before, weighed by its frames",
     Joined({Stretch(20, 0.5, false), Stretch(4, 12), Stretch(20, 0.5)}), {"-u", "5"},
     "Cx=C1.Trim(0,-24)++C0.Trim(24,-20)\n"},
    {"without -u a short scene keeps its level",
     Joined({Stretch(20, 0.5, false), Stretch(4, 12), Stretch(20, 0.5)}), {},
     "Cx=C0.Trim(0,-20)++C5.Trim(20,-4)++C0.Trim(24,-20)\n"},
    {"-c holds the level just over a bound", Joined({Stretch(10, 2, false), Stretch(10, 3.1)}), {"-c", "5"},
     "Cx=C1.Trim(0,-20)\n"},
    {"-c lets the level change well over a bound", Joined({Stretch(10, 2, false), Stretch(10, 3.3)}), {"-c", "5"},
     "Cx=C1.Trim(0,-10)++C2.Trim(10,-10)\n"},
    {"-c holds the level just under a bound", Joined({Stretch(10, 4, false), Stretch(10, 2.9)}), {"-c", "5"},
     "Cx=C2.Trim(0,-20)\n"},
    {"one frame", Stretch(1, 0, false), {}, "Cx=C0.Trim(0,-1)\n"},
};

TEST(QmTrimStandIn, GivesEachSceneTheLevelOfItsMotion) {
  TempFolder work;
  for (const LevelCase& c : levelCases) {
    SCOPED_TRACE(c.name);
    WriteStatfile(work / "statfile.txt", c.frames);
    std::vector<std::string> argv = {QmTrim(), "-i", work / "statfile.txt"};
    argv.insert(argv.end(), c.switches.begin(), c.switches.end());
    argv.insert(argv.end(), {"1,2,3,3,2,2,1", "-o|"});
    const RunOutput r = RunProgram(argv);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, c.line);
  }
}

TEST(QmTrimStandIn, OtherStepsMoveTheBounds) {
  TempFolder work;
  WriteStatfile(work / "statfile.txt", Joined({Stretch(10, 4, false), Stretch(10, 16)}));
  const RunOutput r = RunProgram({QmTrim(), "-i", work / "statfile.txt", "5,4,3,2,1,1,1", "-o|"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "Cx=C0.Trim(0,-10)++C6.Trim(10,-10)\n");  // bounds 5, 9, 12, 14, 15, 16, 17
}

struct FailCase {
  const char* name;
  const char* statfile;  // nullptr: none written
  std::vector<std::string> args;
  const char* reason;  // part of the message on standard error
};

const FailCase failCases[] = {
    {"no statfile", nullptr, {"-i", "@", "1,2,3,3,2,2,1", "-o|"}, "cannot open"},
    {"an empty statfile", "", {"-i", "@", "1,2,3,3,2,2,1", "-o|"}, "holds no frame"},
    {"a frame missing", "0 1 0 0 0 0\n2 1 0 0 0 0\n", {"-i", "@", "1,2,3,3,2,2,1", "-o|"}, "lacks frame 1"},
    {"a frame twice", "0 1 0 0 0 0\n0 1 0 0 0 0\n", {"-i", "@", "1,2,3,3,2,2,1", "-o|"}, "frame 0 twice"},
    {"a line of words", "0 1 0 0 0 0\nnot a frame\n", {"-i", "@", "1,2,3,3,2,2,1", "-o|"}, "line 2"},
    {"six steps", "0 1 0 0 0 0\n", {"-i", "@", "1,2,3,3,2,2", "-o|"}, "seven numbers"},
    {"a negative step", "0 1 0 0 0 0\n", {"-i", "@", "1,2,3,-3,2,2,1", "-o|"}, "seven numbers"},
    {"no -o|", "0 1 0 0 0 0\n", {"-i", "@", "1,2,3,3,2,2,1"}, "usage"},
    {"no steps", "0 1 0 0 0 0\n", {"-i", "@", "-o|"}, "usage"},
    {"a -u that is no number", "0 1 0 0 0 0\n", {"-i", "@", "-u", "x", "1,2,3,3,2,2,1", "-o|"}, "-u takes"},
    {"an unknown switch", "0 1 0 0 0 0\n", {"-i", "@", "-z", "1,2,3,3,2,2,1", "-o|"}, "unknown argument"},
};

TEST(QmTrimStandIn, FailsWithItsReasonAndPrintsNothing) {
  for (const FailCase& c : failCases) {
    SCOPED_TRACE(c.name);
    TempFolder work;
    if (c.statfile) std::ofstream(work / "statfile.txt", std::ios::binary) << c.statfile;
    std::vector<std::string> argv = {QmTrim()};
    for (const std::string& a : c.args) argv.push_back(a == "@" ? work / "statfile.txt" : a);
    const RunOutput r = RunProgram(argv);
    EXPECT_NE(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
  }
}

// 100 frames of a moving test picture; from frame 50 on, heavy grain.
TEST(QmTrimStandIn, GivesTheGrainyHalfOfAClipTheHigherLevel) {
  TempFolder work;
  Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=176x144:rate=25", "-frames:v", "100", "-vf",
          "noise=alls=60:allf=t:enable='gte(n,50)'", "-pix_fmt", "yuv420p", "-c:v", "ffv1", work / "clip.mkv"});
  WriteScript(work / "QMtrim.avs",
              {"FFVideoSource(\"" + (work / "clip.mkv") + "\")",
               "QMwritefile(\"" + (work / "statfile.txt") + "\",chroma=true,Ysc=255,thSCD1=600,thSCD2=130)"});
  const RunOutput played = RunProgram({DistPath("bin/avsrender"), "-f", "null", work / "QMtrim.avs"});
  ASSERT_EQ(played.exit_code, 0) << played.err;

  const RunOutput r = RunProgram({QmTrim(), "-i", work / "statfile.txt", "-u", "15", "-c", "5", "1,2,3,3,2,2,1", "-o|"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::array<int, 3>> runs;  // level, first, frames
  const std::regex part("C([0-7])\\.Trim\\(([0-9]+),-([0-9]+)\\)");
  for (std::sregex_iterator i(r.out.begin(), r.out.end(), part), end; i != end; ++i)
    runs.push_back({std::stoi((*i)[1]), std::stoi((*i)[2]), std::stoi((*i)[3])});
  ASSERT_EQ(runs.size(), 2u) << r.out;
  EXPECT_EQ(runs[0][1], 0);
  EXPECT_EQ(runs[1][1], 50) << r.out;
  EXPECT_EQ(runs[1][1] + runs[1][2], 100);
  EXPECT_LT(runs[0][0], runs[1][0]) << r.out;
  EXPECT_GE(runs[1][0], 5) << r.out;

  // The console line, cleaned as the pass writes t.txt, plays the clip through
  // its level clips: every frame once, in order.
  std::string cleaned = std::regex_replace(r.out, std::regex("Cx|=|\n"), "");
  std::vector<std::string> lines = {"FFVideoSource(\"" + (work / "clip.mkv") + "\")"};
  for (int level = 0; level < 8; ++level) lines.push_back("C" + std::to_string(level) + " = last");
  lines.push_back(cleaned);
  WriteScript(work / "movie.avs", lines);
  const RunOutput rendered =
      RunProgram({DistPath("bin/avsrender"), "-f", "y4m", "-o", work / "movie.y4m", work / "movie.avs"});
  ASSERT_EQ(rendered.exit_code, 0) << rendered.err;
  EXPECT_EQ(FrameMd5s(work / "movie.y4m"), FrameMd5s(work / "clip.mkv"));
}

}  // namespace
}  // namespace tolvana::testing
