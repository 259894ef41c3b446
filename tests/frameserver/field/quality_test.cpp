// The pictures of the deinterlacers and of the inverse telecine, measured
// against the progressive frames they come from, with FFmpeg's deinterlacers
// measured on the same clip in the same run as the bar:
// - a progressive clip of much motion made interlaced (the top field from
//   one frame, the bottom field from the next, as a camera gives them),
//   deinterlaced by TDeint and by TDeint with EEDI2 as its edeint clip: above
//   ffmpeg's yadif, and with EEDI2 at least as good as bwdif; LeakKernelDeint
//   at least as good as ffmpeg's kerndeint, the same kernel deinterlacer;
//   TDeint making a frame of each field (mode 1) above yadif doing the same;
// - a 23.976 fps clip telecined 3:2 and put through tfm().tdecimate(): the
//   original frames come back, as many as there were, each above 45 dB;
// - a slanted edge rebuilt from one field: EEDI2 well above cubic;
// - a clip of film and then video through the hybrid forms of "Partly Film":
//   no frame comes out combed, by IsCombedTIVTC at its defaults (cthresh 9,
//   MI 80, luma), and the film part keeps its frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "frameserver/io/io_test_support.h"

namespace tolvana {
namespace {

using testing::DistPath;
using testing::Ffmpeg;
using testing::RunOutput;
using testing::RunProgram;

class FieldQualityTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.path().empty()); }

  // Renders `lines` after a source line of `source`; returns the y4m file.
  std::string Render(const std::string& name, const std::string& source, const std::vector<std::string>& lines) {
    std::vector<std::string> script = {"movie = FFVideoSource(\"" + source + "\").AssumeTFF()"};
    script.insert(script.end(), lines.begin(), lines.end());
    script.push_back("movie");
    const std::string path = dir_ / (name + ".avs");
    testing::WriteScript(path, script);
    const std::string out = dir_ / (name + ".y4m");
    const RunOutput r = RunProgram({DistPath("bin/avsrender"), "-o", out, path}, 300);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return out;
  }

  // The PSNR (all planes) of each of the first `frames` frames of `file` against `reference`.
  std::vector<double> FramePsnr(const std::string& file, const std::string& reference, int frames) {
    const std::string stats = dir_ / "psnr.txt";
    const std::string trim = "settb=1/50,setpts=N,trim=end_frame=" + std::to_string(frames);
    const RunOutput r = RunProgram({"/usr/bin/ffmpeg", "-nostdin", "-hide_banner", "-i", file, "-i", reference,
                                    "-lavfi", "[0:v]" + trim + "[a];[1:v]" + trim + "[b];[a][b]psnr=stats_file=" + stats,
                                    "-f", "null", "-"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<double> values;
    std::istringstream in(testing::ReadFile(stats));
    for (std::string line; std::getline(in, line);) {
      const std::size_t at = line.find("psnr_avg:");
      if (at == std::string::npos) continue;
      const std::string v = line.substr(at + 9, line.find(' ', at) - at - 9);
      values.push_back(v == "inf" ? std::numeric_limits<double>::infinity() : std::atof(v.c_str()));
    }
    if (int(values.size()) > frames) values.resize(std::size_t(frames));  // the shorter input's last frame repeated
    return values;
  }

  // The mean squared error over the frames, as a PSNR.
  double MeanPsnr(const std::string& file, const std::string& reference, int frames) {
    const std::vector<double> each = FramePsnr(file, reference, frames);
    EXPECT_EQ(int(each.size()), frames);
    double mse = 0;
    for (double p : each) mse += std::isinf(p) ? 0.0 : std::pow(10.0, -p / 10.0);
    return mse == 0 ? std::numeric_limits<double>::infinity() : -10.0 * std::log10(mse / double(each.size()));
  }

  std::string Peer(const std::string& name, const std::string& source, const std::string& filter) {
    const std::string out = dir_ / (name + ".mkv");
    Ffmpeg({"-i", source, "-vf", filter, "-c:v", "ffv1", out});
    return out;
  }

  testing::TempFolder dir_;
};

TEST_F(FieldQualityTest, DeinterlacersReachFfmpegsOnAClipOfMuchMotion) {
  const std::string progressive = dir_ / "progressive.mkv", interlaced = dir_ / "interlaced.mkv",
                    reference = dir_ / "reference.mkv";
  Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=50", "-frames:v", "60", "-pix_fmt", "yuv420p", "-c:v",
          "ffv1", progressive});
  Ffmpeg({"-i", progressive, "-vf", "tinterlace=mode=interleave_top,setfield=tff", "-frames:v", "30", "-c:v", "ffv1",
          interlaced});
  // The frames whose top fields are kept.
  Ffmpeg({"-i", progressive, "-vf", "select='not(mod(n\\,2))'", "-frames:v", "30", "-fps_mode", "passthrough",
          "-c:v", "ffv1", reference});
  // The last frame has no next one, which the peers and we treat differently.
  const int frames = 29;
  const double yadif = MeanPsnr(Peer("yadif", interlaced, "yadif=mode=0:parity=tff"), reference, frames);
  const double bwdif = MeanPsnr(Peer("bwdif", interlaced, "bwdif=mode=0:parity=tff"), reference, frames);
  const double kerndeint = MeanPsnr(Peer("kerndeint", interlaced, "kerndeint=order=1:sharp=1"), reference, frames);
  const double tdeint = MeanPsnr(Render("tdeint", interlaced, {"movie = Tdeint(movie,order=1)"}), reference, frames);
  const double eedi2 = MeanPsnr(
      Render("eedi2", interlaced,
             {"edeintted = movie.AssumeTFF().SeparateFields().SelectEven().EEDI2(field=-1)",
              "movie = TDeint(movie,edeint=edeintted,order=1)"}),
      reference, frames);
  const double leak =
      MeanPsnr(Render("leak", interlaced, {"movie = LeakKernelDeint(movie,order=1,sharp=true)"}), reference, frames);
  std::printf("PSNR: yadif %.2f, bwdif %.2f, kerndeint %.2f; TDeint %.2f, TDeint+EEDI2 %.2f, LeakKernelDeint %.2f\n",
              yadif, bwdif, kerndeint, tdeint, eedi2, leak);
  EXPECT_GT(tdeint, yadif);
  EXPECT_GT(eedi2, yadif);
  EXPECT_GE(eedi2, bwdif);
  EXPECT_GE(leak, kerndeint);

  // Two frames a frame (mode 1), each field rebuilt into the frame of its moment.
  const int moments = 2 * frames;
  const double yadif_bob = MeanPsnr(Peer("yadif_bob", interlaced, "yadif=mode=1:parity=tff"), progressive, moments);
  const double tdeint_bob =
      MeanPsnr(Render("tdeint_bob", interlaced, {"movie = TDeint(movie,mode=1,order=1)"}), progressive, moments);
  std::printf("PSNR, a frame a field: yadif %.2f, TDeint %.2f\n", yadif_bob, tdeint_bob);
  EXPECT_GT(tdeint_bob, yadif_bob);
}

