#pragma once
// The command line of the MPEG-2 indexer as the program writes it:
//   -FO=0          honour the pulldown flags (the only field operation built)
//   -OM=<0|1|2>    demux no audio, the listed tracks, every audio track
//   -TN=<ids>      program streams: the tracks to demux, hex ids (80,c0)
//   -AP=<pids>     transport streams: the audio PIDs to demux, hex
//   -VP=<pid>      transport streams: the video PID, hex
//   -YR=<1|2>      PC or TV scale (written into the project)
//   -AIF=[file]    the input, and the files numbered after it
//   -OF=[base]     the output: base.d2v and the demuxed audio beside it
//   -preview       only the log of the input's streams, base folder + input name + ".log"
//   -exit, -minimize  (the indexer never waits for a user; accepted)
// A bracketed value may arrive split at its blanks (a parameter text split
// as Windows splits it): the pieces up to the one that ends in "]" are
// joined again.
#include <optional>
#include <string>
#include <vector>

namespace tolvana::dgindex {

struct Options {
  int outputMethod = 0;
  std::vector<int> tracks;  // -TN
  std::vector<int> audioPids;
  std::optional<int> videoPid;
  int yuvRgbScale = 2;
  std::string input;
  std::string outputBase;
  bool preview = false;
};

// False with `error` for a switch that is unknown, malformed, or asks for
// what is not built.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error);

}  // namespace tolvana::dgindex
