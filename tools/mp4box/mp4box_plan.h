#pragma once
// The MP4Box command lines the program writes, read into what to do:
// the inputs with their options, the chapters, the device brands, the
// split size, the frame rate of raw streams, the new file, or the raw
// extraction of one track.
#include <string>
#include <vector>

namespace tolvana::mp4box {

struct Input {
  std::string path;
  int track = 0;                     // "#N": the N-th track of the file; 0 = every track
  std::string aspect;                // ":par=" value, taken as the display aspect
  std::string language;              // ":lang="
  std::string delayMs;               // ":delay="
  std::vector<std::string> ignored;  // options that are accepted and not honoured
};

struct Plan {
  std::vector<Input> inputs;
  std::string chapters;            // -chap
  std::string format = "mp4";      // "ipod" with -ipod, "psp" with -psp
  std::string brand;               // -brand, without its ":version"
  long long splitKb = 0;           // -splits
  std::string fps = "25";          // -fps
  std::string newFile;             // -new
  int rawTrack = 0;                // -raw N
  std::string rawFile;             // the file whose track -raw extracts
  std::vector<std::string> notes;  // what is accepted and ignored, for standard error
};

// False with a message in `error` when the arguments ask for nothing that
// can be done (no -new and no -raw, an option without its value, ...).
bool ReadArguments(const std::vector<std::string>& arguments, Plan& plan, std::string& error);

// One input argument: "file[#N][:opt=value]...".
Input ReadInput(const std::string& argument);

}  // namespace tolvana::mp4box
