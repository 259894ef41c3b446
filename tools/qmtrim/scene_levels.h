#pragma once
// The filter level (0 to 7) of each scene of a clip, from the per-frame
// statistics QMwritefile writes (frame, luma, motion, chroma motion, moving
// blocks, scene change), and the trim line that plays each run of frames
// through the clip of its level (C0 to C7).
#include <string>
#include <vector>

namespace tolvana::qmtrim {

struct FrameStats {
  double motion = 0;         // mean absolute luma difference from the frame before
  bool sceneChange = false;  // the moving-block share exceeded thSCD2
};

struct LevelSettings {
  std::vector<double> steps;  // the seven widths between the levels' motion bounds
  int unsaw = 0;              // scenes shorter than this many frames join the one before
  double change = 0;          // percent beyond a bound the motion must lie to change level
};

struct LevelRun {
  int first = 0, frames = 0, level = 0;
};

// Reads a statfile: one line per frame, the frame number first. Fills
// `frames` indexed by frame number; false with `error` when a line cannot be
// read, a frame number repeats, or a frame between 0 and the last is missing.
bool ReadStatfile(const std::string& path, std::vector<FrameStats>& frames, std::string& error);

// "a,b,c,d,e,f,g": seven numbers, none negative. False when it is not.
bool ParseSteps(const std::string& text, std::vector<double>& steps);

// The runs of frames at one level, in frame order, covering every frame.
std::vector<LevelRun> SceneLevels(const std::vector<FrameStats>& frames, const LevelSettings& settings);

// "Cx=C0.Trim(0,-50)++C5.Trim(50,-50)": the clip the scripts play.
std::string TrimLine(const std::vector<LevelRun>& runs);

}  // namespace tolvana::qmtrim
