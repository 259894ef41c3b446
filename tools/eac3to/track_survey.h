#pragma once
// What eac3to tells of a file's tracks: one description a track ("E-AC3, 5.1
// channels, 48kHz", "DTS-HD Master Audio, 7.1 channels, 48kHz"), the start of
// each audio track against the video, and how a demux writes it out.
#include <string>
#include <vector>

namespace tolvana::eac3to {

struct Track {
  int number = 0;  // from 1, in the file's order
  int stream = 0;  // the stream's index in the file
  bool audio = false;
  std::string description;
  int channels = 0;
  long delayMs = 0;                       // the audio's start after the first video's start
  std::string extension;                  // of its demuxed file; "" for a track the demux leaves
  std::vector<std::string> writeOptions;  // ffmpeg's output options that write it
};

// The tracks of a file that libavformat reads; false with the reason in `error`.
bool SurveyTracks(const std::string& path, std::vector<Track>& tracks, std::string& error);

}  // namespace tolvana::eac3to
