// The avs2avi stand-in run as the DivX passes run it: a script, an AVI and
// the codec state written as the program writes it; the AVI read back, its
// bitrate beside libxvid's on the same frames.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "tools/encoders/encoder_test_support.h"
#include "tools/encoders/two_pass_reference.h"

namespace tolvana::testing {
namespace {

namespace stdfs = std::filesystem;

const std::string header("\x01\0\0\0\x01\0\0\0divx\x0f\0\0\0\0\0\0\0\x2c\x01\0\0\x9f\0\0\0", 28);
constexpr int frames = 100;
constexpr int ordinarySeconds = 15;

class Avs2AviTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = folder_.path() + "/";
    MakeVideo(dir_ + "source.mp4", "320x240", frames);
    WriteScript(dir_ + "movie.avs", {"FFVideoSource(\"" + dir_ + "source.mp4\")"});
  }
  FolderRun Pass(const std::string& options) {
    std::ofstream(dir_ + "movie.conf", std::ios::binary) << header << options;
    return RunInFolder({DistPath("exe/encoder/avs2avi.exe"), dir_ + "movie.avs", dir_ + "movie.avi", "-w", "-p", "0",
                        "-l", dir_ + "movie.conf"},
                       dir_);
  }
  TempFolder folder_;
  std::string dir_;
};

// The passes of the codec state on an ordinary clip: the second reaches its
// bitrate as libxvidcore itself does through ffmpeg on the same frames with
// the codec's frame types and tools (one B-frame, no trellis, no
// rate-distortion decision); the constant quantizer encodes every frame.
TEST_F(Avs2AviTest, PassesOfTheCodecState) {
  MakeOrdinaryVideo(dir_ + "ordinary.mp4", "320x240", ordinarySeconds);
  WriteScript(dir_ + "movie.avs", {"FFVideoSource(\"" + dir_ + "ordinary.mp4\")"});
  const std::string common = " -vbv 4854000,8000000,3145728 -dir \"" + dir_ + "\" ";
  ASSERT_EQ(Pass(" -bvn1f 250000" + common + "-w -b 1 -profile=3 ").exitCode, 0);
  EXPECT_TRUE(stdfs::exists(dir_ + "divx2pass.stats")) << "the statistics lie in the -dir folder";
  const FolderRun second = Pass(" -bvnn 250000" + common + "-w -b 1 -profile=3 ");
  ASSERT_EQ(second.exitCode, 0) << second.err;
  const std::string avi = dir_ + "movie.avi";
  EXPECT_EQ(Probe(avi, "codec_name"), "mpeg4");
  EXPECT_EQ(Probe(avi, "codec_tag_string"), "DX50");
  EXPECT_EQ(Probe(avi, "nb_read_frames"), std::to_string(ordinarySeconds * 25));
  const double reference =
      ReferenceTwoPassShare(dir_ + "ordinary.mp4", ordinarySeconds, 250, "libxvid",
                            {"-bf", "1", "-b_qfactor", "1.5", "-b_qoffset", "1", "-g", "300", "-me_quality", "6",
                             "-threads", "1"},
                            folder_.path());
  const double share = ShareOfBitrate(VideoStreamBytes(avi), ordinarySeconds, 250);
  EXPECT_LE(std::fabs(share - 1), std::fabs(reference - 1) + driverSlack)
      << "the stream has " << share << " of the bitrate, libxvid " << reference;
  EXPECT_NE(second.err.find("-profile=3 is taken without effect"), std::string::npos) << second.err;

  ASSERT_EQ(Pass(" -bv1q 3" + common + "-b 1 -profile=3 ").exitCode, 0);
  EXPECT_EQ(Probe(avi, "nb_read_frames"), std::to_string(ordinarySeconds * 25));
}

TEST_F(Avs2AviTest, RefusedCodecStatesLeaveNoAvi) {
  // A VFW codec's own state (conf1.pass) is no DivX state.
  std::ofstream(dir_ + "conf1.pass", std::ios::binary) << "VFW state";
  const FolderRun vfw = RunInFolder({DistPath("exe/encoder/avs2avi.exe"), dir_ + "movie.avs", dir_ + "movie.avi", "-w",
                                     "-p", "0", "-l", dir_ + "conf1.pass"},
                                    dir_);
  EXPECT_NE(vfw.exitCode, 0);
  EXPECT_NE(vfw.err.find("no DivX codec state"), std::string::npos) << vfw.err;
  const FolderRun noRate = Pass(" -b 1");
  EXPECT_NE(noRate.exitCode, 0);
  EXPECT_NE(noRate.err.find("no rate control"), std::string::npos) << noRate.err;
  EXPECT_FALSE(stdfs::exists(dir_ + "movie.avi"));
}

}  // namespace
}  // namespace tolvana::testing
