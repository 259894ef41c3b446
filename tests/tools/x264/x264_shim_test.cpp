// exe/encoder/x264.exe end to end: Debian's x264 encodes a generated script
// through libavisynth.so with the program's old-style options, and what it
// leaves is read back with ffprobe and ffmpeg.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "frameserver/io/io_test_support.h"

namespace {

using tolvana::testing::Probe;
using tolvana::testing::RunOutput;
using tolvana::testing::RunProgram;
using tolvana::testing::TempFolder;
using tolvana::testing::Words;
namespace stdfs = std::filesystem;

class X264ShimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    // The shim finds libavisynth.so itself; nothing is inherited here.
    env_ = {"XDG_CACHE_HOME=" + (dir_ / "cache"), "LD_LIBRARY_PATH="};
    source_ = dir_ / "src.mp4";
    tolvana::testing::MakeVideo(source_, "320x240", 40);
    script_ = dir_ / "movie.avs";
    tolvana::testing::WriteScript(script_, {"movie = FFVideoSource(\"" + source_ + "\",seekmode=0)",
                                            "last=movie.Crop(8,8,-8,-8)", "Spline36Resize(256,192)", "Trim(5,34)"});
  }

  // Runs the shim with the old-style options, then the output and the script.
  RunOutput Encode(const std::string& options, const std::string& output, const std::string& script = "") {
    std::vector<std::string> argv = {tolvana::testing::DistPath("exe/encoder/x264.exe")};
    for (const std::string& w : Words(options)) argv.push_back(w == "{stats}" ? dir_ / ".stats" : w);
    argv.insert(argv.end(), {"--output", output, script.empty() ? script_ : script});
    RunOutput r = RunProgram(argv, 180, env_);
    EXPECT_FALSE(r.timed_out) << options;
    return r;
  }

  void ExpectPicture(const std::string& file, const std::string& frames = "30") {
    EXPECT_EQ(Probe(file, "width"), "256") << file;
    EXPECT_EQ(Probe(file, "height"), "192") << file;
    EXPECT_EQ(Probe(file, "nb_read_frames"), frames) << file;
  }

  // Files in the test folder other than the given ones.
  std::vector<std::string> Leftovers(const std::vector<std::string>& expected) {
    std::vector<std::string> extra;
    for (const auto& e : stdfs::directory_iterator(dir_.path())) {
      std::string name = e.path().filename().string();
      if (std::find(expected.begin(), expected.end(), name) == expected.end()) extra.push_back(name);
    }
    return extra;
  }

  TempFolder dir_;
  std::vector<std::string> env_;
  std::string source_, script_;
};

TEST_F(X264ShimTest, TwoPassesInTheOldDialect) {
  RunOutput first = Encode(
      "--pass 1 --bitrate 500 --stats {stats} --ref 1 --progress --keyint 250 --no-psnr "
      "--subme 2 --me 2 --no-ssim --pre-scenecut --b-pyramid --fpel-cmp 1 --partitions none "
      "--threads auto --thread-input",
      "NUL");
  ASSERT_EQ(first.exit_code, 0) << first.err;
  EXPECT_NE(first.err.find("x264 ["), std::string::npos) << first.err;
  EXPECT_TRUE(stdfs::exists(dir_ / ".stats"));
  EXPECT_FALSE(stdfs::exists(dir_ / "NUL"));

  for (const char* name : {"movie.264", "movie.mkv"}) {
    std::string out = dir_ / name;
    RunOutput second = Encode(
        "--pass 2 --bitrate 500 --stats {stats} --progress --keyint 250 --no-psnr "
        "--me 2 --b-pyramid --mixed-refs --filter 0,0 --threads auto --thread-input",
        out);
    ASSERT_EQ(second.exit_code, 0) << second.err;
    EXPECT_NE(second.err.find("x264 [info]: kb/s:"), std::string::npos) << second.err;
    ExpectPicture(out);
  }
}

// One option of every form the program's command-line builder writes.
TEST_F(X264ShimTest, EveryFormOfTheBuilderIsAccepted) {
  RunOutput r = Encode(
      "--pass 1 --bitrate 500 --stats {stats} --progress --keyint 250 --bframes 3 --qpmin 10 --qpmax 51 "
      "--no-psnr --no-fast-pskip --nr 100 --mixed-refs --trellis 1 --ref 3 --filter -1,-1 --subme 6 "
      "--qpstep 4 --qblur 0 --direct auto --vbv-bufsize 2000 --vbv-maxrate 2000 --me 2 --interlaced "
      "--pre-scenecut --no-ssim --level 4.1 --merange 24 --min-keyint 24 --ipratio 1.40 --pbratio 1.30 "
      "--chroma-qp-offset 1 --vbv-init 0.8 --ratetol 1.5 --qcomp 0.7 --cplxblur 25 --qblur 0.6 --scenecut 45 "
      "--b-bias 1 --nf --no-cabac --weightb --b-adapt 2 --b-pyramid --no-chroma-me --deadzone-inter 20 "
      "--deadzone-intra 10 --partitions p8x8,b8x8,i4x4,i8x8,p4x4 --8x8dct --threads auto --thread-input --aud "
      "--aq-mode 1 --aq-strength 1.00 --psy-rd 0.700 --no-dct-decimate --fpel-cmp 1 --sar 1:1",
      "NUL");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("encoded 30 frames"), std::string::npos) << r.err;
}

