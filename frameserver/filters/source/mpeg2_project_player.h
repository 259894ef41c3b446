#pragma once
// mpeg2source plays an index project that holds group lines (one our
// indexer wrote) through the MPEG-2 decoder of frameserver/sources/, which
// puts itself here when its module is registered. Without it (the core
// alone), or for a project without group lines, mpeg2source opens the
// project's files as they are.
#include <string>

#include "frameserver/core/clip.h"

namespace tolvana::fs {

class CallArgs;
class Environment;

// The clip of the project at `path`, or nullptr when the project holds no
// group lines. Throws ScriptError when it cannot be played.
using Mpeg2ProjectPlayer = ClipPtr (*)(const std::string& path, const CallArgs& args);
void SetMpeg2ProjectPlayer(Mpeg2ProjectPlayer player);

}  // namespace tolvana::fs
