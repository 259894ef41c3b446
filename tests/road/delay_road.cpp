/*
 * Builds a source whose sound is displaced from its picture by a known time, runs a whole job on
 * it and measures where the sound lands in the movie. One pattern drives the source, the chosen
 * audio files and the expected length and flash count, so they must all be made from it. The job's
 * files are checked first, then the streams, then the offset of each track.
 */
#include "road/delay_road.h"

#include <cmath>
#include <filesystem>

namespace tolvana::testing {
namespace {

namespace stdfs = std::filesystem;

const SyncPattern kPattern;

void MakeDelaySource(const std::string& path, const DelayRoadCase& c) {
  if (stdfs::path(path).extension() == ".avs") {
    // The user's own script of the picture; its sound comes from the chosen files.
    const std::string picture = stdfs::path(path).replace_extension("picture.avi").string();
    // The picture gets no tones, so the chosen files are the only sound. For script.avs it is
    // written as script.picture.avi, beside the script.
    MakeSyncSource(picture, kPattern, {}, {"-c:v", "mpeg4", "-q:v", "3"});
    WriteScript(path, {"AviSource(\"" + picture + "\")"});
    return;
  }
  std::vector<std::string> output = {"-c:v", "mpeg2video", "-q:v", "3"};
  // Codecs pair with tracks by position: {"ac3", "mp2"} gives track 1 the options -c:a:1 mp2
  // -b:a:1 192k.
  for (std::size_t i = 0; i < c.codecs.size(); ++i)
    output.insert(output.end(), {"-c:a:" + std::to_string(i), c.codecs[i], "-b:a:" + std::to_string(i), "192k"});
  MakeSyncSource(path, kPattern, c.tones, output);
}

}  // namespace

TEST_P(DelayRoadTest, MakesTheMovieWithItsSoundOnThePicture) {
  const DelayRoadCase& c = GetParam();
  const std::string sources = Folder() + "/sources";
  stdfs::create_directory(sources);
  const std::string source = sources + "/" + c.source;
  MakeDelaySource(source, c);
  // At constant quality: what these jobs show is where the sound lands, not
  // how near two passes come to a size on a picture that flashes.
  std::vector<std::string> choices = {"Encoding Profiles=Constant_Quality.xml", "Width=480"};
  for (std::size_t i = 0; i < c.files.size(); ++i) {
    const std::string file = sources + "/" + c.files[i].name;
    std::vector<std::string> args = {"-f", "lavfi", "-i", SyncToneGraph(kPattern, c.files[i].tone)};
    args.insert(args.end(), c.files[i].codec.begin(), c.files[i].codec.end());
    args.push_back(file);
    Ffmpeg(args);
    choices.push_back("Audio File " + std::to_string(i + 1) + "=" + file);
  }
  choices.insert(choices.end(), c.choices.begin(), c.choices.end());
  // Listed only after the source and the chosen files are written, so that a difference later can
  // come only from writing or running the job.
  const std::vector<std::string> before = FileNamesIn(sources);
  const RunOutput written = WriteJob(source, "1", choices);
  ASSERT_EQ(written.exit_code, 0) << written.err;

  const std::string name = stdfs::path(c.source).stem().string();
  const std::string log = RunFinishingJob(name);
  EXPECT_EQ(FileNamesIn(sources), before) << "the job wrote beside its source";

  const std::string movie = Out() + "/" + name + ".mkv";
  ASSERT_TRUE(stdfs::exists(movie)) << log;
  std::string types = "video", rates;
  for (const int rate : c.movieRates) {
    types += " audio";
    rates += (rates.empty() ? "" : " ") + std::to_string(rate);
  }
  EXPECT_EQ(StreamTypes(movie), types);
  // The tracks in their order: their rates differ.
  EXPECT_EQ(AudioEntry(movie, "sample_rate"), rates);
  EXPECT_NEAR(DurationSeconds(movie), FrameSeconds(kPattern, kPattern.frames), 0.1);
  for (std::size_t i = 0; i < c.offsetsMs.size(); ++i) {
    const SyncReading sync = MeasureAvSync(movie, static_cast<int>(i));
    ASSERT_EQ(sync.error, "") << "audio track " << i;
    // The loop below checks just the offsets that were found; without this count a track that lost
    // some of its beeps could still pass.
    EXPECT_EQ(sync.offsetsMs.size(), FlashStarts(kPattern).size()) << "audio track " << i;
    for (const double offset : sync.offsetsMs)
      EXPECT_NEAR(offset, c.offsetsMs[i], 40) << "audio track " << i << ": mean " << sync.meanMs << " ms\n" << log;
  }
  // A script's picture is encoded as the script makes it.
  if (stdfs::path(source).extension() == ".avs") {
    // The size stays that of the pattern even though Width=480 is among the choices.
    EXPECT_EQ(VideoEntry(movie, "width") + "x" + VideoEntry(movie, "height"),
              std::to_string(kPattern.width) + "x" + std::to_string(kPattern.height));
  } else {
    ExpectCroppedAndResized(movie);
  }
}

}  // namespace tolvana::testing
