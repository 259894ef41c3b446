// The xvid_encraw stand-in run as the program runs it: a script of a
// generated picture (-type 2), each rate control, the outputs, matrices,
// zones and B-frames, read back by ffprobe and ffmpeg; the two passes' bitrate
// on an ordinary clip beside libxvid's; a failed encode leaves nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tools/encoders/encoder_test_support.h"
#include "tools/encoders/two_pass_reference.h"

namespace tolvana::testing {
namespace {

namespace stdfs = std::filesystem;

constexpr int frames = 100;
constexpr int ordinarySeconds = 15;

// ffmpeg's libxvid set as the stand-in encodes by default: two B-frames at
// 1.5 times their references' quantizer plus 1, a key frame at most every
// 300 frames, trellis, rate-distortion mode decision, the finest motion search.
std::vector<std::string> libxvidAsStandIn() {
  return {"-bf", "2", "-b_qfactor", "1.5", "-b_qoffset", "1", "-g", "300", "-trellis", "1", "-mbd", "rd",
          "-me_quality", "6", "-threads", "1"};
}

class XvidEncrawTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    shared_ = new TempFolder();
    MakeVideo(shared_->path() + "/source.mp4", "320x240", frames);
    MakeOrdinaryVideo(ordinary(), "320x240", ordinarySeconds);
  }
  static std::string ordinary() { return shared_->path() + "/ordinary.mp4"; }
  static void TearDownTestSuite() {
    delete shared_;
    shared_ = nullptr;
  }
  void SetUp() override {
    dir_ = folder_.path();
    WriteScript(dir_ + "/movie.avs", {"FFVideoSource(\"" + shared_->path() + "/source.mp4\")"});
    WriteScript(dir_ + "/ordinary.avs", {"FFVideoSource(\"" + ordinary() + "\")"});
  }
  // Runs the stand-in in the folder with the line's words and the script's
  // input (movie.avs, the generated picture, unless told).
  FolderRun Encode(std::vector<std::string> words, const std::string& script = "movie.avs") {
    words.insert(words.begin(), DistPath("exe/encoder/xvid_encraw.exe"));
    words.insert(words.end() - 2, {"-i", dir_ + "/" + script, "-type", "2"});
    return RunInFolder(words, dir_);
  }
  std::string At(const std::string& name) const { return dir_ + "/" + name; }
  // The quantizers of the per-frame statistics by type letter.
  std::map<char, std::vector<int>> Quantizers(const std::string& stats) const {
    std::map<char, std::vector<int>> found;
    std::istringstream in(ReadFile(At(stats)));
    for (std::string line; std::getline(in, line);) {
      const std::size_t type = line.find(", ") + 2;
      found[line[type]].push_back(std::stoi(line.substr(line.find("quant=") + 6)));
    }
    return found;
  }

  static TempFolder* shared_;
  TempFolder folder_;
  std::string dir_;
};
TempFolder* XvidEncrawTest::shared_ = nullptr;

TEST_F(XvidEncrawTest, OutputsOfEachSwitch) {
  const struct {
    const char* option;
    const char* name;
    const char* format;
    const char* tag;  // the AVI's fourcc
  } cases[] = {{"-o", "movie.m4v", "m4v", ""}, {"-avi", "movie.avi", "avi", "XVID"}, {"-mkv", "movie.mkv", "matroska,webm", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    const FolderRun run = Encode({"-bitrate", "600", c.option, At(c.name)});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Probe(At(c.name), "codec_name"), "mpeg4");
    EXPECT_EQ(Probe(At(c.name), "width"), "320");
    EXPECT_EQ(Probe(At(c.name), "nb_read_frames"), std::to_string(frames));
    const RunOutput format = RunProgram({"/usr/bin/ffprobe", "-v", "error", "-show_entries", "format=format_name",
                                         "-of", "default=nw=1:nk=1", At(c.name)});
    EXPECT_EQ(format.out.substr(0, format.out.find('\n')), c.format);
    if (*c.tag) EXPECT_EQ(Probe(At(c.name), "codec_tag_string"), c.tag);
    if (std::string(c.format) != "m4v") {
      const RunOutput duration = RunProgram({"/usr/bin/ffprobe", "-v", "error", "-show_entries", "format=duration",
                                             "-of", "default=nw=1:nk=1", At(c.name)});
      EXPECT_NEAR(std::atof(duration.out.c_str()), frames / 25.0, 0.05);
    }
  }
  EXPECT_EQ(FileNamesIn(dir_).size(), 5u) << "a part file was left beside the two scripts and the three outputs";
}

