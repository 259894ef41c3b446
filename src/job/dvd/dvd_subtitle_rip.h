#pragma once
// The DVD subtitles of a job (job thread): the chosen subtitle streams of
// the chosen program chain ripped by VSRip (or the VobSub library's route,
// "Use VobSub.dll") into a VobSub pair named after the final name, which
// the mux takes.
#include <string>
#include <vector>

namespace tolvana {

// The six lines of para.lst for a subtitle mode: 1 the first chosen track,
// 2 both chosen tracks, 3 all subtitle tracks ("ALL"). The tracks are the
// item indexes of the subtitle combos (0 = "NONE", so stream n is item n + 1).
std::vector<std::string> ParameterListLines(const std::string& ifo, const std::string& work, int pgc, int mode,
                                            int track1Index, int track2Index);

// Rips the subtitles for the mode into workDir VTS.idx and VTS.sub (sizing
// subtitleSizeBytes by the .sub), and names them after the final name. The
// job fails when the rip leaves no pair, with VSRip's reason.
void RipVobSubSubtitles(int subtitleMode);

}  // namespace tolvana
