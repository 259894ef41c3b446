/*
 * Runs one AVI job from a generated source to its finished movie and checks the result. The source
 * carries flashes and beeps in a known pattern, so the movie can be measured for sync as well as
 * read for its streams and length. An earlier movie.avi must lie in the output folder before the
 * job runs, because the checks expect it unchanged and look for the new movie under another name.
 */
#include "road/avi_road.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tolvana::testing {

namespace stdfs = std::filesystem;

void AviRoadTest::RunCase(const AviRoadCase& c) {
  const SyncPattern pattern;
  const std::string source = Folder() + "/sources/" + c.source;
  stdfs::create_directory(Folder() + "/sources");
  std::vector<SyncTone> tones;
  const bool mpeg = stdfs::path(source).extension() == ".mpg";
  std::vector<std::string> output = {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "ac3", "-b:a", "192k"};
  if (mpeg) output = {"-c:v", "mpeg2video", "-q:v", "3", "-c:a:0", "ac3", "-c:a:1", "mp2", "-b:a", "192k"};
  // Tones climb by 500 Hz, so two tracks carry 1000 and 1500 Hz; in an .mpg the second also
  // differs in rate.
  for (int i = 0; i < c.tracks; ++i) tones.push_back({.sampleRate = mpeg && i == 1 ? 44100 : 48000, .frequency = 1000 + 500 * i});
  MakeSyncSource(source, pattern, tones, output);
  std::vector<std::string> choices = {"Container=AVI", "Width=480"};
  choices.insert(choices.end(), c.choices.begin(), c.choices.end());
  // A movie of an earlier job stays as it is.
  std::ofstream(Out() + "/movie.avi") << "an earlier movie";
  const RunOutput written = WriteJob(source, "1", choices);
  ASSERT_EQ(written.exit_code, 0) << written.err;
  const std::string log = RunFinishingJob("movie");
  EXPECT_NE(log.find(c.logged), std::string::npos) << log;
  EXPECT_EQ(ReadFile(Out() + "/movie.avi"), "an earlier movie");

  std::string movie;
  for (const auto& entry : stdfs::directory_iterator(Out()))
    if (entry.path().extension() == ".avi" && entry.path().filename() != "movie.avi") movie = entry.path().string();
  ASSERT_FALSE(movie.empty()) << log;
  std::string streams = VideoEntry(movie, "codec_name");
  const std::string audio = AudioCodecs(movie);
  // The space is added only when there is sound: "mpeg4" and "mp3 ac3" give "mpeg4 mp3 ac3".
  if (!audio.empty()) streams += " " + audio;
  EXPECT_EQ(streams, c.streams);
  // The picture's length; the sound's is the audio encoder's.
  EXPECT_NEAR(std::atof(VideoEntry(movie, "duration").c_str()), FrameSeconds(pattern, pattern.frames), 0.0401)
      << "more than a frame apart";
  for (int track = 0; track < c.tracks; ++track) {
    const SyncReading sync = MeasureAvSync(movie, track);
    ASSERT_EQ(sync.error, "") << "audio track " << track;
    // A missing beep must fail here, since the worst offset covers only those measured.
    EXPECT_EQ(sync.offsetsMs.size(), FlashStarts(pattern).size()) << "audio track " << track;
    EXPECT_LT(std::abs(sync.worstMs), 40) << "audio track " << track << ": mean " << sync.meanMs << " ms\n" << log;
  }
}

}  // namespace tolvana::testing