// On a slanted edge the directions pay: EEDI2 against the cubic
// interpolation it falls back to where it finds no edge (mthresh=255).
TEST_F(FieldQualityTest, Eedi2RebuildsASlantedEdgeBetterThanCubic) {
  const std::string edge = dir_ / "edge.mkv";
  Ffmpeg({"-f", "lavfi", "-i", "nullsrc=s=256x128:d=0.2,geq=lum='if(gt(X\\,Y*2+40)\\,220\\,30)':cb=128:cr=128,format=yuv420p",
          "-frames:v", "3", "-c:v", "ffv1", edge});
  const std::string field = "movie = movie.SeparateFields().SelectEven()";
  const double directed = MeanPsnr(Render("directed", edge, {field + ".EEDI2(field=-1)"}), edge, 3);
  const double cubic = MeanPsnr(Render("cubic", edge, {field + ".EEDI2(field=-1,mthresh=255)"}), edge, 3);
  std::printf("slanted edge PSNR: EEDI2 %.2f, cubic %.2f\n", directed, cubic);
  EXPECT_GT(directed, cubic + 10.0);
}

TEST_F(FieldQualityTest, TelecinedFilmComesBackFrameForFrame) {
  const std::string film = dir_ / "film.mkv", telecined = dir_ / "telecined.mkv";
  const int frames = 48;
  Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=24000/1001", "-frames:v", std::to_string(frames),
          "-pix_fmt", "yuv420p", "-c:v", "ffv1", film});
  Ffmpeg({"-i", film, "-vf", "telecine=first_field=top:pattern=23", "-c:v", "ffv1", telecined});
  ASSERT_EQ(testing::Probe(telecined, "nb_read_frames"), std::to_string(frames * 5 / 4));
  const std::string out = Render("ivtc", telecined, {"movie = tfm(movie).tdecimate()"});
  ASSERT_EQ(testing::Probe(out, "nb_read_frames"), std::to_string(frames));
  const std::vector<double> each = FramePsnr(out, film, frames);
  ASSERT_EQ(int(each.size()), frames);
  for (int i = 0; i < frames; ++i) EXPECT_GT(each[std::size_t(i)], 45.0) << "frame " << i;
}

