#pragma once
// The final move of a finished file into the output folder.
#include <string>

namespace tolvana {

// Moves workFile to outputDir + finalName, or to outputDir + "<date>_" +
// finalName when that name is taken (<date>: seconds since 1970-01-01 local
// time). Never replaces a file; a failed rename leaves workFile where it is
// and returns false.
// movedTo, when given, receives the path the file has now.
bool MoveToOutputFolder(const std::string& workFile, const std::string& finalName, std::string* movedTo = nullptr);

// The name under which a muxer that writes straight into the output folder
// is to write: finalName while neither it nor firstPartName (the name of a
// split output's first part, when there is one) is in
// outputDir, otherwise the dated name of MoveToOutputFolder.
std::string FreeOutputName(const std::string& finalName, const std::string& firstPartName = "");

}  // namespace tolvana
