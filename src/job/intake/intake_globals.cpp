#include "job/intake/intake_globals.h"

namespace tolvana {

std::string audioInput1;
std::string dgindexInputName;
std::string dvdIfoPath;

std::string d2vWidthText;
std::string d2vHeightText;

}  // namespace tolvana
