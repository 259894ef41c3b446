#pragma once
// Whole jobs on MPEG sources, as a user of the main window has them run:
// transport streams (.ts, .m2t, .trp, H.264 in .m2ts), program streams
// (.mpg, .vob), an elementary .m2v with its sound in files of its own, an
// index project (.d2v) that our indexer made of a program stream, and a
// telecined film. Each source is a test pattern whose flashes and
// beeps coincide (made by Debian's ffmpeg), the job is written by
// road_job_file with the choices made at the window's controls and run
// headless with "start kill", and the movie is read back: the tracks chosen
// in their order and with their languages, every picture of the source,
// sound in step with the picture, the picture cropped and sized. Nothing is
// written beside the source.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "road/av_sync.h"
#include "road/road_fixture.h"

namespace tolvana::testing {

// An audio track of a source: its PID (transport streams; a program
// stream's tracks are numbered by ffmpeg: AC3 from 0x80, MPEG audio from
// 0xc0), codec, language and sound.
struct SourceTrack {
  int pid;
  const char* codec;
  const char* language;
  SyncTone tone;
};

struct MpegCase {
  const char* what;
  // Its extension chooses the kind of source: ts, m2t, trp, m2ts (Blu-ray's)
  // transport streams, mpg and vob program streams, m2v an elementary
  // stream whose tracks are files beside it (chosen as the job's audio
  // files), d2v our indexer's project of a program stream of the tracks,
  // with the tracks it demuxed chosen as the audio files.
  const char* source;
  const char* video;  // the video codec
  int videoPid;
  std::vector<SourceTrack> tracks;
  std::vector<std::string> choices;
  std::vector<int> movieTracks;  // the source's tracks the movie holds, in their order
  const char* movieAudio;        // the codecs of the movie's audio streams
  bool readOnlySource = false;   // the source lies in a folder nothing can be written into
  // The language of each of the movie's tracks as typed in the job's audio
  // options ("Audio Track Name 1", 2); none typed: "und".
  std::vector<std::string> languages = {};
  // The picture is 23.976 fps film telecined to 29.97 (in an elementary or
  // a program stream): by the pulldown flags (soft), or woven into the coded
  // frames (hard, as ffmpeg's telecine filter weaves them).
  enum class Telecine { None, Soft, Hard } film = Telecine::None;
};

inline std::ostream& operator<<(std::ostream& out, const MpegCase& c) { return out << c.what; }

// The pattern of a case's picture: 25 fps, or film at 24000/1001.
SyncPattern PatternOf(const MpegCase& c);

// Makes the source of a case at `path` (in its folder: also the audio files
// of an m2v, the program stream and the demuxed tracks of a d2v) and
// returns the choices that name its audio files ("Audio File 1=...").
std::vector<std::string> MakeMpegSource(const std::string& path, const MpegCase& c);

// A folder made read-only: mounted again read-only onto itself where the
// test may mount (as root, whom file modes do not stop), else by its mode.
class ReadOnlyFolder {
 public:
  void Make(const std::string& folder);
  void Undo();
  ~ReadOnlyFolder() { Undo(); }

 private:
  std::string folder_;
  bool mounted_ = false;
};

class MpegRoadTest : public ::testing::TestWithParam<MpegCase>, protected RoadFixture {
 protected:
  void SetUp() override { SetUpFolder(); }
  ReadOnlyFolder readOnly;
};

}  // namespace tolvana::testing
