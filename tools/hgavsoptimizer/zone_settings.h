#pragma once
// The settings the job writes for the zone optimiser in par.txt: the log
// file, the scene-change and zone-length rules, the grain sensitivity and
// the filter text of each zone level.
#include <string>
#include <vector>

namespace tolvana::hgavs {

struct ZoneSettings {
  std::string logFile;               // LOGFILE; "" writes no log
  double kstd = 500;                 // KSTD: a scene change lies KSTD/100 standard deviations beyond the zone's mean
  int shortest = 125;                // MIN: a zone shorter than this many frames joins its neighbour
  double sens = 50;                  // SENS: percent of the grain estimate that counts towards the level
  std::vector<std::string> filters;  // the first NUMZONES zone texts: level k's is filters[k]
};

// Reads par.txt: "KEY <value>" lines (blanks between key and "<" optional,
// NUMZONES also without brackets) and one "<.Filter()>" line per level, whose
// text between "<" and ">" is kept as it is. KSTD, MIN and SENS keep their
// defaults when absent; VIRTUALDUBMODPATH and unknown keys are passed over.
// False with `error` when the file cannot be read, a number is not one,
// NUMZONES is missing, 0 or more than the zone lines, or there is no zone line.
bool ReadZoneSettings(const std::string& path, ZoneSettings& settings, std::string& error);

}  // namespace tolvana::hgavs
