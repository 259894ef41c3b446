#pragma once
// Soundout's outputs. A Soundout line of a script only records what it asks
// for; whoever plays the script as the script player (the VirtualDubMod
// stand-in) carries the recorded outputs out once the script is open:
//   output "cmd"   starts `executable` with the text prefilename [+ "filename"]
//                  + postfilename (split as a Windows command line, no shell)
//                  and pipes the sound into its standard input as a wave file;
//   output "wav"   writes `filename` as a wave file;
//   output "ogg", "flac", "mp2"
//                  encodes into `filename` through Debian's ffmpeg.
// Wave headers by `type`: 0 plain WAV, 1 WAV with the extensible format, 5
// Wave64. Samples by `format`: 0 16-bit, 1 24-bit, 2 32-bit, 3 32-bit float.
#include <cstdint>
#include <string>
#include <vector>

#include "frameserver/core/clip.h"

namespace tolvana::fs {

struct SoundoutRequest {
  ClipPtr clip;
  std::string output;  // "cmd", "wav", "ogg", "flac", "mp2"
  int type = 1;
  int format = 0;
  std::string executable;        // "cmd"
  std::string prefilename;       // "cmd"
  std::string postfilename;      // "cmd"
  bool nofilename = false;       // "cmd": the file name is not put on the command line
  std::string filename;          // as written
  std::string filePath;          // the file name resolved against the script's folder
  double vbrbitrate = 0;         // "ogg", kbit/s (0: not given)
  double compressionlevel = -1;  // "flac" (-1: not given)
  double bitrate = 0;            // "mp2", kbit/s (0: not given)
};

// Records one output (the Soundout function).
void RecordSoundout(SoundoutRequest request);
// The outputs recorded so far, in script order; the record is emptied.
std::vector<SoundoutRequest> TakeSoundoutRequests();

// Carries out one output. False with a message in `error` when the output
// is not known, the program or file cannot be started or written, or the
// program ends with an exit code other than 0.
bool CarryOutSoundout(const SoundoutRequest& request, std::string& error);

// The wave header that stands before `data_bytes` of samples of `vi`'s
// channels and rate in `sample_type`, for header type 0, 1 or 5 (empty for
// another type).
std::vector<std::uint8_t> SoundoutWaveHeader(int type, const VideoInfo& vi, SampleType sample_type,
                                             std::uint64_t data_bytes);
// The sample type of a Soundout format number (None for an unknown one).
SampleType SoundoutSampleType(int format);

}  // namespace tolvana::fs
