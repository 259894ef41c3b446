#pragma once
// The folder of ours that holds what the indexers and demuxers of the source
// analysis write for one source (index projects, their logs, demuxed
// tracks), so that nothing is ever written into the source's own folder (a
// disc, a read-only share, a folder of the user's files):
//   $XDG_CACHE_HOME/tolvana/analysis/<key>/   (else ~/.cache/tolvana/analysis/<key>/)
// where <key> is made from the source's full path, size and modification
// time, so that another or a changed source gets a folder of its own.
#include <string>

namespace tolvana {

// The folder of the source, ending with "/"; "" when the source cannot be
// read or neither XDG_CACHE_HOME nor HOME names a cache.
std::string AnalysisFolderOf(const std::string& source);

// The same folder made ready for a tool of this analysis: created, and
// emptied of what an earlier analysis of the source left, so that only what
// this run writes is read. "" (with `error` saying why) when it cannot be.
std::string FreshAnalysisFolderOf(const std::string& source, std::string& error);

}  // namespace tolvana
