#include "road/codecs_road.h"

#include <cmath>
#include <filesystem>

#include "road/muxed_times.h"

namespace tolvana::testing {

namespace stdfs = std::filesystem;

namespace {

// The width of the last script the job's log copies (movie.avs), 0 when none.
int ScriptWidth(const std::string& log) {
  const std::string mark = "out_width = ";
  const std::size_t at = log.rfind(mark);
  return at == std::string::npos ? 0 : std::atoi(log.c_str() + at + mark.size());
}

// The converted first track in the work folder (audio1 with the extension of its codec).
double EncodedAudioBytes(const std::string& workFolder) {
  for (const char* extension : {".mp4", ".aac", ".mp3", ".ac3", ".ogg", ".wma"}) {
    const std::string path = workFolder + "/audio1" + extension;
    if (stdfs::exists(path)) return static_cast<double>(stdfs::file_size(path));
  }
  ADD_FAILURE() << "no converted audio track in " << workFolder;
  return 0;
}

}  // namespace

void CodecRoadTest::RunCase(const CodecRoadCase& c) {
  const std::string source = Folder() + "/movie.avi";
  MakeSource(source, 1);
  const RunOutput written = WriteJob(source, std::to_string(c.targetMb), c.choices);
  ASSERT_EQ(written.exit_code, 0) << written.err;
  const std::string name = c.movieName;
  const bool inWorkFolder = name.rfind("temp/", 0) == 0;
  std::string log;
  if (inWorkFolder) {
    // The container's own stage is not this job's matter: the encode must
    // have made its file, whatever the stage after it did.
    const RunOutput run = RunJob();
    ASSERT_FALSE(run.timed_out) << run.err;
    log = ReadFile(Out() + "/movie.log");
  } else {
    log = RunFinishingJob("movie");
  }
  EXPECT_EQ(log.find("Switched to FFmpeg for Video Encoding!"), std::string::npos) << log;
  if (*c.logged) EXPECT_NE(log.find(c.logged), std::string::npos) << log;
  const std::string movie = Out() + "/" + name;
  ASSERT_TRUE(stdfs::exists(movie)) << log;
  EXPECT_EQ(Probe(movie, "codec_name", "v"), c.videoCodec);

  const double size = static_cast<double>(stdfs::file_size(movie));
  const double target = c.targetMb * 1024.0 * 1024.0;
  if (!inWorkFolder && c.sizeWindow) {
    const SizeWindow window = SizeWindowOf(c.targetMb);
    EXPECT_GE(size, window.low) << "the movie is smaller than the accepted window";
    EXPECT_LE(size, window.high) << "the movie is larger than the accepted window";
  }
  if (c.targetPercent > 0) {
    // The encoder's own file holds the video alone: its share of the target is what the audio leaves.
    const double audio = inWorkFolder ? EncodedAudioBytes(Out() + "/temp") : 0;
    const double wanted = target - audio;
    EXPECT_LE(std::fabs(size - wanted), wanted * c.targetPercent / 100) << size << " bytes for " << wanted;
  }
  // An MP4 plays right: the codec's B-frames in their order, the sound with the picture.
  if (stdfs::path(movie).extension() == ".mp4") ExpectMuxedTimes(movie, 1);
  ExpectCroppedAndResized(movie);
  const int width = ScriptWidth(log);
  if (width > 0) EXPECT_EQ(VideoEntry(movie, "width"), std::to_string(width)) << log;
}

}  // namespace tolvana::testing
