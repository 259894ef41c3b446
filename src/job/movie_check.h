#pragma once
// The last word on a muxed movie before a job may say "Encoding finished":
// the movie is in the output folder, holds the video and the audio streams
// the job chose, plays to its end, and, for a movie made to fill a size, lies
// within the size window the job computed. Anything else fails the job.
#include <string>

namespace tolvana {

// What ffmpeg reads of a movie: its streams and how far its packets reach.
struct MovieReading {
  int videoStreams = 0;
  int audioStreams = 0;
  double seconds = 0;  // the time of the last packet read, 0 when none
};

// Reads the lines ffmpeg prints when it copies a movie to nothing.
MovieReading ReadMovieLines(const std::string& printed);

// The audio streams the job's choices ask for: none, one a chosen track,
// and for "All Audio Tracks" every track the source analysis listed.
int ChosenAudioStreams();

// Checks muxedMoviePath; a job without it (split or not muxed) is not checked.
void CheckFinalMovie();

}  // namespace tolvana
