#include "zone_log.h"

#include <cstdio>

namespace tolvana::hgavs {

std::vector<std::string> ZoneLog(int frames, const ZoneSettings& settings, const std::vector<Zone>& zones) {
  char text[256];
  std::snprintf(text, sizeof text, "HGAVSOptimizer: %d frames, KSTD %g, MIN %d, SENS %g, NUMZONES %zu", frames,
                settings.kstd, settings.shortest, settings.sens, settings.filters.size());
  std::vector<std::string> lines = {text};
  for (std::size_t i = 0; i < zones.size(); ++i) {
    const Zone& z = zones[i];
    std::snprintf(text, sizeof text, "zone %zu: frames %d-%d, grain %.2f, level %d ", i + 1, z.first, z.last, z.grain,
                  z.level);
    lines.push_back(text + settings.filters[z.level]);
  }
  return lines;
}

}  // namespace tolvana::hgavs
