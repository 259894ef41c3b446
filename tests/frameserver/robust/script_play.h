#pragma once
// Opening a script file as the renderer does, then playing a little of it:
// a few frames from the start, the middle and the end, and some sound from
// the same places (of sound up to ten minutes long).
#include <string>

#include "frameserver/core/environment.h"

namespace tolvana::fs::test {

// Throws ScriptError as the script or its frames do, std::runtime_error
// when a frame does not match the clip's description.
void OpenAndPlayBriefly(Environment& env, const std::string& path);

}  // namespace tolvana::fs::test
