// The frame rate of each kind of source as the frameserver gives it to a
// script (FramerateNumerator / FramerateDenominator, Framerate, Framecount,
// as the analysis script writes them into frame.txt) equals the rate its
// container states, as ffprobe reads it (r_frame_rate), exactly; a
// variable-rate source runs at the rate most of its frames keep, and the
// source tells the script (FFVARIABLE_RATE) whether it is variable-rate.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <numeric>

#include "frameserver/io/io_test_support.h"

namespace tolvana::testing {
namespace {

// Four seconds and more of a moving test picture with grain.
std::vector<std::string> Picture(const std::string& size, const std::string& rate, const std::string& seconds = "4") {
  return {"-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=" + rate + ",noise=alls=20:allf=t", "-t", seconds};
}
std::vector<std::string> Tone() { return {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000"}; }
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Media {
  const char* file;
  std::vector<std::string> ffmpeg;  // the arguments before the output file
};

// 50 frames a second for the first second, then every other frame: 75 of
// the 125 frames at 25.
const std::vector<std::string> kVariable =
    Picture("320x240", "50") +
    std::vector<std::string>{
        "-vf", "select='lt(t,1)+not(mod(n,2))'", "-fps_mode", "vfr", "-c:v", "libx264", "-preset", "ultrafast"};
const std::vector<std::string> kMpeg2 = {"-c:v", "mpeg2video", "-q:v", "4", "-c:a", "mp2", "-shortest"};

const std::map<std::string, std::vector<std::string>>& MediaArgs() {
  static const std::map<std::string, std::vector<std::string>> media = {
      // ffmpeg's own AVI: its muxer fills a missing frame time with an empty chunk.
      {"ffmpeg.avi", Picture("320x240", "25", "5") + Tone() +
                         std::vector<std::string>{"-c:v", "mpeg4", "-c:a", "libmp3lame", "-shortest"}},
      // Rate 25 / scale 1 in the stream header, and frames dropped here and
      // there as a capture leaves them: most frames still run at 25, but
      // their times stray from it by more than a frame.
      {"dropped.avi",
       Picture("320x240", "25", "5") + Tone() +
           std::vector<std::string>{"-vf", "select='not(eq(n,10)+eq(n,11)+eq(n,40)+between(n,90,92))'", "-fps_mode",
                                    "passthrough", "-c:v", "mpeg4", "-q:v", "3", "-c:a", "libmp3lame", "-shortest"}},
      {"film.mkv",
       Picture("320x240", "24000/1001") + std::vector<std::string>{"-c:v", "libx264", "-preset", "ultrafast"}},
      {"pal.mkv", Picture("320x240", "25") + std::vector<std::string>{"-c:v", "libx264", "-preset", "ultrafast"}},
      {"ntsc.mp4",
       Picture("320x240", "30000/1001") + std::vector<std::string>{"-c:v", "libx264", "-preset", "ultrafast"}},
      {"program.mpg", Picture("720x576", "25") + Tone() + kMpeg2 + std::vector<std::string>{"-f", "mpeg"}},
      {"transport.ts", Picture("720x480", "30000/1001") + Tone() + kMpeg2 + std::vector<std::string>{"-f", "mpegts"}},
      {"disc.vob", Picture("720x576", "25") + Tone() + kMpeg2 + std::vector<std::string>{"-f", "vob"}},
      {"avc.m2ts", Picture("320x240", "24000/1001") +
                       std::vector<std::string>{"-c:v", "libx264", "-preset", "ultrafast", "-bf", "2", "-f", "mpegts"}},
      {"variable.mkv", kVariable},
      {"variable.mp4", kVariable},
  };
  return media;
}

// The media folder of the whole test, each file made when first asked for.
std::string MediaFile(const std::string& name) {
  static TempFolder folder;
  const std::string path = folder / name;
  if (!std::filesystem::exists(path)) {
    Ffmpeg(MediaArgs().at(name) + std::vector<std::string>{path});
    EXPECT_TRUE(std::filesystem::exists(path)) << name;
  }
  return path;
}

// Our indexer's project of an MPEG file, beside it.
std::string IndexProject(const std::string& source) {
  const std::string base = source.substr(0, source.rfind('.')) + "_index";
  if (!std::filesystem::exists(base + ".d2v")) {
    RunOutput r = RunProgram({DistPath("exe/dgindex/dgindex.exe"), "-FO=0", "-OM=0", "-AIF=[" + source + "]",
                              "-OF=[" + base + "]", "-exit"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }
  return base + ".d2v";
}

// The AVC indexer's project of a transport stream, beside it.
std::string AvcIndexProject(const std::string& source) {
  const std::string project = source.substr(0, source.rfind('.')) + ".dga";
  if (!std::filesystem::exists(project)) {
    RunOutput r = RunProgram({DistPath("exe/DGavcdec/DGAVCIndex.exe"), "-i", source, "-o", project, "-e"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }
  return project;
}

std::string Reduced(std::int64_t num, std::int64_t den) {
  const std::int64_t g = std::gcd(num, den);
  return g ? std::to_string(num / g) + "/" + std::to_string(den / g) : "0/0";
}

struct RateCase {
  const char* name;
  const char* media;
  const char* opening;    // {src}: the media file, {d2v}: its index project
  const char* expected;   // "": ffprobe's r_frame_rate of the file
  bool variable = false;  // the source tells the script it is variable-rate
};

void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

class SourceFrameRateTest : public ::testing::TestWithParam<RateCase> {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.path().empty()); }
  TempFolder dir_;
};

TEST_P(SourceFrameRateTest, IsTheStatedRateExactly) {
  const RateCase& c = GetParam();
  const std::string source = MediaFile(c.media);
  std::string opening = Substituted(c.opening, "{src}", source);
  if (opening.find("{d2v}") != std::string::npos) opening = Substituted(opening, "{d2v}", IndexProject(source));
  if (opening.find("{dga}") != std::string::npos) opening = Substituted(opening, "{dga}", AvcIndexProject(source));
  const std::string report = dir_ / "frame.txt";
  const std::string script = dir_ / "time.avs";
  // An index project's source of its own sets no variable.
  WriteScript(script,
              {"global FFVARIABLE_RATE = false", "movie = " + opening, "filename=\"" + report + "\"", "sep=\" \"",
               "WriteFile(movie,filename, \"FramerateNumerator\",\"sep\",\"FramerateDenominator\",\"sep\","
               "\"Framerate\",\"sep\",\"Framecount\",\"sep\",\"FFVARIABLE_RATE\")",
               "Trim(0,10)"});
  RunOutput r =
      RunProgram({DistPath("bin/avsrender"), "-f", "null", script}, 120, {"XDG_CACHE_HOME=" + (dir_ / "cache")});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::string> fields = Words(ReadFile(report));
  ASSERT_GE(fields.size(), 5u) << ReadFile(report);
  const std::int64_t num = std::atoll(fields[0].c_str()), den = std::atoll(fields[1].c_str());

  // A transport stream's streams are listed once more under their program.
  const std::string probed = Probe(source, "r_frame_rate");
  const std::string expected = *c.expected ? c.expected : probed.substr(0, probed.find('\n'));
  EXPECT_EQ(Reduced(num, den), expected) << c.name;
  // The rate as the analysis reads it from frame.txt is the same fraction.
  ASSERT_GT(den, 0) << c.name;
  EXPECT_NEAR(std::atof(fields[2].c_str()), double(num) / double(den), 1e-6 * double(num) / double(den)) << c.name;
  EXPECT_EQ(fields[4], c.variable ? "true" : "false") << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SourceFrameRateTest,
    ::testing::Values(
        RateCase{"ffmpeg_avi_AviSource", "ffmpeg.avi", "AviSource(\"{src}\",audio=false)", ""},
        RateCase{"ffmpeg_avi_FFVideoSource", "ffmpeg.avi", "FFVideoSource(\"{src}\",seekmode=0)", ""},
        RateCase{"ffmpeg_avi_DirectShowSource", "ffmpeg.avi", "directshowsource(\"{src}\")", ""},
        RateCase{"dropped_frames_avi", "dropped.avi", "avisource(\"{src}\",audio=false)", "25/1", true},
        RateCase{"mkv_24000_1001", "film.mkv", "FFVideoSource(\"{src}\",seekmode=0)", ""},
        RateCase{"mkv_25", "pal.mkv", "FFVideoSource(\"{src}\",seekmode=0)", ""},
        RateCase{"mp4_30000_1001", "ntsc.mp4", "FFVideoSource(\"{src}\",seekmode=0)", ""},
        RateCase{"mpeg2_ps", "program.mpg", "FFVideoSource(\"{src}\",seekmode=0)", ""},
        RateCase{"mpeg2_ps_project", "program.mpg", "mpeg2source(\"{d2v}\")", ""},
        RateCase{"mpeg2_ts", "transport.ts", "FFVideoSource(\"{src}\",seekmode=0)", ""},
        RateCase{"mpeg2_ts_project", "transport.ts", "mpeg2source(\"{d2v}\")", ""},
        RateCase{"vob", "disc.vob", "directshowsource(\"{src}\")", ""},
        RateCase{"vob_project", "disc.vob", "mpeg2source(\"{d2v}\")", ""},
        RateCase{"avc_ts_project", "avc.m2ts", "AVCSource(\"{dga}\")", ""},
        RateCase{"variable_mkv_majority", "variable.mkv", "FFVideoSource(\"{src}\",seekmode=0)", "25/1", true},
        RateCase{"variable_mp4_majority", "variable.mp4", "FFVideoSource(\"{src}\",seekmode=0)", "25/1", true}),
    [](const ::testing::TestParamInfo<RateCase>& info) { return std::string(info.param.name); });

// The AVI rows hold what they stand for: rate 25 over scale 1 in the video
// stream header, and frames missing from the file's frame times.
TEST(SourceFrameRateMedia, AviHeadersStateTwentyFive) {
  for (const char* name : {"ffmpeg.avi", "dropped.avi"}) {
    const std::string avi = ReadFile(MediaFile(name));
    const std::size_t strh = avi.find("strh");
    ASSERT_NE(strh, std::string::npos) << name;
    ASSERT_EQ(avi.substr(strh + 8, 4), "vids") << name;
    auto word = [&avi](std::size_t at) {
      std::uint32_t v = 0;
      for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(avi[at + std::size_t(i)]);
      return v;
    };
    EXPECT_EQ(word(strh + 28), 1u) << name << ": scale";
    EXPECT_EQ(word(strh + 32), 25u) << name << ": rate";
    const int stated = std::atoi(Probe(MediaFile(name), "nb_frames").c_str());
    const int kept = std::atoi(Probe(MediaFile(name), "nb_read_frames").c_str());
    EXPECT_LT(kept, stated) << name << ": no frame is missing";
  }
}

}  // namespace
}  // namespace tolvana::testing
