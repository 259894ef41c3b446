#include "road/formats_road.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "movie_times.h"

namespace tolvana::testing {

namespace stdfs = std::filesystem;

namespace {

// 499 frames at 25 fps: the program takes the length as 20 s, which the
// formats' bitrates fill.
constexpr double sourceSeconds = 19.96;
constexpr double frameSeconds = 1 / 25.0;
constexpr int targetMb = 2;

// The lines of a job log without their time ("hh:mm:ss ").
std::vector<std::string> LoggedTexts(const std::string& log) {
  std::vector<std::string> texts;
  for (const std::string& line : Lines(log)) texts.push_back(line.size() > 9 && line[2] == ':' ? line.substr(9) : line);
  return texts;
}

// The bytes of the packets of one stream ("v:0", "a:0").
double PayloadBytes(const std::string& path, const std::string& stream) {
  const RunOutput run = RunProgram({"/usr/bin/ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                                    "packet=size", "-of", "csv=p=0", path});
  double bytes = 0;
  for (const std::string& line : Lines(run.out)) bytes += std::atof(line.c_str());
  return bytes;
}

// The video bitrate a command line hands ffmpeg ("-b <bit/s>"), 0 when none.
double VideoBitsPerSecond(const std::string& line) {
  const std::size_t at = line.find(" -b ");
  return at == std::string::npos ? 0 : std::atof(line.c_str() + at + 4);
}

// The sound of the source: stereo at the format's rate, as long as the
// picture, at its bitrate where the format asks a constant one.
void ExpectTheSound(const std::string& movie, const FormatRoadCase& c) {
  EXPECT_EQ(AudioEntry(movie, "channels"), "2");
  EXPECT_EQ(AudioEntry(movie, "sample_rate"), c.sampleRate);
  const SoundSpan sound = FirstSoundSpan(movie);
  EXPECT_GE(sound.start, 0) << "the sound's start";
  EXPECT_NEAR(sound.end - sound.start, sourceSeconds, 2 * frameSeconds) << "the sound's length";
  if (c.audioKbps > 0) {
    const double kbps = PayloadBytes(movie, "a:0") * 8 / (sound.end - sound.start) / 1000;
    EXPECT_NEAR(kbps, c.audioKbps, c.audioKbps * 0.05) << "the sound's bitrate";
  }
}

}  // namespace

TEST_P(FormatRoadTest, MakesTheMovieOfTheFormatFromTheSource) {
  const FormatRoadCase& c = GetParam();
  stdfs::create_directory(Folder() + "/sources");
  const std::string source = Folder() + "/sources/movie.mkv";
  MakeGrainySource(source, sourceSeconds, true, true);
  const std::string sourceBytes = ReadFile(source);
  std::vector<std::string> choices = {std::string("FFmpeg Encoding=") + c.format};
  choices.insert(choices.end(), c.choices.begin(), c.choices.end());
  const RunOutput written = WriteJob(source, std::to_string(targetMb), choices);
  ASSERT_EQ(written.exit_code, 0) << written.err;

  const std::string log = RunFinishingJob("movie");
  EXPECT_NE(log.find(std::string("Enabled FFMPEG Encoding: ") + c.format + "\r\n"), std::string::npos) << log;
  EXPECT_EQ(ReadFile(source), sourceBytes) << "the source is the user's";
  // ffmpeg's work file is moved: the output folder holds the movie under
  // its final name, the job log and the work folder.
  std::vector<std::string> names;
  for (const stdfs::directory_entry& entry : stdfs::directory_iterator(Out()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  std::vector<std::string> expectedNames = {c.movie, "movie.log", "temp"};
  std::sort(expectedNames.begin(), expectedNames.end());
  EXPECT_EQ(names, expectedNames);

  // The job log holds the format's command lines as the batch file has them.
  const std::vector<std::string> batch = Lines(ReadFile(Out() + "/temp/" + c.batchFile));
  ASSERT_FALSE(batch.empty()) << c.batchFile;
  const std::vector<std::string> texts = LoggedTexts(log);
  EXPECT_NE(std::search(texts.begin(), texts.end(), batch.begin(), batch.end()), texts.end()) << log;
  std::string commands;
  for (const std::string& line : batch) commands += line + "\n";
  std::size_t from = 0;
  for (const std::string& text : c.logged) {
    const std::size_t at = commands.find(text, from);
    EXPECT_NE(at, std::string::npos) << "\"" << text << "\" in\n" << commands;
    if (at != std::string::npos) from = at + text.size();
  }

  const std::string movie = Out() + "/" + c.movie;
  ASSERT_TRUE(stdfs::exists(movie)) << log;
  // One stream of the picture and one of the sound, in the muxer's order (FLV's sound first).
  const std::string types = StreamTypes(movie);
  const int sounds = *c.audio ? 1 : 0;
  EXPECT_EQ(std::count(types.begin(), types.end(), ' ') + 1, (*c.video ? 1 : 0) + sounds) << types;
  EXPECT_EQ(AudioEntry(movie, "codec_name"), c.audio);
  if (sounds) ExpectTheSound(movie, c);
  const RunOutput decoded = RunProgram({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-i", movie, "-f", "null", "-"});
  EXPECT_EQ(decoded.exit_code, 0);
  EXPECT_EQ(decoded.err, "") << "a full decode without an error line";
  if (c.mkvmerge) {
    const RunOutput identified = RunProgram({"/usr/bin/mkvmerge", "-J", movie});
    EXPECT_EQ(identified.exit_code, 0) << identified.out;
    EXPECT_NE(identified.out.find("\"supported\": true"), std::string::npos) << identified.out;
  }
  if (!*c.video) return;

  EXPECT_EQ(VideoEntry(movie, "codec_name"), c.video);
  EXPECT_NE(log.find("Movie check:             " + std::string(c.video) + " at 25.000 fps and " +
                     std::to_string(sounds) + " audio streams"),
            std::string::npos)
      << log;
  // The source's 499 frames at its rate, timestamps in order, the sound with the picture.
  if (c.frameTimes) {
    const RunOutput listing = RunProgram(TimesProbe(movie));
    EXPECT_EQ(listing.exit_code, 0) << listing.err;
    ExpectPlayableTimes(
        listing.out, {"25", sounds, stdfs::path(movie).extension() == ".mp4", 499, c.reordered, c.soundFrameSeconds});
  } else {
    EXPECT_EQ(Probe(movie, "nb_read_frames"), "499");
    EXPECT_EQ(Probe(movie, "r_frame_rate"), "25/1");
    EXPECT_EQ(Probe(movie, "avg_frame_rate"), "25/1");
    if (sounds)
      EXPECT_LT(std::fabs(std::atof(Probe(movie, "start_time", "a:0").c_str()) -
                          std::atof(Probe(movie, "start_time").c_str())),
                frameSeconds)
          << "the sound's start";
  }
  EXPECT_GE(std::atof(VideoEntry(movie, "start_time").c_str()), 0) << "the picture's start";

  // The picture spends the bitrate its command line asks, within the job's tolerance.
  const double asked = VideoBitsPerSecond(batch.back());
  ASSERT_GT(asked, 0) << batch.back();
  const double pictureBytes = PayloadBytes(movie, "v:0");
  const double spent = pictureBytes * 8 / sourceSeconds;
  EXPECT_GE(spent, asked * 0.95) << "the picture's bitrate";
  EXPECT_LE(spent, asked * 1.01) << "the picture's bitrate";
  // A movie outside the job's window is told so at the job's end.
  const SizeWindow window = SizeWindowOf(targetMb);
  const double size = static_cast<double>(stdfs::file_size(movie));
  const double streams = pictureBytes + PayloadBytes(movie, "a:0");
  const bool inWindow = size >= window.low && size <= window.high;
  if (c.fill == Fill::Movie) EXPECT_TRUE(inWindow) << size << " bytes for " << window.low << " to " << window.high;
  if (c.fill == Fill::Streams) {
    EXPECT_GE(streams, window.low) << "the streams' bytes";
    EXPECT_LE(streams, window.high) << "the streams' bytes";
  }
  if (c.fill == Fill::Less) EXPECT_LT(size, window.low);
  EXPECT_EQ(log.find("Movie size: ") != std::string::npos, !inWindow) << size << " bytes\n" << log;
}

}  // namespace tolvana::testing
