#pragma once
// Tiny media made at test time with Debian's ffmpeg (lavfi testsrc and sine),
// and running programs of the program folder with their output captured.
#include <string>
#include <vector>

namespace tolvana::testing {

struct MediaSpec {
  std::string file;                 // file name, its extension choosing the container
  std::string rate;                 // frame rate for testsrc: "25", "24000/1001", "30000/1001"
  std::string aspect;               // display aspect: "4:3" or "16:9"; "" for an audio-only file
  int audio_tracks = 0;             // 0, 1 or 2 sine tracks
  std::vector<std::string> codecs;  // codec and format arguments for the output
  int frames = 24;                  // frames of video (the sound lasts as long)
};

struct RunResult {
  int code = -1;    // exit code, 128 + n for signal n, -1 when it did not start
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs argv (argv[0] a path or a name on PATH) in `folder` ("" keeps the
// current one), standard input the null device.
RunResult Run(const std::vector<std::string>& argv, const std::string& folder = "");

// Makes folder + spec.file. False, with ffmpeg's messages in `error`, on failure.
bool MakeMedia(const MediaSpec& spec, const std::string& folder, std::string& error);

// The program folder under test ($TOLVANA_DIST) + `relative`.
std::string DistPath(const std::string& relative);

// The streams of a file as ffprobe lists them, one per stream in order:
// "mpeg4,video,320,240", "mp3,audio" and so on.
std::vector<std::string> StreamsOf(const std::string& path);

}  // namespace tolvana::testing
