#pragma once
// The evaluator behind Environment: scopes, calls and statements.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "frameserver/core/environment.h"
#include "frameserver/script/ast.h"

namespace tolvana::fs {

class Environment::Impl {
 public:
  explicit Impl(Environment& env);

  Environment& env() { return env_; }
  FunctionRegistry& registry() { return registry_; }

  // Runs a file in the current scope (Import): the script's value.
  // `last_line` receives the line of its last statement (0: none).
  Value ImportFile(const std::string& path, int* last_line = nullptr);
  // Runs a file as a source function opens it (DirectShowSource on a
  // script): as Import does, but in a scope of its own, so that the
  // variables it sets, last among them, stay its own. The globals and the
  // functions it defines are shared, as with Import.
  Value ImportApart(const std::string& path, int* last_line = nullptr);
  // The clip a script file gives, run as Import runs it or `apart`; throws
  // ScriptError when the script is empty or gives no clip.
  ClipPtr ImportClip(const std::string& path, bool apart);
  // Runs text in the current scope (Eval).
  Value EvalText(std::string_view text, const std::string& name);
  // Runs a parsed program in the current scope; its function definitions
  // must have been registered (DefineFunctions).
  Value Run(const Program& program);
  void DefineFunctions(const Program& program);

  // A per-frame expression (FrameEvaluate, WriteFile): evaluated in the
  // script's top-level scope with `last` set to `clip` and the global
  // current_frame to `frame`; `last` is restored afterwards.
  Value EvalRuntime(const Program& program, const ClipPtr& clip, int frame);

  // Calls by name as a script does; implicit last is tried when the
  // arguments fit no signature as given and `implicit_last` is set.
  Value Call(const std::string& name, std::vector<Value> positional, const std::vector<NamedArg>& named,
             bool implicit_last, const SourcePos& pos);

  bool GetVar(const std::string& name, Value& out) const;
  void SetVar(const std::string& name, Value v);
  void SetGlobal(const std::string& name, Value v);
  Value Last() const;

  std::string ScriptFolder() const;
  // The path of the script file being run ("" for text).
  std::string ScriptPath() const;
  std::string ResolvePath(const std::string& name) const;
  // A file a script names (Import, Exist): a relative name is looked for in
  // the folder of the script being run first, then in the working folder;
  // either without regard to case.
  std::string FindScriptFile(const std::string& name) const;

  std::string& last_error() { return last_error_; }

 private:
  using Scope = std::unordered_map<std::string, Value>;

  struct Flow {
    bool returned = false;
    Value value;  // the return value, or the last bare expression's value
    bool has_value = false;
  };

  void Exec(const std::vector<Stmt>& statements, const std::string& file, Flow& flow);
  Value Eval(const Expr& e, const std::string& file);
  Value EvalBinary(const Expr& e, const std::string& file);
  bool EvalChain(const Expr& e, const std::string& file, Value& rightmost);
  static bool Compare(const std::string& op, const Value& a, const Value& b, const SourcePos& pos);
  Value CallUser(const std::shared_ptr<const FunctionDecl>& decl, const CallArgs& args);
  Value Finish(Flow& flow);

  struct DepthGuard {
    explicit DepthGuard(Impl& impl);
    ~DepthGuard() { --impl_.depth_; }
    Impl& impl_;
  };

  Environment& env_;
  FunctionRegistry registry_;
  Scope globals_;
  Scope top_;
  std::vector<Scope*> scopes_;        // innermost last; scopes_[0] is &top_
  std::vector<std::string> folders_;  // folders of the files being run
  std::vector<std::string> files_;    // and their paths
  int depth_ = 0;                     // nested script calls, Eval and Import
  int eval_depth_ = 0;                // nested expression evaluations, all calls included
  std::int64_t steps_ = 0;            // evaluations of the current top-level statement
  std::string last_error_;
};

}  // namespace tolvana::fs
