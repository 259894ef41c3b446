#pragma once
// Audio and video sync, measured on a test pattern: the picture flashes
// white and every audio track beeps at the same moments, a few times at
// uneven gaps. A source is made with the pattern (MakeSyncSource, or the
// lavfi graphs for a source of one's own), the job runs, and MeasureAvSync
// reads the movie back: the time of each flash from the decoded frames, of
// each beep from the decoded samples, both on the container's clock, so a
// delay the job lost or added shows as the offset between them.
#include <string>
#include <vector>

namespace tolvana::testing {

struct SyncPattern {
  int width = 640;  // the frame, bars included
  int height = 480;
  int bars = 60;  // black rows above and below the picture, which the job crops away; the flash stays inside
  int rateNum = 25;
  int rateDen = 1;
  int frames = 249;
};

// The flashes of a pattern: the frame numbers where they start (each lasts
// FlashFrames frames) and their times in seconds. A beep starts at each
// flash's time and lasts as long.
std::vector<int> FlashStarts(const SyncPattern& pattern);
int FlashFrames(const SyncPattern& pattern);
double FrameSeconds(const SyncPattern& pattern, int frame);

// The lavfi graph (for ffmpeg's -f lavfi -i) of the pattern's picture.
std::string SyncPictureGraph(const SyncPattern& pattern);

// One audio track of the pattern: a stereo tone of `frequency` Hz that
// beeps with the flashes. `lateMs` makes the track start that much after the
// video in the container, its beeps still with the flashes, as a broadcast
// whose audio begins late; `shiftMs` moves the beeps themselves later, a
// source out of sync by that much.
struct SyncTone {
  int sampleRate = 48000;
  int frequency = 1000;
  int lateMs = 0;
  int shiftMs = 0;
};

// The lavfi graph of a track's sound from its own first sample on (the
// container's start offset of a late track is ffmpeg's -itsoffset, which
// MakeSyncSource gives).
std::string SyncToneGraph(const SyncPattern& pattern, const SyncTone& tone);

// A source of the pattern with its tracks in order (video, then the tones),
// made by Debian's ffmpeg with `output` (codecs, muxer options) before the
// path; the container follows the path's extension unless `output` says.
void MakeSyncSource(const std::string& path, const SyncPattern& pattern, const std::vector<SyncTone>& tones,
                    const std::vector<std::string>& output);

// What the movie shows: the flash and beep times found, and each flash's
// offset to the nearest beep in ms (positive: the sound comes late).
struct SyncReading {
  std::string error;  // "" when both streams were read
  std::vector<double> flashes;
  std::vector<double> beeps;
  std::vector<double> offsetsMs;
  double meanMs = 0;
  double worstMs = 0;  // the offset furthest from zero
};

// The sync of the first video stream against the `audioTrack`th audio
// stream (from 0) of a file.
SyncReading MeasureAvSync(const std::string& path, int audioTrack = 0);

}  // namespace tolvana::testing
