#pragma once
// The option text of one xvid_encraw run, built from the XviD working
// profile, the mode code, the window's XviD controls and what AutoResize and
// the quantizer search found. Callers append the input, "-type 2", the
// container switch and the output.
#include <string>

namespace tolvana {

// Sets xvidOptions (and qualityQuantizer for the mode code "995"). The text
// begins with a blank; most options are written only when the profile's
// value differs, as text, from xvid_encraw's default.
void BuildXvidCommandLine();

// The pixel aspect of an anamorphic DVD-sized encode: "40:33", "16:11",
// "10:11", "12:11" by sourceAspect and 480 or 576 lines; "1:1" for an aspect
// other than 16:9 and 4:3; "" for a 16:9 or 4:3 picture of another height.
std::string DvdPixelAspect(const std::string& aspect, const std::string& height);

// The matrix file that the matrix choice "AUTO" gives (the MPEG default
// matrices), in appDir + "profiles/XviD-profiles/matrix/".
constexpr const char* xvidDefaultMatrix = "MPEG.xcm";

}  // namespace tolvana
