#pragma once
// The scripts around the zones: the analysis script that returns the clip
// at the zone tag "#@", and the movie script that plays each zone through
// its level's filter there.
#include <string>
#include <vector>

#include "zones.h"

namespace tolvana::hgavs {

// The index of the first line holding the zone tag "#@"; -1 when none does.
int ZoneTagLine(const std::vector<std::string>& lines);

// The lines up to and including the tag's, then "last": the clip at the tag.
// Without a tag, all the lines.
std::vector<std::string> AnalysisScript(const std::vector<std::string>& lines);

// The lines with the tag and what follows it on its line replaced by
//   #@ zones chosen by HGAVSOptimizer: <count>
//   hgavs_clip = last
//   hgavs_clip.Trim(0,-250).RemoveGrain(1) ++ hgavs_clip.Trim(250,-250).Deen()
// (each zone's frames with its level's filter text appended); without a
// tag, these lines follow the last line.
std::vector<std::string> ZonedScript(const std::vector<std::string>& lines, const std::vector<Zone>& zones,
                                     const std::vector<std::string>& filters);

}  // namespace tolvana::hgavs
