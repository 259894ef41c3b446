#pragma once
// The job script ("muxavi") that AVI-Mux GUI runs: CLEAR, LOAD <file>,
// SELECT FILE <n>, ADD VIDEOSOURCE, SET INPUT OPTIONS, SET OUTPUT OPTIONS,
// SET OPTION <option>, WITH <prefix> ... END WITH (the lines between are
// that prefix's options, nested), START <output>.
#include <string>
#include <vector>

namespace tolvana::avimuxgui {

struct MuxaviRun {
  std::vector<std::string> files;   // loaded, in order
  int videoFile = -1;               // the file of the video source (index into files)
  bool allAudio = true;             // ALL AUDIO 1: every other loaded file gives its audio
  bool openDml = true;              // OPENDML 1
  bool numbering = false;           // NUMBERING ON
  long long maxFileMb = 0;          // MAXFILESIZE ON <mb>; 0 OFF
  std::vector<std::string> audioNames;  // AUDIO NAME <n> <name>, by n from 1
  std::string output;               // START <file>
  std::vector<std::string> ignored; // options taken without effect
};

// Reads the script's lines; each START ends a run. False with a message in
// `error` for a line that is no command of the script.
bool ReadMuxavi(const std::vector<std::string>& lines, std::vector<MuxaviRun>& runs, std::string& error);

}  // namespace tolvana::avimuxgui