// The two passes reach their bitrate as libxvidcore itself does through
// ffmpeg on the same frames with the same frame types and tools, in each
// output; the stream's bitrate is the one asked (the container's bytes come
// on top of it).
TEST_F(XvidEncrawTest, TwoPassesMeetTheirBitrate) {
  const struct {
    const char* option;
    const char* name;
    const char* packing;
    int kbps;
  } cases[] = {{"-o", "movie.m4v", "-nopacked", 250}, {"-mkv", "movie.mkv", "-packed", 250},
               {"-avi", "movie.avi", "-nopacked", 500}};
  std::map<int, double> reference;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " at " + std::to_string(c.kbps) + " kbit/s");
    if (!reference.count(c.kbps))
      reference[c.kbps] =
          ReferenceTwoPassShare(ordinary(), ordinarySeconds, c.kbps, "libxvid", libxvidAsStandIn(), dir_);
    const std::string rate = std::to_string(c.kbps);
    ASSERT_EQ(Encode({"-pass1", "-bitrate", rate, "-turbo", c.packing, "-o", At("first.m4v")}, "ordinary.avs").exitCode,
              0);
    EXPECT_TRUE(stdfs::exists(At("xvid2pass.stats"))) << "the statistics lie in the working folder";
    const FolderRun second =
        Encode({"-pass2", "-bitrate", rate, c.packing, c.option, At(c.name)}, "ordinary.avs");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const double share = ShareOfBitrate(VideoStreamBytes(At(c.name)), ordinarySeconds, c.kbps);
    EXPECT_LE(std::fabs(share - 1), std::fabs(reference[c.kbps] - 1) + driverSlack)
        << "the stream has " << share << " of the bitrate, libxvid " << reference[c.kbps];
  }
  // A second pass without a first pass's statistics is refused.
  stdfs::remove(At("xvid2pass.stats"));
  const FolderRun alone = Encode({"-pass2", "-bitrate", "500", "-o", At("alone.m4v")});
  EXPECT_NE(alone.exitCode, 0);
  EXPECT_NE(alone.err.find("no statistics of a first pass"), std::string::npos) << alone.err;
  EXPECT_FALSE(stdfs::exists(At("alone.m4v")));
}

TEST_F(XvidEncrawTest, ConstantQuantizerAndFrameStatistics) {
  ASSERT_EQ(Encode({"-cq", "4", "-stats", "q4.stats", "-o", At("q4.m4v")}).exitCode, 0);
  const auto q4 = Quantizers("q4.stats");
  ASSERT_EQ(q4.count('I'), 1u);
  for (int q : q4.at('I')) EXPECT_EQ(q, 4);
  for (int q : q4.at('P')) EXPECT_EQ(q, 4);
  ASSERT_TRUE(q4.count('B')) << "two B-frames are the default";
  int coded = 0;
  for (const auto& [type, list] : q4) coded += static_cast<int>(list.size());
  EXPECT_EQ(coded, frames);

  // Decimals alternate the whole quantizers around the value.
  ASSERT_EQ(Encode({"-cq", "2.5", "-max_bframes", "0", "-stats", "q25.stats", "-o", At("q25.m4v")}).exitCode, 0);
  const auto q25 = Quantizers("q25.stats");
  EXPECT_EQ(q25.count('B'), 0u) << "no B-frames asked for";
  double sum = 0;
  int count = 0;
  for (const auto& [type, list] : q25)
    for (int q : list) {
      EXPECT_TRUE(q == 2 || q == 3) << q;
      sum += q;
      ++count;
    }
  EXPECT_NEAR(sum / count, 2.5, 0.05);
  EXPECT_GT(stdfs::file_size(At("q25.m4v")), stdfs::file_size(At("q4.m4v")));
}

