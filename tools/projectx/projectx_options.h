#pragma once
// The command line of the ProjectX stand-in:
//   ProjectX.jar [-log] [-id <pid>,<pid>,...] [-ini <file>] -out <folder> <stream>
// PIDs are hexadecimal, with or without "0x".
#include <string>
#include <vector>

namespace tolvana::projectx {

struct Options {
  bool log = false;
  std::vector<int> pids;  // the streams to demux; empty: the first video and every audio stream
  std::string ini;        // a settings file of ProjectX's own, "" none
  std::string out;        // the folder the files go to
  std::string source;
};

// False with the reason in `error` for a command line it cannot take.
bool ReadOptions(const std::vector<std::string>& arguments, Options& options, std::string& error);

}  // namespace tolvana::projectx
