// Environments: creating one, calling functions, variables, saved texts.
#include <cstring>

#include "frameserver/capi/c_internal.h"
#include "frameserver/capi/engine.h"
#include "frameserver/core/frame_cache.h"

using namespace tolvana::fs;
using namespace tolvana::fs::capi;

extern "C" {

AVSC_API(AVS_ScriptEnvironment*, avs_create_script_environment)(int) {
  std::lock_guard<std::recursive_mutex> hold(Lock());
  auto* env = new AVS_ScriptEnvironment;
  try {
    env->env = CreateScriptEnvironment();
  } catch (...) {
    SetError(env, CurrentErrorText());
  }
  return env;
}

AVSC_API(void, avs_delete_script_environment)(AVS_ScriptEnvironment* env) {
  std::lock_guard<std::recursive_mutex> hold(Lock());
  delete env;
}

AVSC_API(const char*, avs_get_error)(AVS_ScriptEnvironment* env) {
  return env && env->failed ? env->error.c_str() : nullptr;
}

AVSC_API(int, avs_get_cpu_flags)(AVS_ScriptEnvironment*) { return 0; }

AVSC_API(int, avs_check_version)(AVS_ScriptEnvironment*, int version) {
  return version <= AVISYNTH_INTERFACE_VERSION ? 0 : -1;
}

AVSC_API(char*, avs_save_string)(AVS_ScriptEnvironment* env, const char* s, int length) {
  if (!s) return nullptr;
  std::lock_guard<std::recursive_mutex> hold(Lock());
  std::string text = length < 0 ? std::string(s) : std::string(s, std::size_t(length));
  return const_cast<char*>(SaveString(env, std::move(text)));
}

AVSC_API(int, avs_function_exists)(AVS_ScriptEnvironment* env, const char* name) {
  if (!env || !env->env || !name) return 0;
  std::lock_guard<std::recursive_mutex> hold(Lock());
  return env->env->FunctionExists(name) ? 1 : 0;
}

AVSC_API(AVS_Value, avs_invoke)(AVS_ScriptEnvironment* env, const char* name, AVS_Value args, const char** arg_names) {
  std::lock_guard<std::recursive_mutex> hold(Lock());
  if (!env || !env->env) return ErrorValue(env, "no script environment");
  if (!name) return ErrorValue(env, "no function name");
  ClearError(env);
  try {
    std::vector<Value> positional;
    std::vector<NamedArg> named;
    int count = args.type == 'v' ? 0 : avs_array_size(args);  // void: no arguments
    for (int i = 0; i < count; ++i) {
      Value value = ToValue(avs_array_elt(args, i));
      const char* arg_name = arg_names ? arg_names[i] : nullptr;
      if (arg_name && *arg_name)
        named.push_back({arg_name, std::move(value)});
      else
        positional.push_back(std::move(value));
    }
    return FromValue(env->env->Invoke(name, positional, named), env);
  } catch (...) {
    std::string text = CurrentErrorText();
    SetError(env, text);
    return ErrorValue(env, text);
  }
}

AVSC_API(AVS_Value, avs_get_var)(AVS_ScriptEnvironment* env, const char* name) {
  std::lock_guard<std::recursive_mutex> hold(Lock());
  Value value;
  if (!env || !env->env || !name || !env->env->GetVar(name, value)) return avs_void;
  return FromValue(value, env);
}

static int SetVariable(AVS_ScriptEnvironment* env, const char* name, AVS_Value value, bool global) {
  std::lock_guard<std::recursive_mutex> hold(Lock());
  if (!env || !env->env || !name) return -1;
  try {
    if (global)
      env->env->SetGlobal(name, ToValue(value));
    else
      env->env->SetVar(name, ToValue(value));
    return 0;
  } catch (...) {
    SetError(env, CurrentErrorText());
    return -1;
  }
}

AVSC_API(int, avs_set_var)(AVS_ScriptEnvironment* env, const char* name, AVS_Value value) {
  return SetVariable(env, name, value, false);
}

AVSC_API(int, avs_set_global_var)(AVS_ScriptEnvironment* env, const char* name, AVS_Value value) {
  return SetVariable(env, name, value, true);
}

AVSC_API(int, avs_set_memory_max)(AVS_ScriptEnvironment*, int megabytes) {
  std::lock_guard<std::recursive_mutex> hold(Lock());
  if (megabytes > 0) FrameCache::Instance().SetBudget(std::size_t(megabytes) << 20);
  return int(FrameCache::Instance().budget() >> 20);
}

}  // extern "C"
