// Every deinterlacing code, field order, "HQ Deint" choice and kind of
// source of the video script writer gives lines that avsrender plays, on an
// MPEG-2 source with its index project and on a container source; and the
// frames come out at the rate the lines promise (the decimating codes keep
// four frames of five).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/state/globals.h"
#include "avisynth/avisynth_globals.h"
#include "avisynth/deinterlace_lines.h"
#include "frameserver/io/io_test_support.h"
#include "job/interlace/interlace_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_record.h"

namespace tolvana {
namespace {

constexpr int kSourceFrames = 40;

// The two sources, made once: a telecined MPEG-2 stream with the project
// our indexer makes of it (movie.d2v), and the same picture in an MP4.
const std::string& Media() {
  static testing::TempFolder folder;
  static const bool made = [] {
    const std::string m = folder.path();
    const std::string picture = "testsrc2=size=160x120:rate=24000/1001,telecine=pattern=23";
    testing::Ffmpeg({"-f", "lavfi", "-i", picture, "-frames:v", std::to_string(kSourceFrames), "-pix_fmt", "yuv420p",
                     "-c:v", "mpeg2video", "-flags", "+ilme+ildct", "-top", "1", "-g", "12", "-bf", "2",
                     m + "/src.m2v"});
    testing::Ffmpeg(
        {"-i", m + "/src.m2v", "-c:v", "libx264", "-preset", "ultrafast", "-flags", "+ilme+ildct", m + "/src.mp4"});
    const testing::RunOutput indexed =
        testing::RunProgram({testing::DistPath("exe/dgindex/dgindex.exe"), "-FO=0", "-OM=0", "-AIF=[" + m + "/src.m2v]",
                             "-OF=[" + m + "/movie]", "-exit"});
    EXPECT_EQ(indexed.exit_code, 0) << indexed.err;
    return true;
  }();
  (void)made;
  return folder.path();
}

struct Choice {
  std::string code;
  std::string order;
  bool hq;
  bool container;
  std::string tfmPp;  // tfmPostProcess: "" for the default "PP=6"
};

std::string Describe(const Choice& c) {
  return "code " + c.code + ", field order " + c.order + (c.hq ? ", HQ" : "") +
         (c.container ? ", container source" : ", MPEG-2 source") + (c.tfmPp.empty() ? "" : ", " + c.tfmPp);
}

std::vector<Choice> EveryChoice() {
  std::vector<Choice> all;
  for (const char* code : {"0", "1", "2", "3", "4", "5", "6"})
    for (const char* order : {"1", "0", "-1"})
      for (bool hq : {false, true})
        for (bool container : {false, true})
          for (const char* pp : {"", "PP=2"}) all.push_back({code, order, hq, container, pp});
  return all;
}

std::vector<std::string> LinesOf(const Choice& c, const std::string& dir) {
  ThisJob().deinterlaceCode = c.code;
  ThisJob().fieldOrder = c.order;
  ThisJob().tfmPostProcess = c.tfmPp;
  ThisJob().workDir = dir + "/";
  return DeinterlaceLines(c.hq, c.container);
}

bool Decimates(const std::vector<std::string>& lines) {
  for (const std::string& l : lines)
    if (l.find("tdecimate") != std::string::npos) return true;
  return false;
}

// Plays `lines` after the source's line; returns the frames it gave.
int Play(const std::string& source_line, const std::vector<std::string>& lines, const std::string& name,
         std::string& error) {
  const std::string dir = Media();
  std::vector<std::string> script = {source_line};
  script.insert(script.end(), lines.begin(), lines.end());
  script.push_back("movie");
  const std::string path = dir + "/" + name + ".avs";
  testing::WriteScript(path, script);
  const std::string out = dir + "/" + name + ".y4m";
  const testing::RunOutput r = testing::RunProgram({testing::DistPath("bin/avsrender"), "-o", out, path}, 300);
  if (r.exit_code != 0) {
    error = r.err;
    return -1;
  }
  const std::string count = testing::Probe(out, "nb_read_frames");
  std::filesystem::remove(out);
  return std::atoi(count.c_str());
}

TEST(DeinterlaceTableTest, EveryChoiceOfTheScriptWriterRenders) {
  const std::string dir = Media();
  const std::string mpeg2 = "movie = mpeg2source(\"" + dir + "/movie.d2v\")";
  const std::string container = "movie = FFVideoSource(\"" + dir + "/src.mp4\",seekmode=0)";
  std::set<std::vector<std::string>> played;
  int index = 0;
  for (const Choice& c : EveryChoice()) {
    const std::vector<std::string> lines = LinesOf(c, dir);
    std::vector<std::string> key = lines;
    key.push_back(c.container ? "container" : "mpeg2");
    if (!played.insert(key).second) continue;  // the same lines were played already
    SCOPED_TRACE(Describe(c));
    std::string error;
    const int frames = Play(c.container ? container : mpeg2, lines, "choice" + std::to_string(index++), error);
    if (frames < 0) {
      ADD_FAILURE() << "the lines do not render:\n" << ::testing::PrintToString(lines) << "\n" << error;
      continue;
    }
    EXPECT_EQ(frames, Decimates(lines) ? kSourceFrames * 4 / 5 : kSourceFrames) << ::testing::PrintToString(lines);
  }
  EXPECT_GT(index, 20);
}

// The preview's own forms, which name the index project as the source.
TEST(DeinterlaceTableTest, PreviewFormsRender) {
  const std::string dir = Media();
  const std::string project = dir + "/movie.d2v";
  const std::string source = "movie = mpeg2source(\"" + project + "\")";
  const std::vector<std::vector<std::string>> forms = {
      {"movie = tfm(movie).tdecimate()"},
      {"movie = tfm(movie).tdecimate(hybrid=3)"},
      {"movie = tfm(movie,mode=5,PP=5).tdecimate(mode=1,hybrid=1)"},
      {"movie = tfm(movie,d2v=\"" + project + "\",).tdecimate()"},
      {"movie = tfm(movie,d2v=\"" + project + "\",mode=5,PP=5).tdecimate(mode=1,hybrid=1)"},
  };
  int index = 0;
  for (const std::vector<std::string>& lines : forms) {
    SCOPED_TRACE(lines.front());
    std::string error;
    EXPECT_EQ(Play(source, lines, "preview" + std::to_string(index++), error), kSourceFrames * 4 / 5) << error;
  }
}

}  // namespace
}  // namespace tolvana
