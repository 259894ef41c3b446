// An AVI over 1 GB from the AVI mux engine (through the AVIMux_GUI
// stand-in): OpenDML, read whole by ffmpeg and by mkvmerge. Behind the
// label "long": it writes some 3 GB.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "frameserver/io/io_test_support.h"

namespace tolvana::testing {
namespace {

TEST(AviMuxLarge, AnAviOverOneGigabyteIsReadWhole) {
  TempFolder folder;
  const int frames = 2500;  // 100 s of raw 640x480 pictures at 25 fps: about 1.15 GB
  Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=640x480:rate=25", "-frames:v", std::to_string(frames), "-c:v",
          "rawvideo", "-pix_fmt", "yuv420p", folder / "movie.avi"});
  Ffmpeg({"-f", "lavfi", "-i", "sine=f=440:d=100:sample_rate=48000", "-ac", "2", "-c:a", "ac3", folder / "audio.ac3"});
  WriteScript(folder / "muxavi", {"CLEAR", "LOAD " + (folder / "movie.avi"), "LOAD " + (folder / "audio.ac3"),
                                  "SELECT FILE 1", "ADD VIDEOSOURCE", "WITH SET OPTION", "OPENDML 1", "END WITH",
                                  "START " + (folder / "big.avi")});
  const RunOutput mux = RunProgram({std::string(TOLVANA_TEST_DIST) + "/exe/matroska/AviMux_Gui/AVIMux_GUI.exe",
                                    folder / "muxavi"},
                                   1200);
  ASSERT_EQ(0, mux.exit_code) << mux.err;
  ASSERT_GT(std::filesystem::file_size(folder / "big.avi"), 1ull << 30);
  std::filesystem::remove(folder / "movie.avi");

  auto packets = [](const std::string& file) {
    return RunProgram({"/usr/bin/ffprobe", "-v", "error", "-count_packets", "-show_entries",
                       "stream=nb_read_packets", "-of", "csv=p=0", file},
                      1200);
  };
  const RunOutput count = packets(folder / "big.avi");
  ASSERT_EQ(0, count.exit_code) << count.err;
  EXPECT_EQ(std::to_string(frames) + "\n" + packets(folder / "audio.ac3").out, count.out);

  const RunOutput mkv = RunProgram({"/usr/bin/mkvmerge", "-q", "-o", folder / "big.mkv", folder / "big.avi"}, 1200);
  ASSERT_LT(mkv.exit_code, 2) << mkv.out << mkv.err;  // 1: warnings only
  const RunOutput duration = RunProgram(
      {"/usr/bin/ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", folder / "big.mkv"});
  EXPECT_NEAR(100.0, std::atof(duration.out.c_str()), 0.05);
}

}  // namespace
}  // namespace tolvana::testing
