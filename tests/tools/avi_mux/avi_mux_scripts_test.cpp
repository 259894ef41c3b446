// What the AVIMux_GUI and VirtualDubMod stand-ins read of the scripts the
// program writes, and the scripts they refuse.
#include <gtest/gtest.h>

#include "muxavi_script.h"
#include "vcf_script.h"

namespace tolvana::testing {
namespace {

// Feeds the two script readers line lists held in memory and checks the structure they fill, so no
// muxer runs and none of the paths has to exist. Each reader has a pair of tests: one complete
// script whose values are followed into the result field by field, and a table of broken scripts
// that must give false and a message. ReadMuxavi fills a list of runs, one for the single START
// here, while ReadVcf fills one job.
TEST(MuxaviScript, TheProgramsScript) {
  std::vector<avimuxgui::MuxaviRun> runs;
  std::string error;
  ASSERT_TRUE(avimuxgui::ReadMuxavi(
      {"CLEAR", "LOAD /w/movie.avi", "LOAD /w/audio.mp3", "LOAD /w/audio.ac3", "SELECT FILE 1", "ADD VIDEOSOURCE",
       "SET INPUT OPTIONS", "SET OPTION MP3 VERIFY CBR ALWAYS", "SET OUTPUT OPTIONS", "WITH SET OPTION", "OPENDML 0",
       "RECLISTS 0", "WITH AUDIO", "NAME 1 english", "NAME 2 le français", "END WITH", "ALL AUDIO 1",
       "NUMBERING ON", "MAXFILESIZE ON 700", "END WITH", "START /o/movie.avi\r"},
      runs, error))
      << error;
  ASSERT_EQ(1u, runs.size());
  const auto& run = runs[0];
  EXPECT_EQ((std::vector<std::string>{"/w/movie.avi", "/w/audio.mp3", "/w/audio.ac3"}), run.files);
  // Files are counted from 1 in the script and from 0 in the result: SELECT FILE 1 gives index 0,
  // the first LOAD.
  EXPECT_EQ(0, run.videoFile);
  EXPECT_FALSE(run.openDml);
  EXPECT_TRUE(run.numbering);
  EXPECT_EQ(700, run.maxFileMb);
  // NAME 1 and NAME 2 of the WITH AUDIO block land at positions 0 and 1, and a name runs to the
  // end of its line, blanks included.
  EXPECT_EQ((std::vector<std::string>{"english", "le français"}), run.audioNames);
  // The START line ends in a carriage return, which must not become part of the path.
  EXPECT_EQ("/o/movie.avi", run.output);
  // Options without effect are kept in script order and without their SET OPTION prefix, whether
  // given on one line or inside a block.
  EXPECT_EQ((std::vector<std::string>{"MP3 VERIFY CBR ALWAYS", "RECLISTS 0"}), run.ignored);
}

TEST(MuxaviScript, Refusals) {
  const std::vector<std::vector<std::string>> refused = {
      {"LOAD /w/a.avi", "START /o/m.avi"},                          // no video source
      {"LOAD /w/a.avi", "SELECT FILE 2"},                           // no such file
      {"ADD VIDEOSOURCE"},                                          // nothing selected
      {"WITH SET OPTION", "OPENDML 1"},                             // not ended
      {"END WITH"},                                                 // nothing to end
      {"WITH AUDIO"},                                               // not an option block
      {"LOAD /w/a.avi", "SELECT FILE 1", "ADD VIDEOSOURCE", "GO"},  // no command
  };
  for (const auto& lines : refused) {
    std::vector<avimuxgui::MuxaviRun> runs;
    std::string error;
    // The last line of the script identifies the failing case.
    EXPECT_FALSE(avimuxgui::ReadMuxavi(lines, runs, error)) << lines.back();
    EXPECT_FALSE(error.empty());
  }
}

TEST(VcfScript, TheProgramsScript) {
  virtualdubmod::VcfJob job;
  std::string error;
  ASSERT_TRUE(virtualdubmod::ReadVcf(
      {"VirtualDub.Open(\"C:\\\\w\\\\movie.avi\",0,0);", "VirtualDub.RemoveInputStreams();",
       "VirtualDub.stream[0].SetSource(\"/w/a t80 delay 40ms.ac3\",0x00000203,0);",
       "VirtualDub.stream[0].SetInterleave(1,500,1,0,40);", "VirtualDub.stream[0].SetVolume();",
       "VirtualDub.stream[1].SetSource(\"/w/b.mp3\",0x00000202,1);",
       "VirtualDub.stream[1].SetInterleave(1,500,1,0,-120);",
       "VirtualDub.stream[2].SetSource(\"/w/s.srt\" \"/w/t.srt\",0x00000301);",
       "VirtualDub.video.AddComment(0x00000003,\"ISFT\",\"My Film\");",
       "VirtualDub.SaveSegmentedAVI(\"/o/m.avi\",700,0);", "VirtualDub.Close();"},
      job, error))
      << error;
  // The script text itself holds doubled backslashes, which the reader turns into single ones.
  EXPECT_EQ("C:\\w\\movie.avi", job.video);
  ASSERT_EQ(3u, job.streams.size());
  EXPECT_EQ("/w/a t80 delay 40ms.ac3", job.streams[0].path);
  EXPECT_EQ(40, job.streams[0].delayMs);
  // The delay is the last argument of SetInterleave: this stream has no delay in its file name and
  // still gets -120.
  EXPECT_EQ(-120, job.streams[1].delayMs);
  EXPECT_TRUE(job.streams[2].subtitle);
  EXPECT_FALSE(job.streams[1].subtitle);
  EXPECT_EQ("My Film", job.software);
  EXPECT_EQ("/o/m.avi", job.target);
  EXPECT_EQ(700, job.segmentMb);
  EXPECT_TRUE(job.saved);
}

// Besides the cases marked in the table, a SetInterleave with two arguments and a segment size of
// 0 are refused.
TEST(VcfScript, Refusals) {
  const std::vector<std::vector<std::string>> refused = {
      {"VirtualDub.SaveAVI(\"/o/m.avi\");"},                                          // nothing opened
      {"VirtualDub.Open(movie.avi);"},                                                // no string
      {"VirtualDub.Open(\"/w/m.avi\",0,0);", "print(1);"},                            // no call of the script
      {"VirtualDub.Open(\"/w/m.avi\",0,0);", "VirtualDub.stream[0].SetInterleave(1,500);"},
      {"VirtualDub.Open(\"/w/m.avi\",0,0);", "VirtualDub.SaveSegmentedAVI(\"/o/m.avi\",0,0);"},
      {"VirtualDub.Open(\"/w/m.avi\",0,0"},                                           // not closed
  };
  for (const auto& lines : refused) {
    virtualdubmod::VcfJob job;
    std::string error;
    EXPECT_FALSE(virtualdubmod::ReadVcf(lines, job, error)) << lines.back();
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace tolvana::testing
