#include "road/source_kinds_road.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tolvana::testing {

namespace stdfs = std::filesystem;

void MakeOrdinarySource(const std::string& path, const std::vector<std::string>& output) {
  std::vector<std::string> args = {
      "-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25,noise=alls=12:allf=t,format=yuv420p",
      "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000,pan=stereo|c0=c0|c1=c0",
      "-t", "15"};
  args.insert(args.end(), output.begin(), output.end());
  args.push_back(path);
  Ffmpeg(args);
}

namespace {

// An SRT of one line shown from 1 s to 3 s, in the source's folder.
std::string MakeSrt(const std::string& folder) {
  const std::string srt = folder + "/words.srt";
  std::ofstream(srt, std::ios::binary) << "1\r\n00:00:01,000 --> 00:00:03,000\r\nBURNT INTO THE PICTURE\r\n\r\n";
  return srt;
}

// The PSNR of the bottom band of frame `n` of the movie against the same
// frame of the source (the movie keeps the source's picture size).
double BottomBandPsnr(const std::string& movie, const std::string& source, int n) {
  const std::string band = "select=eq(n\\," + std::to_string(n) + "),crop=iw:ih/4:0:ih*3/4,format=yuv420p";
  const RunOutput run = RunProgram({"/usr/bin/ffmpeg", "-nostdin", "-hide_banner", "-i", movie, "-i", source, "-lavfi",
                                    "[0:v]" + band + "[a];[1:v]" + band + "[b];[a][b]psnr", "-f", "null", "-"});
  const std::size_t at = run.err.find("average:");
  return at == std::string::npos ? -1 : std::atof(run.err.c_str() + at + 8);
}

}  // namespace

TEST_P(SourceKindsRoadTest, MakesTheMovieOfTheSource) {
  const KindCase& c = GetParam();
  const std::string sources = Folder() + "/sources";
  stdfs::create_directory(sources);
  const std::string source = sources + "/" + c.source;
  if (c.make.empty())
    WriteScript(source, {"ColorBars(640,480).Trim(0,299)"});
  else
    MakeOrdinarySource(source, c.make);
  if (HasFatalFailure()) return;
  const RunOutput written = WriteJob(source, "1", c.choices);
  ASSERT_EQ(written.exit_code, 0) << written.err;
  if (c.edit == JobEdit::NamesTheSource) SetJobValue(JobFile(), "Input File", source);
  std::string srt;
  if (c.edit == JobEdit::BurnsAnSrt) {
    srt = MakeSrt(sources);
    SetJobValue(JobFile(), "Encrust/Burn Subtitles", "1");
    SetJobValue(JobFile(), "External Sub", "\"" + srt + "\"");
  }
  if (HasFatalFailure()) return;

  const std::string name = stdfs::path(c.source).stem().string();
  const std::string log = RunFinishingJob(name);
  const std::string movie = Out() + "/" + name + ".mkv";
  ASSERT_TRUE(stdfs::exists(movie)) << log;
  EXPECT_EQ(StreamTypes(movie), c.types) << log;
  EXPECT_EQ(VideoEntry(movie, "codec_name"), "h264");
  EXPECT_EQ(AudioCodecs(movie), c.audio) << log;
  EXPECT_NEAR(DurationSeconds(movie), c.seconds, 0.3);
  const RunOutput decode =
      RunProgram({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-i", movie, "-f", "null", "-"}, 300);
  EXPECT_EQ(decode.exit_code, 0);
  EXPECT_EQ(decode.err, "") << "the movie does not decode cleanly";

  if (c.edit == JobEdit::BurnsAnSrt) {
    EXPECT_NE(log.find("TextSub(\"" + srt + "\")"), std::string::npos) << log;
    // The words stand in the picture while they are shown, and only then.
    const double shown = BottomBandPsnr(movie, source, 50);
    const double after = BottomBandPsnr(movie, source, 150);
    EXPECT_GT(after, 0);
    EXPECT_LT(shown, after - 6) << "shown " << shown << " dB, after " << after << " dB";
  }
}

}  // namespace tolvana::testing
