#pragma once
// The numbered file sequence of an MPEG source: a recording split into files
// whose base names end in a number (VTS_01_1.VOB, VTS_01_2.VOB, ...) is read
// as one stream, starting at the named file and going on with the next
// numbers for as long as such files exist.
#include <string>
#include <vector>

namespace tolvana::mpeg {

// The named file, then the files whose base names carry the following
// numbers (the same width of digits, the same extension), found without
// regard to case, up to the first number that is missing. A name without
// a number at the end of its base name is a sequence of one.
std::vector<std::string> NumberedFileSequence(const std::string& first);

}  // namespace tolvana::mpeg
