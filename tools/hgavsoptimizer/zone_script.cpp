#include "zone_script.h"

namespace tolvana::hgavs {

namespace {

constexpr const char* kZoneTag = "#@";

std::string SplicedZones(const std::vector<Zone>& zones, const std::vector<std::string>& filters) {
  std::string line;
  for (const Zone& z : zones) {
    if (!line.empty()) line += " ++ ";
    line += "hgavs_clip.Trim(" + std::to_string(z.first) + ",-" + std::to_string(z.last - z.first + 1) + ")" +
            filters[z.level];
  }
  return line;
}

}  // namespace

int ZoneTagLine(const std::vector<std::string>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(kZoneTag) != std::string::npos) return static_cast<int>(i);
  return -1;
}

std::vector<std::string> AnalysisScript(const std::vector<std::string>& lines) {
  const int tag = ZoneTagLine(lines);
  if (tag < 0) return lines;
  std::vector<std::string> analysis(lines.begin(), lines.begin() + tag + 1);
  analysis.push_back("last");
  return analysis;
}

std::vector<std::string> ZonedScript(const std::vector<std::string>& lines, const std::vector<Zone>& zones,
                                     const std::vector<std::string>& filters) {
  const int tag = ZoneTagLine(lines);
  // What stands before the tag on its line stays.
  const std::string before = tag < 0 ? "" : lines[tag].substr(0, lines[tag].find(kZoneTag));
  const std::vector<std::string> zoned = {
      before + kZoneTag + " zones chosen by HGAVSOptimizer: " + std::to_string(zones.size()), "hgavs_clip = last",
      SplicedZones(zones, filters)};
  std::vector<std::string> script(lines.begin(), tag < 0 ? lines.end() : lines.begin() + tag);
  script.insert(script.end(), zoned.begin(), zoned.end());
  if (tag >= 0) script.insert(script.end(), lines.begin() + tag + 1, lines.end());
  return script;
}

}  // namespace tolvana::hgavs
