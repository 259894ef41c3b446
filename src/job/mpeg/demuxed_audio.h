#pragma once
// FindDemuxedAudio: which of the audio files DGIndex demuxed into workDir
// belong to the chosen tracks. Names are compared in lower case; a file
// counts when its extension is ac3, mpa, dts, wav, pcm, lpcm or mp2.
//   program streams: the name holds "t" + the track's number (the first two
//     characters of its item): "movie T80 3_2ch 448Kbps DELAY -16ms.ac3";
//   transport streams: the name holds "pid " + the track's PID written with
//     at least three hex digits: "movie PID 110 2_0ch 192Kbps DELAY 0ms.ac3".
// The last matching file in listing order is the track's.
#include <optional>
#include <string>
#include <vector>

namespace tolvana {

struct DemuxedAudio {
  std::optional<std::string> track1;  // file names as they are on disk
  std::optional<std::string> track2;
};
DemuxedAudio MatchDemuxedAudio(const std::vector<std::string>& names, bool transportStream,
                               const std::string& track1, const std::string& track2);

// Sets audioInput1 and audioInput2 from workDir for the job's source and
// logs each file's name and size.
void FindDemuxedAudio();

}  // namespace tolvana
