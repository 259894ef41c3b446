#pragma once
// The two runs of the indexer: the index of the whole input (the project
// and the demuxed audio), and the preview, which only lists the streams.
#include <string>

#include "tools/dgindex/dgindex_options.h"

namespace tolvana::dgindex {

// Writes <base>.d2v and the audio asked for. Returns the exit code: 0 done,
// 1 failed (with the reason on standard error).
int IndexSource(const Options& options);

// Writes the log of the input's streams: the folder of the output base +
// the input's name without its extension + "log".
int PreviewSource(const Options& options);

// The path of that log.
std::string PreviewLogPath(const Options& options);

}  // namespace tolvana::dgindex
