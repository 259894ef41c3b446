// The avs2avi stand-in run as the DivX passes run it: a script, an AVI and
// the codec state written as the program writes it; the AVI read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tools/encoders/encoder_test_support.h"

namespace tolvana::testing {
namespace {

namespace stdfs = std::filesystem;

const std::string header("\x01\0\0\0\x01\0\0\0divx\x0f\0\0\0\0\0\0\0\x2c\x01\0\0\x9f\0\0\0", 28);
constexpr int frames = 100;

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

TEST_F(Avs2AviTest, PassesOfTheCodecState) {
  const std::string common = " -vbv 4854000,8000000,3145728 -dir \"" + dir_ + "\" ";
  ASSERT_EQ(Pass(" -bvn1f 500000" + common + "-w -b 1 -profile=3 ").exitCode, 0);
  EXPECT_TRUE(stdfs::exists(dir_ + "divx2pass.stats")) << "the statistics lie in the -dir folder";
  const FolderRun second = Pass(" -bvnn 500000" + common + "-w -b 1 -profile=3 ");
  ASSERT_EQ(second.exitCode, 0) << second.err;
  const std::string avi = dir_ + "movie.avi";
  EXPECT_EQ(Probe(avi, "codec_name"), "mpeg4");
  EXPECT_EQ(Probe(avi, "codec_tag_string"), "DX50");
  EXPECT_EQ(Probe(avi, "nb_read_frames"), std::to_string(frames));
  const double kbps = static_cast<double>(stdfs::file_size(avi)) * 8 / 1000 / (frames / 25.0);
  EXPECT_NEAR(kbps, 500, 500 * 0.05);
  EXPECT_NE(second.err.find("-profile=3 is taken without effect"), std::string::npos) << second.err;

  ASSERT_EQ(Pass(" -bv1q 3" + common + "-b 1 -profile=3 ").exitCode, 0);
  EXPECT_EQ(Probe(avi, "nb_read_frames"), std::to_string(frames));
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
