// The HGAVSOptimizer stand-in of the tools tree, run as the job runs it
// (par.txt, hgmovie.avs, hgavsmovie.avs in a work folder with temp/): par.txt
// in the forms the program writes; each error fails with its reason and
// writes nothing; cuts between blank clips start zones, MIN joins short ones;
// the tag line becomes the zone splice and every other line stays (without a
// tag the splice ends the script); and on a clip whose stretches carry no,
// moderate and heavy grain, each stretch is one zone whose level rises with
// its grain, and the movie script plays every frame of the clip once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "frameserver/io/io_test_support.h"

namespace tolvana::testing {
namespace {

std::string Optimiser() { return DistPath("exe/encoder/HGAVSOptimizer.exe"); }

std::string Joined(const std::vector<std::string>& lines, const std::string& end) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? end : "") + lines[i];
  return text;
}

const std::vector<std::string> kFilters = {".RemoveGrain(1)",          ".Deen()",
                                           ".Deen(\"a3d\",2,xxx,yyy)", ".FFT3DFilter(sigma=2)",
                                           ".FFT3DFilter(sigma=3)",    ".FFT3DFilter(sigma=4)",
                                           ".FFT3DFilter(sigma=6)",    ".FFT3DFilter(sigma=8)"};

// par.txt's lines as the program writes them, MIN, KSTD and the zone lines given.
std::vector<std::string> ProgramPar(const std::string& folder, const std::string& min = "125",
                                    const std::string& kstd = "500",
                                    const std::vector<std::string>& filters = kFilters) {
  std::vector<std::string> lines = {"LOGFILE <" + folder + "/output.log>", "KSTD <" + kstd + ">", "MIN  <" + min + ">",
                                    "SENS <50>", "NUMZONES <" + std::to_string(filters.size()) + ">"};
  for (const std::string& f : filters) lines.push_back("<" + f + ">");
  lines.push_back("VIRTUALDUBMODPATH<C:\\Programs\\VirtualDubMod\\VirtualDubMod.exe>");
  return lines;
}

// A work folder as the job leaves it for the optimiser.
class WorkFolder {
 public:
  WorkFolder() { std::filesystem::create_directory(work_ / "temp"); }
  std::string operator/(const std::string& name) const { return work_ / name; }
  const std::string& path() const { return work_.path(); }
  // CR LF lines, the last without a line end.
  void WritePar(const std::vector<std::string>& lines) const { WriteText("par.txt", Joined(lines, "\r\n")); }
  void WriteText(const std::string& name, const std::string& text) const {
    std::ofstream(work_ / name, std::ios::binary) << text;
  }
  void WriteMovie(const std::vector<std::string>& lines) const { WriteScript(work_ / "hgmovie.avs", lines); }
  RunOutput Run() const {
    return RunProgram({Optimiser(), work_ / "par.txt", work_ / "hgmovie.avs", work_ / "hgavsmovie.avs"});
  }

 private:
  TempFolder work_;
};

// "first-last" of each Trim of the zone splice, e.g. "0-39,40-89".
std::string ZoneFrames(const std::string& movie) {
  std::string frames;
  const std::regex trim("hgavs_clip\\.Trim\\(([0-9]+),-([0-9]+)\\)");
  for (std::sregex_iterator i(movie.begin(), movie.end(), trim), end; i != end; ++i) {
    const int first = std::stoi((*i)[1]), count = std::stoi((*i)[2]);
    frames += (frames.empty() ? "" : ",") + std::to_string(first) + "-" + std::to_string(first + count - 1);
  }
  return frames;
}

// A blank clip of `frames` frames in one colour, YV12 unless `type` says otherwise.
std::string Blank(int frames, const std::string& colour, const std::string& type = "YV12") {
  return "BlankClip(length=" + std::to_string(frames) + ",width=64,height=48,pixel_type=\"" + type + "\",color=$" +
         colour + ")";
}

struct ParCase {
  const char* name;
  std::string par;     // "@" stands for the work folder
  const char* header;  // the log's first line; nullptr: no log
  const char* splice;  // the movie's zone line
};

