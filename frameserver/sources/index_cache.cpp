/*
 * Finds a usable FFMS2 index for a source or builds one. OpenIndex first tries what was kept
 * through ReadIndex, which answers each failure with nullptr, so a missing, unreadable or
 * mismatched index leads on to MakeIndex. A source that cannot be opened or indexed throws
 * ScriptError there. KeepIndex then writes the new index, and a failed write is not reported: the
 * caller still gets the index in memory.
 */
#include "frameserver/sources/index_cache.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "frameserver/core/script_error.h"
#include "frameserver/sources/ffms_error.h"
#include "platform/files/files.h"

namespace tolvana::fs {

namespace {

namespace stdfs = std::filesystem;

// True when every audio track of the index has been indexed.
bool HasAudio(FFMS_Index* index) {
  // An audio track left out of indexing is still listed in the index, but with no frames. A source
  // without audio tracks passes, so its index serves requests with audio too.
  int tracks = FFMS_GetNumTracks(index);
  for (int t = 0; t < tracks; ++t) {
    FFMS_Track* track = FFMS_GetTrackFromIndex(index, t);
    if (FFMS_GetTrackType(track) == FFMS_TYPE_AUDIO && FFMS_GetNumFrames(track) == 0) return false;
  }
  return true;
}

IndexPtr ReadIndex(const std::string& path, const std::string& source, bool with_audio) {
  if (path.empty() || access(path.c_str(), R_OK) != 0) return nullptr;
  FfmsError error;
  IndexPtr index(FFMS_ReadIndex(path.c_str(), error.get()));
  if (!index) return nullptr;
  FfmsError mismatch;
  // The name of a cache file chosen by the script says nothing about the source, so the index
  // itself has to be matched against it.
  if (FFMS_IndexBelongsToFile(index.get(), source.c_str(), mismatch.get()) != 0) return nullptr;
  if (with_audio && !HasAudio(index.get())) return nullptr;
  return index;
}

IndexPtr MakeIndex(const std::string& source, bool with_audio) {
  FfmsError error;
  FFMS_Indexer* indexer = FFMS_CreateIndexer(source.c_str(), error.get());
  if (!indexer) throw ScriptError("cannot open \"" + source + "\": " + error.text());
  // Must come before FFMS_DoIndexing2, since FFMS2 leaves audio tracks out unless told to index
  // them.
  if (with_audio) FFMS_TrackTypeIndexSettings(indexer, FFMS_TYPE_AUDIO, 1, 0);
  // FFMS_DoIndexing2 frees the indexer, whatever the outcome.
  IndexPtr index(FFMS_DoIndexing2(indexer, FFMS_IEH_IGNORE, error.get()));
  if (!index) throw ScriptError("cannot index \"" + source + "\": " + error.text());
  return index;
}

// Written under a name of its own first, so that a reader never sees half an
// index when two programs index the same source at once.
void KeepIndex(FFMS_Index* index, const std::string& path) {
  std::error_code ec;
  stdfs::create_directories(stdfs::path(path).parent_path(), ec);
  std::string partial = path + "." + std::to_string(getpid()) + ".partial";
  FfmsError error;
  if (FFMS_WriteIndex(partial.c_str(), index, error.get()) == 0) {
    // The partial file is in the same folder as the index, so the rename replaces an older index
    // in one step. If writing or renaming fails, the partial file is removed below.
    if (std::rename(partial.c_str(), path.c_str()) == 0) return;
  }
  std::remove(partial.c_str());
}

}  // namespace

std::string IndexCacheFolder() {
  const std::string folder = UserCacheFolder();
  return folder.empty() ? "" : folder + "ffindex/";
}

std::string CachedIndexPath(const std::string& source, bool with_audio) {
  const std::string key = FileStateKey(source);
  const std::string folder = IndexCacheFolder();
  if (key.empty() || folder.empty()) return "";
  std::error_code ec;
  stdfs::path full = stdfs::weakly_canonical(stdfs::absolute(source), ec);
  if (ec) full = stdfs::absolute(source);
  return folder + full.filename().string() + "-" + key + (with_audio ? "-av" : "-v") + ".ffindex";
}

IndexPtr OpenIndex(const IndexRequest& request) {
  InitFfms();
  if (!request.cache) return MakeIndex(request.source, request.with_audio);

  if (!request.cache_file.empty()) {
    if (IndexPtr index = ReadIndex(request.cache_file, request.source, request.with_audio)) return index;
    IndexPtr index = MakeIndex(request.source, request.with_audio);
    KeepIndex(index.get(), request.cache_file);
    return index;
  }
  // An index with the audio serves a video-only request as well.
  std::string with_audio = CachedIndexPath(request.source, true);
  // With an empty path ReadIndex returns nullptr at once, so without a cache folder the index is
  // made in memory and not kept.
  if (IndexPtr index = ReadIndex(with_audio, request.source, true)) return index;
  std::string path = request.with_audio ? with_audio : CachedIndexPath(request.source, false);
  if (!request.with_audio)
    if (IndexPtr index = ReadIndex(path, request.source, false)) return index;
  IndexPtr index = MakeIndex(request.source, request.with_audio);
  if (!path.empty()) KeepIndex(index.get(), path);
  return index;
}

}  // namespace tolvana::fs
