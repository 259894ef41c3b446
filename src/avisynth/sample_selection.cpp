#include "avisynth/sample_selection.h"

#include <algorithm>
#include <cmath>

#include "platform/ini/settings_values.h"

namespace tolvana {

namespace {

constexpr int runFrames = 14;        // the frames of one run
constexpr float defaultPercent = 5;  // "Comptest(last,5)"

}  // namespace

std::vector<std::string> ComptestFunctionLines() {
  return {"function Comptest(clip c, float percent)", "{", "frange=floor(14./(percent/100.))",
          "Return SelectRangeEvery(c, frange, 14)", "}"};
}

std::vector<std::string> ComptestCallLines(bool customPercent, const std::string& percentText) {
  if (!customPercent) return {"Comptest(last,5)"};
  if (ReadDecimalNumber(percentText) == 100.0f) return {};
  return {"Comptest(last," + percentText + ")"};
}

int ComptestFrameCount(int frames, bool customPercent, const std::string& percentText) {
  const float percent = customPercent ? ReadDecimalNumber(percentText) : defaultPercent;
  if (ComptestCallLines(customPercent, percentText).empty()) return frames;
  // The script's arithmetic is in single precision.
  const double stretch = std::floor(static_cast<float>(runFrames) / (percent / 100.0f));
  if (!(stretch > runFrames)) return frames;
  // A percentage of 0: one run at the start.
  if (std::isinf(stretch)) return std::min(frames, runFrames);
  const double stretches = std::floor(frames / stretch);
  const double rest = frames - stretches * stretch;
  return static_cast<int>(stretches * runFrames + std::min<double>(runFrames, rest));
}

}  // namespace tolvana
