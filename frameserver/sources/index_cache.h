#pragma once
// The FFMS2 index of a source: read from where it was kept, or made and kept.
// Indexes are never written into the source's folder: unless a script names
// its own cache file, they live in our cache folder,
//   $XDG_CACHE_HOME/tolvana/ffindex/   (else ~/.cache/tolvana/ffindex/),
// one file per source, named after the source and keyed by its full path,
// size and modification time, so a changed or replaced source is indexed anew.
#include <ffms.h>

#include <memory>
#include <string>

namespace tolvana::fs {

struct IndexDeleter {
  void operator()(FFMS_Index* index) const { FFMS_DestroyIndex(index); }
};
using IndexPtr = std::unique_ptr<FFMS_Index, IndexDeleter>;

struct IndexRequest {
  std::string source;       // the source file (an existing file)
  bool with_audio = false;  // audio tracks indexed too
  bool cache = true;        // false: index in memory, keep nothing
  std::string cache_file;   // "" for our cache folder, else the index file to use
};

// The index. Throws ScriptError with FFMS2's text when indexing fails.
IndexPtr OpenIndex(const IndexRequest& request);

// Our cache folder ("" when neither XDG_CACHE_HOME nor HOME is set).
std::string IndexCacheFolder();
// The index file for a source in our cache folder ("" when the source cannot be read).
std::string CachedIndexPath(const std::string& source, bool with_audio);

}  // namespace tolvana::fs
