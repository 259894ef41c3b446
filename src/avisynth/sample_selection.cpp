#include "avisynth/sample_selection.h"

#include "platform/ini/settings_values.h"

namespace tolvana {

std::vector<std::string> ComptestFunctionLines() {
  return {"function Comptest(clip c, float percent)", "{", "frange=floor(14./(percent/100.))",
          "Return SelectRangeEvery(c, frange, 14)", "}"};
}

std::vector<std::string> ComptestCallLines(bool customPercent, const std::string& percentText) {
  if (!customPercent) return {"Comptest(last,5)"};
  if (ReadDecimalNumber(percentText) == 100.0f) return {};
  return {"Comptest(last," + percentText + ")"};
}

}  // namespace tolvana
