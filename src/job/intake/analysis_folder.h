#pragma once
// The folder of ours where the analysis of a source keeps what its tools
// write (index projects, their logs, demuxed tracks), since nothing is ever
// written into the source's own folder:
//   $XDG_CACHE_HOME/tolvana/analysis/<source name>-<key>/   (else ~/.cache/...)
// one per source, keyed by its full path, size and modification time. Each
// analysis empties it first, so that only what this analysis wrote is read.
#include <string>

namespace tolvana {

// Makes (or empties) the folder of `source` and returns it with its final
// "/"; "" when there is no cache folder or it cannot be made.
std::string FreshSourceAnalysisFolder(const std::string& source);

}  // namespace tolvana
