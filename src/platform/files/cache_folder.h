#pragma once
// Our cache folder, where what we make of a source is kept (FFMS2 indexes,
// the analyses of sources), never beside the source itself.
#include <string>

namespace tolvana {

// $XDG_CACHE_HOME/tolvana/ (else ~/.cache/tolvana/), with its final "/";
// "" when neither variable gives a folder.
std::string TolvanaCacheFolder();

// "<name>-<16 hex digits>": the file's name and a key of its full path,
// size and modification time, so that a changed or replaced file gets
// another name; "" when the file cannot be read.
std::string FileCacheName(const std::string& path);

}  // namespace tolvana
