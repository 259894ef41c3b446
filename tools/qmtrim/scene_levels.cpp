#include "scene_levels.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tolvana::qmtrim {

namespace {

struct Scene {
  int first = 0, frames = 0;
  double motion = 0;  // the mean motion of its frames after the first
};

// A scene starts at frame 0 and at a flagged frame whose predecessor is not
// flagged: heavy grain flags every frame of its stretch, and only the first
// of such a run is a cut. The cut frame's own motion is the difference across
// the cut, so it is left out of the scene's mean.
std::vector<Scene> Scenes(const std::vector<FrameStats>& frames) {
  std::vector<Scene> scenes;
  for (int n = 0; n < static_cast<int>(frames.size()); ++n) {
    if (n == 0 || (frames[n].sceneChange && !frames[n - 1].sceneChange)) scenes.push_back({n, 0, 0});
    Scene& s = scenes.back();
    if (s.frames > 0) s.motion += frames[n].motion;
    ++s.frames;
  }
  for (Scene& s : scenes)
    if (s.frames > 1) s.motion /= s.frames - 1;
  return scenes;
}

// Joins each scene shorter than `shortest` frames to the one before (the first
// to the one after); the joined scene's motion is the frame-weighted mean.
std::vector<Scene> JoinShortScenes(std::vector<Scene> scenes, int shortest) {
  std::vector<Scene> joined;
  auto weight = [](const Scene& s) { return std::max(s.frames - 1, 0); };
  auto join = [&](Scene& into, const Scene& s) {
    const int w = weight(into) + weight(s);
    into.motion = w ? (into.motion * weight(into) + s.motion * weight(s)) / w : 0;
    into.frames += s.frames;
  };
  for (const Scene& s : scenes) {
    if (!joined.empty() && (s.frames < shortest || joined.back().frames < shortest)) join(joined.back(), s);
    else joined.push_back(s);
  }
  return joined;
}

// The number of bounds at or below `motion`, each bound scaled by `factor`.
int LevelOf(double motion, const std::vector<double>& bounds, double factor) {
  int level = 0;
  for (double bound : bounds) level += motion >= bound * factor;
  return level;
}

}  // namespace

bool ReadStatfile(const std::string& path, std::vector<FrameStats>& frames, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  frames.clear();
  std::vector<bool> seen;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    std::istringstream fields(line);
    long frame = -1;
    double luma = 0, motion = 0, chroma = 0;
    int blocks = 0, cut = 0;
    if (!(fields >> frame >> luma >> motion >> chroma >> blocks >> cut) || frame < 0 || frame > 10000000 ||
        motion < 0 || (cut != 0 && cut != 1)) {
      error = path + " line " + std::to_string(number) + " is not a line of frame statistics";
      return false;
    }
    if (frame >= static_cast<long>(frames.size())) {
      frames.resize(frame + 1);
      seen.resize(frame + 1, false);
    }
    if (seen[frame]) {
      error = path + " holds frame " + std::to_string(frame) + " twice";
      return false;
    }
    seen[frame] = true;
    frames[frame] = {motion, cut == 1};
  }
  if (frames.empty()) {
    error = path + " holds no frame";
    return false;
  }
  const auto missing = std::find(seen.begin(), seen.end(), false);
  if (missing != seen.end()) {
    error = path + " lacks frame " + std::to_string(missing - seen.begin());
    return false;
  }
  return true;
}

bool ParseSteps(const std::string& text, std::vector<double>& steps) {
  steps.clear();
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string item = text.substr(start, comma - start);
    char* end = nullptr;
    const double value = std::strtod(item.c_str(), &end);
    if (item.empty() || *end != '\0' || !(value >= 0) || value > 1000) return false;
    steps.push_back(value);
    start = comma + 1;
  }
  return steps.size() == 7;
}

std::vector<LevelRun> SceneLevels(const std::vector<FrameStats>& frames, const LevelSettings& settings) {
  // Each step widens the band of one level: the bounds are their running sums.
  std::vector<double> bounds;
  double sum = 0;
  for (double step : settings.steps) bounds.push_back(sum += step);
  const double change = settings.change / 100;
  std::vector<LevelRun> runs;
  for (const Scene& s : JoinShortScenes(Scenes(frames), std::max(settings.unsaw, 2))) {
    int level = LevelOf(s.motion, bounds, 1);
    // A level changes only when the motion lies `change` beyond the bound it crosses.
    if (!runs.empty()) {
      const int before = runs.back().level;
      if (level > before) level = std::max(before, LevelOf(s.motion, bounds, 1 + change));
      if (level < before) level = std::min(before, LevelOf(s.motion, bounds, 1 - change));
    }
    if (!runs.empty() && runs.back().level == level) runs.back().frames += s.frames;
    else runs.push_back({s.first, s.frames, level});
  }
  return runs;
}

std::string TrimLine(const std::vector<LevelRun>& runs) {
  std::string line = "Cx=";
  for (std::size_t i = 0; i < runs.size(); ++i)
    line += (i ? "++C" : "C") + std::to_string(runs[i].level) + ".Trim(" + std::to_string(runs[i].first) + ",-" +
            std::to_string(runs[i].frames) + ")";
  return line;
}

}  // namespace tolvana::qmtrim
