#pragma once
// The script environment: variables, functions, and running scripts.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frameserver/core/function_registry.h"
#include "frameserver/core/value.h"

namespace tolvana::fs {

struct NamedArg {
  std::string name;
  Value value;
};

// One environment per opened script (the C interface's avs_create_script_environment).
// Not for concurrent use from several threads. Clips that evaluate script
// text per frame (FrameEvaluate, ScriptClip, WriteFile) use their
// environment when frames are made, on whichever thread makes their frame
// but one frame at a time (they are InOrder clips, read_ahead.h): request
// no frames from a script's clips once its environment is gone (releasing
// them afterwards is safe).
class Environment {
 public:
  // With the core functions and every registered module (RegisterModule).
  static std::unique_ptr<Environment> Create();
  ~Environment();

  // Runs a script file in the top-level scope and returns its result: the
  // value of its last statement or of a top-level return. Throws ScriptError
  // (file, line, message). Relative paths are taken from the working folder.
  Value EvaluateFile(const std::string& path);
  // Runs script text; `name` stands in messages as the file name.
  Value EvaluateText(std::string_view text, const std::string& name = "script");
  // The script's result as a clip: throws ScriptError when it is not one.
  ClipPtr EvaluateClipFile(const std::string& path);

  // Calls a function by name as a script call would (implicit last included
  // when `use_last`), e.g. Invoke("Import", {path}) or Invoke("Crop", {c, 8, 0, -8, 0}).
  // Throws ScriptError when there is no such function or the arguments fit none of its signatures.
  Value Invoke(std::string_view name, const std::vector<Value>& args, const std::vector<NamedArg>& named = {},
               bool use_last = false);
  bool FunctionExists(std::string_view name) const;
  FunctionRegistry& functions();

  // Variables: the current scope (the top level outside function calls)
  // and the globals. GetVar looks in the current scope, then the globals.
  bool GetVar(std::string_view name, Value& out) const;
  void SetVar(std::string_view name, Value value);
  void SetGlobal(std::string_view name, Value value);

  // The text of the error that the last failing Evaluate*/Invoke threw ("" after a success).
  const std::string& last_error() const;

  // The folder of the script being run ("" for text), ending with "/";
  // relative file names in a script are taken from it.
  std::string script_folder() const;
  // Resolves a file name written in the script being run.
  std::string ResolveScriptPath(const std::string& name) const;

  class Impl;
  Impl& impl() { return *impl_; }

 private:
  Environment();
  std::unique_ptr<Impl> impl_;
};

}  // namespace tolvana::fs
