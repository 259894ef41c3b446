#pragma once
// The zone optimiser: with "Enable HGAVS", HGAVSOptimizer splits the movie
// into zones and gives each zone one of the filter levels of the chosen
// QMtrim level script. The job writes a first script (hgmovie.avs, or
// hgmovieres.avs for the AutoResize sample) with the zone tag "#@" where
// the filters go, the parameters par.txt, and runs the optimiser hidden; its
// result hgavsmovie.avs, with the sizes of the width choice put in, becomes
// movie.avs or resmovie.avs.
#include <string>
#include <vector>

namespace tolvana {

// par.txt for the level script's lines: the log file, the optimiser's
// settings, the number of zones (one above the highest level tag of the
// last tagged line), a zone line "<." + filter + ">" per level-script line
// and VirtualDubMod's path (999 blanks when there is none).
std::vector<std::string> ZoneParameterLines(const std::string& logFile, const std::vector<std::string>& levelScriptLines,
                                            const std::string& virtualDubModPath);

// A first script's line with its "#test4" and "#filter2start" tags made the zone tag "#@".
std::string WithZoneTag(const std::string& line);

// The final encode's script movie.avs.
void RunZoneOptimizer();
// The AutoResize sample's script resmovie.avs, ending in the sample selection.
void RunZoneOptimizerForSizeTest();

}  // namespace tolvana
