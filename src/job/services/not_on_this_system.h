#pragma once
// What this system cannot have, whatever is built: the VFW codecs, which
// exist only on the system the program was first made for (their stand-ins
// are src/not_built/not_on_this_system.cpp). They stay in the
// codec lists and say so when chosen or run.

namespace tolvana {

inline constexpr const char* VfwNotOnThisSystemText = "VFW codecs are not available on this system";

}  // namespace tolvana
