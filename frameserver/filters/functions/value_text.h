#pragma once
// Values as text, as String() and WriteFile write them.
#include <string>

#include "frameserver/core/value.h"

namespace tolvana::fs {

// Ints as "%d", floats as "%f" (six decimals), bools as "true"/"false",
// strings as they are. Throws ScriptError for clips, arrays and void.
std::string ValueToText(const Value& v);

// A number through a printf-style format with one conversion
// ("%5.2f", "%d", "%x", text around it, "%%" for a percent sign). The
// format is checked: anything but one conversion of a number is refused
// with a ScriptError, so no format text reaches printf unchecked.
std::string FormatNumber(double v, const std::string& format);

}  // namespace tolvana::fs
