#pragma once
// A DivX codec state (divx.conf, movie.conf, resmovie.conf): the 28-byte
// header and the DivX option string, read into the settings of the MPEG-4
// ASP encode that stands in for the DivX codec.
#include <string>

#include "xvid_settings.h"

namespace tolvana::divx {

// Reads the bytes of a conf file: the header (bytes 8 to 11 "divx") and the
// options after it into `settings` (rate control, VBV, pass folder, preset,
// pixel aspect, quarter pixel, GMC, B-frames, quantisation and matrix,
// key interval, interlace); switches without an MPEG-4 ASP meaning are
// listed in settings.ignored. False with the reason.
bool ReadConf(const std::string& bytes, xvid::Settings& settings, std::string& error);

}  // namespace tolvana::divx
