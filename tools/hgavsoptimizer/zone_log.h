#pragma once
// The log of a run (LOGFILE): what it measured and the zones it chose.
#include <string>
#include <vector>

#include "zone_settings.h"
#include "zones.h"

namespace tolvana::hgavs {

// A header with the clip's frame count and the settings, then one line per zone:
//   zone 2: frames 250-499, grain 9.84, level 7 .FFT3DFilter(sigma=8)
std::vector<std::string> ZoneLog(int frames, const ZoneSettings& settings, const std::vector<Zone>& zones);

}  // namespace tolvana::hgavs
