#pragma once
// What the DivX encoders are given: divx.conf, the saved codec state that
// avs2avi loads for the DivX codec (a 28-byte header and the DivX option
// string), and the argument string of DivX264. Both follow encodingModeCode.
#include <string>

namespace tolvana {

// Builds divxOptions and videoBitrate (in bit/s) for the mode code, writes
// workDir + "divx.conf" and renames it: movie.conf for the final passes'
// codes ("999", "1000", "1001", "998", "995"), resmovie.conf for the
// AutoResize sample's ("9990", "10000", "10010", "9980", "9950").
void BuildDivxOptions();
// Builds divxOptions and videoBitrate as BuildDivxOptions does, without
// writing divx.conf: what the window's command-line preview shows.
void ComposeDivxOptions();

// Builds divx264Options and videoBitrate (kbit/s) for the mode code: "1" the
// AutoResize sample, "2" one pass, "3" the first pass, "4" the second.
void BuildDivx264CommandLine();

// The 28 bytes before the option string of divx.conf.
std::string DivxConfHeader();

}  // namespace tolvana