TEST_F(XvidEncrawTest, MatricesOfTheProgramFolder) {
  const std::string folder = DistPath("profiles/XviD-profiles/matrix/");
  ASSERT_EQ(Encode({"-cq", "4", "-o", At("plain.m4v")}).exitCode, 0);
  std::uintmax_t previous = 0;
  // From the MPEG matrices to the flattest: ever finer high frequencies, ever larger files.
  for (const char* matrix : {"MPEG.xcm", "HighRate.xcm", "Studio.xcm", "ExtraHighRate.xcm", "UltraHighRate.xcm"}) {
    SCOPED_TRACE(matrix);
    const FolderRun run = Encode({"-cq", "4", "-qmatrix", folder + matrix, "-o", At("m.m4v")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::uintmax_t size = stdfs::file_size(At("m.m4v"));
    EXPECT_GT(size, previous);
    previous = size;
    EXPECT_EQ(FrameMd5s(At("m.m4v")).size(), static_cast<std::size_t>(frames));
  }
  EXPECT_TRUE(stdfs::exists(folder + "HVS.xcm"));
  std::ofstream(At("short.xcm")) << "not a matrix";
  const FolderRun bad = Encode({"-cq", "4", "-qmatrix", At("short.xcm"), "-o", At("bad.m4v")});
  EXPECT_NE(bad.exitCode, 0);
  EXPECT_NE(bad.err.find("is no 128-byte matrix file"), std::string::npos) << bad.err;
  EXPECT_FALSE(stdfs::exists(At("bad.m4v")));
}

TEST_F(XvidEncrawTest, GreyscaleAndCartoonZones) {
  ASSERT_EQ(Encode({"-cq", "4", "-zones", "0,w,1.0,G", "-o", At("grey.m4v")}).exitCode, 0);
  // Every chroma sample of the decoded picture is neutral.
  const RunOutput stats = RunProgram({"/usr/bin/ffmpeg", "-v", "error", "-i", At("grey.m4v"), "-vf",
                                      "signalstats,metadata=print:key=lavfi.signalstats.UMAX:file=-", "-f", "null",
                                      "-"});
  EXPECT_NE(stats.out.find("UMAX=128"), std::string::npos) << stats.out.substr(0, 400);
  EXPECT_EQ(stats.out.find("UMAX=2"), std::string::npos);
  ASSERT_EQ(Encode({"-cq", "4", "-zones", "0,w,1.0,C", "-o", At("cartoon.m4v")}).exitCode, 0);
  EXPECT_EQ(FrameMd5s(At("cartoon.m4v")).size(), static_cast<std::size_t>(frames));
}

TEST_F(XvidEncrawTest, AFailedEncodeLeavesNothing) {
  WriteScript(At("broken.avs"), {"NoSuchFunction()"});
  const FolderRun run = RunInFolder({DistPath("exe/encoder/xvid_encraw.exe"), "-bitrate", "600", "-i",
                                     At("broken.avs"), "-type", "2", "-mkv", At("broken.mkv")},
                                    dir_);
  EXPECT_NE(run.exitCode, 0);
  EXPECT_FALSE(stdfs::exists(At("broken.mkv")));
  EXPECT_FALSE(stdfs::exists(At("broken.mkv.part.m4v")));
}

}  // namespace
}  // namespace tolvana::testing
