#pragma once
// What the C interface's handles stand for, and the lock that serialises
// every call into environments and clips.
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "frameserver/capi/avisynth_c.h"
#include "frameserver/core/environment.h"

struct AVS_ScriptEnvironment {
  std::unique_ptr<tolvana::fs::Environment> env;
  std::string error;
  bool failed = false;
  std::deque<std::string> strings;  // texts handed out stay valid while the environment lives
};

struct AVS_Clip {
  tolvana::fs::ClipPtr clip;
  // `clip` read ahead (read_ahead.h), made at the first frame asked for.
  tolvana::fs::ClipPtr reader;
  AVS_VideoInfo vi{};
  std::string error;
  bool failed = false;
};

namespace tolvana::fs::capi {

std::recursive_mutex& Lock();

// Records the error of a failed call (its text in `error`).
void SetError(AVS_ScriptEnvironment* env, const std::string& text);
void ClearError(AVS_ScriptEnvironment* env);
const char* SaveString(AVS_ScriptEnvironment* env, std::string text);

// Values across the interface. ToValue reads a value the caller made or
// got from us; FromValue makes one the caller releases with avs_release_value.
Value ToValue(const AVS_Value& v);
AVS_Value FromValue(const Value& value, AVS_ScriptEnvironment* env);
AVS_Value ErrorValue(AVS_ScriptEnvironment* env, const std::string& text);

AVS_VideoInfo ToCVideoInfo(const VideoInfo& vi);

// The text of the exception being handled.
std::string CurrentErrorText();

}  // namespace tolvana::fs::capi