const ParCase parCases[] = {
    {"as the program writes it", Joined(ProgramPar("@"), "\r\n"),
     "HGAVSOptimizer: 30 frames, KSTD 500, MIN 125, SENS 50, NUMZONES 8", "hgavs_clip.Trim(0,-30).RemoveGrain(1)"},
    {"NUMZONES without brackets, LF line ends, the last ended",
     "LOGFILE <@/output.log>\nKSTD <500>\nMIN <125>\nSENS <50>\nNUMZONES 2\n<.Deen()>\n<.RemoveGrain(1)>\n",
     "HGAVSOptimizer: 30 frames, KSTD 500, MIN 125, SENS 50, NUMZONES 2", "hgavs_clip.Trim(0,-30).Deen()"},
    {"the defaults of KSTD, MIN and SENS", "LOGFILE<@/output.log>\r\nNUMZONES<1>\r\n<.Deen()>",
     "HGAVSOptimizer: 30 frames, KSTD 500, MIN 125, SENS 50, NUMZONES 1", "hgavs_clip.Trim(0,-30).Deen()"},
    {"other settings, blanks and tabs around",
     "  KSTD\t<250>  \r\nMIN <10>\r\nSENS   <80.5>\r\nNUMZONES <3>\r\n"
     "LOGFILE <@/output.log>\r\n <.Deen(\"a3d\",2,xxx,yyy)>\r\n<.Deen()>\r\n<.RemoveGrain(1)>\r\n<.FFT3DFilter()>",
     "HGAVSOptimizer: 30 frames, KSTD 250, MIN 10, SENS 80.5, NUMZONES 3",
     "hgavs_clip.Trim(0,-30).Deen(\"a3d\",2,xxx,yyy)"},
    {"no LOGFILE writes no log", "NUMZONES <1>\r\n<.Deen()>", nullptr, "hgavs_clip.Trim(0,-30).Deen()"},
};

TEST(HgavsOptimizerStandIn, ReadsParTxtInItsForms) {
  for (const ParCase& c : parCases) {
    SCOPED_TRACE(c.name);
    WorkFolder work;
    work.WriteText("par.txt", Substituted(c.par, "@", work.path()));
    work.WriteMovie({Blank(30, "101010"), "#@"});
    const RunOutput r = work.Run();
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(ReadFile(work / "hgavsmovie.avs").find(std::string(c.splice) + "\r\n"), std::string::npos)
        << ReadFile(work / "hgavsmovie.avs");
    if (c.header) {
      const std::string log = ReadFile(work / "output.log");
      EXPECT_EQ(log.substr(0, log.find("\r\n")), c.header) << log;
    } else {
      EXPECT_FALSE(std::filesystem::exists(work / "output.log"));
    }
  }
}

struct FailCase {
  const char* name;
  const char* par;     // nullptr: none written; "@" the work folder
  const char* script;  // nullptr: none written
  const char* reason;  // part of the message on standard error
};

const FailCase failCases[] = {
    {"no par.txt", nullptr, "BlankClip()\n#@", "cannot read"},
    {"no NUMZONES", "LOGFILE <@/output.log>\r\nKSTD <500>\r\n<.Deen()>", "BlankClip()\n#@", "lacks NUMZONES"},
    {"NUMZONES 0", "LOGFILE <@/output.log>\r\nNUMZONES <0>\r\n<.Deen()>", "BlankClip()\n#@",
     "NUMZONES 0 is not between 1 and the 1 zone lines"},
    {"NUMZONES above the zone lines", "LOGFILE <@/output.log>\r\nNUMZONES 3\r\n<.Deen()>\r\n<.RemoveGrain(1)>",
     "BlankClip()\n#@", "NUMZONES 3 is not between 1 and the 2 zone lines"},
    {"no zone line", "LOGFILE <@/output.log>\r\nNUMZONES <8>", "BlankClip()\n#@", "holds no zone line"},
    {"a setting that is no number", "LOGFILE <@/output.log>\r\nKSTD <five>\r\nNUMZONES 1\r\n<.Deen()>",
     "BlankClip()\n#@", "line 2: KSTD takes a number, not \"five\""},
    {"a zone line without its end", "LOGFILE <@/output.log>\r\nNUMZONES 1\r\n<.Deen()", "BlankClip()\n#@",
     "line 3: a zone line is"},
    {"no input script", "LOGFILE <@/output.log>\r\nNUMZONES 1\r\n<.Deen()>", nullptr, "cannot read"},
    {"a script that fails before the tag", "LOGFILE <@/output.log>\r\nNUMZONES 1\r\n<.Deen()>",
     "BlankClip()\nNoSuchFilter()\n#@", "hgmovie.avs, line 2"},
    {"a script without a clip at the tag", "LOGFILE <@/output.log>\r\nNUMZONES 1\r\n<.Deen()>", "x = 1\n#@",
     "\"last\""},
};

