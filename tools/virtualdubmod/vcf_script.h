#pragma once
// The mux forms of a VirtualDubMod job script (.vcf): the AVI opened for its
// video, a source, interleave delay and mode per stream block, the ISFT
// comment, and the save line of one file or of segments. The other lines of
// the script (comments, chapters, modes, filters of the video) are taken
// without effect.
#include <map>
#include <string>
#include <vector>

namespace tolvana::virtualdubmod {

struct VcfStream {
  std::string path;      // SetSource's file ("" for none)
  bool subtitle = false; // a text stream (0x00000301)
  int delayMs = 0;       // SetInterleave's last argument
};

struct VcfJob {
  std::string video;                  // VirtualDub.Open
  std::map<int, VcfStream> streams;   // by stream number
  std::string software;               // AddComment(..., "ISFT", text)
  std::string target;                 // SaveAVI / SaveSegmentedAVI
  long long segmentMb = 0;            // > 0: SaveSegmentedAVI's size
  bool saved = false;                 // a save line was read
  std::vector<std::string> ignored;   // the calls taken without effect
};

// Reads the script's lines; false with a message in `error` for a line that
// is no call of the script or a call with arguments that do not fit.
bool ReadVcf(const std::vector<std::string>& lines, VcfJob& job, std::string& error);

}  // namespace tolvana::virtualdubmod
