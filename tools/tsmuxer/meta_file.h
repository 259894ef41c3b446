#pragma once
// tsMuxeR's job file (m2ts.meta) as the program writes it: a MUXOPT line and
// one line per track, "<codec>, \"<file>\", <param>, <param>=<value>, ...".
#include <string>
#include <vector>

namespace tolvana::tsmuxer {

struct Track {
  std::string codec;  // V_MPEG4/ISO/AVC, V_MPEG-2, A_AC3, A_AAC, A_DTS, A_MP3, ...
  std::string file;
  std::string fps;          // fps=
  std::string language;     // lang=
  std::string timeshiftMs;  // timeshift= (ms; "0" or "" for none)
};

struct Meta {
  long long splitBytes = 0;  // --split-size=<n>MB / KB / GB
  std::vector<Track> tracks;
  std::vector<std::string> notes;  // what is accepted and ignored
};

// The lines of the file. False with a message in `error` for a line that
// names no file, a codec that is not muxed, or a file without tracks.
bool ReadMeta(const std::vector<std::string>& lines, Meta& meta, std::string& error);

}  // namespace tolvana::tsmuxer