TEST(HgavsOptimizerStandIn, FailsWithItsReasonAndWritesNothing) {
  for (const FailCase& c : failCases) {
    SCOPED_TRACE(c.name);
    WorkFolder work;
    if (c.par) work.WriteText("par.txt", Substituted(c.par, "@", work.path()));
    if (c.script) work.WriteText("hgmovie.avs", WithCrLf(c.script));
    const std::vector<std::string> before = FileNamesIn(work.path());
    const RunOutput r = work.Run();
    EXPECT_NE(r.exit_code, 0);
    EXPECT_EQ(r.err.rfind("HGAVSOptimizer: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_EQ(FileNamesIn(work.path()), before);  // no output, no log, no analysis script left
  }
  WorkFolder work;
  const RunOutput r = RunProgram({Optimiser(), work / "par.txt", work / "hgmovie.avs"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("usage: HGAVSOptimizer <par.txt> <input.avs> <output.avs>"), std::string::npos) << r.err;
}

// Black, white and grey: cuts at frames 40 and 50.
const std::string kThreeShots = Blank(40, "000000") + " ++ " + Blank(10, "FFFFFF") + " ++ " + Blank(40, "808080");

struct SplitCase {
  const char* name;
  std::string clip;  // the script's one line before the tag
  const char* min;
  const char* zones;  // ZoneFrames of the movie
};

const SplitCase splitCases[] = {
    {"each cut starts a zone; one of MIN frames stays", kThreeShots, "10", "0-39,40-49,50-89"},
    {"a shorter zone joins the one before", kThreeShots, "11", "0-49,50-89"},
    {"a short first zone joins the one after",
     Blank(5, "000000") + " ++ " + Blank(40, "FFFFFF") + " ++ " + Blank(40, "808080"), "20", "0-44,45-84"},
    {"a clip shorter than MIN is one zone", kThreeShots, "125", "0-89"},
    {"the first frames of a zone set its measures, untested",
     Blank(40, "000000") + " ++ " + Blank(2, "FFFFFF") + " ++ " + Blank(40, "808080"), "0", "0-39,40-81"},
    {"an RGB clip is measured on its luma", Blank(30, "000000", "RGB32") + " ++ " + Blank(30, "FFFFFF", "RGB32"), "0",
     "0-29,30-59"},
    {"one frame", Blank(1, "000000"), "125", "0-0"},
};

TEST(HgavsOptimizerStandIn, StartsZonesAtCutsAndJoinsShortOnes) {
  for (const SplitCase& c : splitCases) {
    SCOPED_TRACE(c.name);
    WorkFolder work;
    work.WritePar(ProgramPar(work.path(), c.min));
    work.WriteMovie({c.clip, "#@"});
    const RunOutput r = work.Run();
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(ZoneFrames(ReadFile(work / "hgavsmovie.avs")), c.zones);
  }
}

struct ScriptCase {
  const char* name;
  std::vector<std::string> script;
  std::vector<std::string> movie;  // what hgavsmovie.avs holds
};

const ScriptCase scriptCases[] = {
    {"the tag line becomes the splice; the tail is kept, not evaluated",
     {"# the job's script", Blank(30, "101010"), "Trim(0,19)", "#@", "NoSuchFilter()", "#@ a second tag stays"},
     {"# the job's script", Blank(30, "101010"), "Trim(0,19)", "#@ zones chosen by HGAVSOptimizer: 1",
      "hgavs_clip = last", "hgavs_clip.Trim(0,-20).RemoveGrain(1)", "NoSuchFilter()", "#@ a second tag stays"}},
    {"what stands before the tag on its line stays",
     {Blank(30, "101010"), "Trim(0,9) #@ after the resize", "AssumeFPS(25)"},
     {Blank(30, "101010"), "Trim(0,9) #@ zones chosen by HGAVSOptimizer: 1", "hgavs_clip = last",
      "hgavs_clip.Trim(0,-10).RemoveGrain(1)", "AssumeFPS(25)"}},
    {"without a tag the whole script is measured and the splice ends it",
     {Blank(30, "101010"), "Trim(0,14)"},
     {Blank(30, "101010"), "Trim(0,14)", "#@ zones chosen by HGAVSOptimizer: 1", "hgavs_clip = last",
      "hgavs_clip.Trim(0,-15).RemoveGrain(1)"}},
};

TEST(HgavsOptimizerStandIn, ReplacesTheTagLineAndKeepsTheOthers) {
  for (const ScriptCase& c : scriptCases) {
    SCOPED_TRACE(c.name);
    WorkFolder work;
    work.WritePar(ProgramPar(work.path()));
    work.WriteMovie(c.script);
    const RunOutput r = work.Run();
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(ReadFile(work / "hgavsmovie.avs"), Joined(c.movie, "\r\n") + "\r\n");
    EXPECT_EQ(FileNamesIn(work.path()),
              (std::vector<std::string>{"hgavsmovie.avs", "hgmovie.avs", "output.log", "par.txt", "temp"}));
  }
}

struct LoggedZone {
  int first, last, level;
  double grain;
  std::string filter;
};

std::vector<LoggedZone> LoggedZones(const std::string& log) {
  std::vector<LoggedZone> zones;
  const std::regex line("zone ([0-9]+): frames ([0-9]+)-([0-9]+), grain ([0-9.]+), level ([0-9]+) (.*)\r");
  for (std::sregex_iterator i(log.begin(), log.end(), line), end; i != end; ++i)
    zones.push_back({std::stoi((*i)[2]), std::stoi((*i)[3]), std::stoi((*i)[5]), std::stod((*i)[4]), (*i)[6]});
  return zones;
}

// 150 frames of a moving test picture: clean, then 50 frames of moderate
// grain, then 50 of heavy grain. The movie script opens it by a name
// relative to its folder and has a line after the tag. MIN 1 keeps every
// zone the cuts make and KSTD 100 lets one standard deviation cut, so that
// grain cutting its stretch would show.
TEST(HgavsOptimizerStandIn, GivesEachStretchOfGrainItsZoneAndLevel) {
  WorkFolder work;
  Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-frames:v", "150", "-vf",
          "noise=alls=15:allf=t+u:enable='between(n,50,99)',noise=alls=40:allf=t+u:enable='gte(n,100)'", "-pix_fmt",
          "yuv420p", "-c:v", "ffv1", work / "clip.mkv"});
  // One filter a level, each leaving the picture as it is.
  std::vector<std::string> filters;
  for (int level = 0; level < 8; ++level) filters.push_back(".AddBorders(0,0,0,0," + std::to_string(level) + ")");
  work.WritePar(ProgramPar(work.path(), "1", "100", filters));
  work.WriteMovie({"# the job's script", "FFVideoSource(\"clip.mkv\")", "#@", "AssumeFPS(25)"});
  const RunOutput r = work.Run();
  ASSERT_EQ(r.exit_code, 0) << r.err;

  const std::string log = ReadFile(work / "output.log");
  EXPECT_EQ(log.substr(0, log.find("\r\n")), "HGAVSOptimizer: 150 frames, KSTD 100, MIN 1, SENS 50, NUMZONES 8");
  const std::vector<LoggedZone> zones = LoggedZones(log);
  ASSERT_EQ(zones.size(), 3u) << log;
  std::string splice;
  for (std::size_t i = 0; i < zones.size(); ++i) {
    EXPECT_EQ(zones[i].first, int(i) * 50) << log;
    EXPECT_EQ(zones[i].last, int(i) * 50 + 49) << log;
    EXPECT_EQ(zones[i].filter, filters[zones[i].level]) << log;
    splice += (i ? " ++ " : "") + std::string("hgavs_clip.Trim(") + std::to_string(zones[i].first) + ",-50)" +
              zones[i].filter;
  }
  EXPECT_LE(zones[0].level, 1) << log;
  EXPECT_GT(zones[1].level, zones[0].level) << log;
  EXPECT_LT(zones[1].level, zones[2].level) << log;
  EXPECT_GE(zones[2].level, 6) << log;

  EXPECT_EQ(ReadFile(work / "hgavsmovie.avs"),
            Joined({"# the job's script", "FFVideoSource(\"clip.mkv\")", "#@ zones chosen by HGAVSOptimizer: 3",
                    "hgavs_clip = last", splice, "AssumeFPS(25)"},
                   "\r\n") +
                "\r\n");
  // The movie plays every frame of the clip once, in order.
  const RunOutput played =
      RunProgram({DistPath("bin/avsrender"), "-f", "y4m", "-o", work / "movie.y4m", work / "hgavsmovie.avs"});
  ASSERT_EQ(played.exit_code, 0) << played.err;
  EXPECT_EQ(FrameMd5s(work / "movie.y4m"), FrameMd5s(work / "clip.mkv"));

  // SENS scales the levels: at half of it the heavy grain takes a lower level.
  work.WritePar(Substituted(ProgramPar(work.path(), "1", "100", filters), "SENS <50>", "SENS <25>"));
  const RunOutput halved = work.Run();
  ASSERT_EQ(halved.exit_code, 0) << halved.err;
  const std::vector<LoggedZone> halvedZones = LoggedZones(ReadFile(work / "output.log"));
  ASSERT_EQ(halvedZones.size(), 3u);
  EXPECT_LT(halvedZones[2].level, zones[2].level);
}

}  // namespace
}  // namespace tolvana::testing
