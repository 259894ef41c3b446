/*
 * Turns the lines of a settings file into a ZoneSettings in one pass and checks the whole
 * afterwards. Lines starting with "<" are collected in order as filter texts; the others are split
 * into key and value, and a table ties each numeric key to the variable that receives it. The zone
 * count is compared with the collected texts only after the last line, so NUMZONES may stand
 * before or after them.
 */
#include "zone_settings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/files/files.h"

namespace tolvana::hgavs {

namespace {

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A number from 0 to `limit`; whole when `whole`.
bool ParseNumber(const std::string& text, double limit, bool whole, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  // strtod must have used up the text, so "12x" fails, and NaN fails the range tests. The range is
  // checked before the cast to long, which is undefined for a value too large for it.
  return !text.empty() && *end == '\0' && value >= 0 && value <= limit && (!whole || value == static_cast<long>(value));
}

}  // namespace

bool ReadZoneSettings(const std::string& path, ZoneSettings& settings, std::string& error) {
  if (FileSize(path) < 0) {
    error = "cannot read " + path;
    return false;
  }
  const std::vector<std::string> lines = ReadTextLines(path);
  settings = ZoneSettings();
  std::vector<std::string> zones;
  // Read after the reset above, so an absent MIN keeps its default; -1 marks NUMZONES as not seen.
  double numZones = -1, shortest = settings.shortest;
  struct Numbered {
    const char* key;
    double* value;
    double limit;
    bool whole;
  };
  const Numbered numbered[] = {{"KSTD", &settings.kstd, 1e6, false},
                               {"SENS", &settings.sens, 1e6, false},
                               {"MIN", &shortest, 1e7, true},
                               {"NUMZONES", &numZones, 1e4, true}};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string where = path + " line " + std::to_string(i + 1);
    const std::string line = Trimmed(lines[i]);
    if (line.empty()) continue;
    if (line[0] == '<') {
      if (line.size() < 2 || line.back() != '>') {
        error = where + ": a zone line is \"<.Filter()>\", not \"" + line + "\"";
        return false;
      }
      zones.push_back(line.substr(1, line.size() - 2));
      continue;
    }
    // "MIN<125>" ends its key at the "<": keyEnd is 3, and the value "<125>" becomes "125" below.
    const std::size_t keyEnd = std::min(line.find_first_of(" \t<"), line.size());
    const std::string key = Upper(line.substr(0, keyEnd));
    std::string value = Trimmed(line.substr(keyEnd));
    if (value.size() >= 2 && value.front() == '<' && value.back() == '>')
      value = Trimmed(value.substr(1, value.size() - 2));
    if (key == "LOGFILE") settings.logFile = value;
    for (const Numbered& n : numbered) {
      if (key == n.key && !ParseNumber(value, n.limit, n.whole, *n.value)) {
        error = where + ": " + key + " takes a number, not \"" + value + "\"";
        return false;
      }
    }
  }
  if (zones.empty()) {
    error = path + " holds no zone line";
    return false;
  }
  if (numZones < 0) {
    error = path + " lacks NUMZONES";
    return false;
  }
  if (numZones < 1 || numZones > zones.size()) {
    error = path + ": NUMZONES " + std::to_string(static_cast<int>(numZones)) + " is not between 1 and the " +
            std::to_string(zones.size()) + " zone lines";
    return false;
  }
  // Surplus zone lines are dropped: NUMZONES 3 with five lines keeps the first three. At least one
  // stays, which ZoneLevel's clamp to levels - 1 relies on.
  zones.resize(static_cast<std::size_t>(numZones));
  settings.filters = zones;
  settings.shortest = static_cast<int>(shortest);
  return true;
}

}  // namespace tolvana::hgavs