TEST_F(FieldQualityTest, HybridFormsLeaveNoCombedFrame) {
  // Film telecined to 29.97, then video whose two fields come from two moments.
  const std::string film = dir_ / "film.mkv", video = dir_ / "video.mkv", both = dir_ / "both.mkv";
  Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=24000/1001", "-frames:v", "20", "-vf",
          "telecine=first_field=top:pattern=23", "-pix_fmt", "yuv420p", "-c:v", "ffv1", film});
  Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=60000/1001", "-frames:v", "50", "-vf",
          "tinterlace=mode=interleave_top,setfield=tff", "-pix_fmt", "yuv420p", "-c:v", "ffv1", video});
  Ffmpeg({"-i", film, "-i", video, "-filter_complex", "[0:v]settb=1/30000,setpts=N*1001[f];[1:v]settb=1/30000,setpts=N*1001[v];[f][v]concat=n=2:v=1[o]",
          "-map", "[o]", "-c:v", "ffv1", both});
  const int made = std::atoi(testing::Probe(both, "nb_read_frames").c_str());
  ASSERT_GT(made, 40);
  const std::string eedi2 = "edeintted = movie.AssumeTFF().SeparateFields().SelectEven().EEDI2(field=-1)";
  const std::vector<std::vector<std::string>> forms = {
      {"movie = tfm(movie).tdecimate(hybrid=3)"},
      {eedi2, "tdeintted = TDeint(movie,edeint=edeintted,order=1)",
       "movie = tfm(movie,order=1,clip2=tdeintted).tdecimate(hybrid=3)"},
      {"movie = tfm(movie,mode=5,PP=5).tdecimate(mode=1,hybrid=1)"},
  };
  int index = 0;
  for (const std::vector<std::string>& form : forms) {
    SCOPED_TRACE(form.back());
    std::vector<std::string> lines = form;
    const std::string log = dir_ / ("combed" + std::to_string(index) + ".txt");
    lines.push_back("global judged = movie");
    lines.push_back("global sep = \" \"");
    lines.push_back("movie = WriteFile(movie, \"" + log + "\", \"current_frame\", \"sep\", \"IsCombedTIVTC(judged)\")");
    const std::string out = Render("hybrid" + std::to_string(index++), both, lines);
    std::istringstream in(testing::ReadFile(log));
    int read = 0;
    for (std::string frame, combed; in >> frame >> combed; ++read) EXPECT_EQ(combed, "false") << "frame " << frame;
    EXPECT_EQ(read, made * 4 / 5);  // four frames of five kept
    EXPECT_EQ(testing::Probe(out, "nb_read_frames"), std::to_string(made * 4 / 5));
  }
}

}  // namespace
}  // namespace tolvana