TEST_F(X264ShimTest, Mp4OutputThroughAnIntermediateFile) {
  std::string out = dir_ / "movielenght.mp4";
  RunOutput r = Encode(
      "--bitrate 200 --threads auto --thread-input --subme 1 --no-chroma-me --partitions none "
      "--me dia --sar 1:1 --progress --no-psnr",
      out);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ExpectPicture(out);
  RunOutput format = RunProgram(
      {"/usr/bin/ffprobe", "-v", "error", "-show_entries", "format=format_name", "-of", "default=nw=1:nk=1", out});
  EXPECT_NE(format.out.find("mp4"), std::string::npos) << format.out;
  EXPECT_EQ(Probe(out, "r_frame_rate"), "25/1");
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(stdfs::status(out).permissions(), stdfs::perms(0666 & ~mask)) << "not the permissions x264 gives";
  EXPECT_TRUE(Leftovers({"src.mp4", "movie.avs", "movielenght.mp4", "cache"}).empty());
}

// The source probe runs two encodes of the same source at once, both into one MP4.
TEST_F(X264ShimTest, TwoRunsAtOnceOnOneSource) {
  std::string second_script = dir_ / "movie1.avs";
  stdfs::copy_file(script_, second_script);
  std::string out = dir_ / "movielenght.mp4";
  RunOutput results[2];
  std::thread other([&] { results[1] = Encode("--bitrate 200 --progress --no-psnr", out, second_script); });
  results[0] = Encode("--bitrate 200 --progress --no-psnr", out);
  other.join();
  for (const RunOutput& r : results) EXPECT_EQ(r.exit_code, 0) << r.err;
  ExpectPicture(out);
  EXPECT_TRUE(Leftovers({"src.mp4", "movie.avs", "movie1.avs", "movielenght.mp4", "cache"}).empty());
  std::vector<std::string> indexes;
  for (const auto& e : stdfs::directory_iterator(dir_ / "cache/tolvana/ffindex"))
    indexes.push_back(e.path().filename());
  EXPECT_EQ(indexes.size(), 1u) << "partial index files left";
}

TEST_F(X264ShimTest, RateFactorReportOfAnAbrRun) {
  RunOutput r = Encode("--bitrate 300 --ratetol inf --progress --no-psnr", dir_ / "resmovie.mp4");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("final ratefactor"), std::string::npos) << r.err;
}

TEST_F(X264ShimTest, LosslessEncodeHoldsTheRenderersFrames) {
  std::string out = dir_ / "lossless.264";
  RunOutput r = Encode("--qp 0 --progress --no-psnr", out);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string y4m = dir_ / "movie.y4m";
  RunOutput rendered = RunProgram({tolvana::testing::DistPath("bin/avsrender"), "-o", y4m, script_}, 120, env_);
  ASSERT_EQ(rendered.exit_code, 0) << rendered.err;
  std::vector<std::string> frames = tolvana::testing::FrameMd5s(y4m);
  ASSERT_EQ(frames.size(), 30u);
  EXPECT_EQ(tolvana::testing::FrameMd5s(out), frames);
}

TEST_F(X264ShimTest, LosslessEncodeHoldsTheSourceFrames) {
  std::string script = dir_ / "crop.avs";
  tolvana::testing::WriteScript(
      script, {"movie = FFVideoSource(\"" + source_ + "\",seekmode=0)", "last=movie.Crop(8,8,-8,-8)", "Trim(5,34)"});
  std::string out = dir_ / "lossless.264";
  RunOutput r = Encode("--qp 0 --progress --no-psnr", out, script);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> reference =
      tolvana::testing::FrameMd5s(source_, {"-vf", "crop=304:224:8:8,trim=start_frame=5:end_frame=35"});
  ASSERT_EQ(reference.size(), 30u);
  EXPECT_EQ(tolvana::testing::FrameMd5s(out), reference);
}

struct BadInput {
  const char* name;
  std::vector<std::string> script;  // {dir} the test folder
  const char* message;
};

class X264BadInputTest : public X264ShimTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(X264BadInputTest, FailsWithAMessage) {
  std::string bad = dir_ / "bad.avs";
  tolvana::testing::WriteScript(bad, tolvana::testing::Substituted(GetParam().script, "{dir}", dir_.path()));
  for (const char* name : {"bad.264", "bad.mp4"}) {
    std::string out = dir_ / name;
    RunOutput r = Encode("--bitrate 200 --progress --no-psnr", out, bad);
    EXPECT_NE(r.exit_code, 0) << name;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_LE(stdfs::exists(out) ? stdfs::file_size(out) : 0, 0u) << name;
  }
  EXPECT_TRUE(Leftovers({"src.mp4", "movie.avs", "bad.avs", "bad.264", "cache"}).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, X264BadInputTest,
    ::testing::Values(BadInput{"missing_source", {"movie = FFVideoSource(\"{dir}/gone.mkv\")", "movie"}, "gone.mkv"},
                      BadInput{"syntax_error", {"movie = Crop(", "movie"}, "bad.avs"}),
    [](const ::testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

}  // namespace
