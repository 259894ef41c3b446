#include "frameserver/script/evaluator.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "frameserver/core/limits.h"
#include "frameserver/core/script_error.h"
#include "frameserver/script/argument_match.h"
#include "frameserver/script/parser.h"
#include "platform/files/files.h"

namespace tolvana::fs {

namespace {

constexpr int kMaxDepth = 150;       // nested calls of script functions, Eval and Import
constexpr int kMaxEvalDepth = 2500;  // nested evaluations: keeps the stack well inside its limits
// Evaluations of one statement of the top level (or of one per-frame
// expression), calls into script functions included: recursion that
// branches, f(n-1) + f(n-1), would otherwise run for ever within the depth limit.
constexpr std::int64_t kMaxEvalSteps = 10'000'000;

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

double F32(double v) { return static_cast<float>(v); }

bool IsComparison(const std::string& op) {
  return op == "==" || op == "!=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=";
}

int CompareText(const std::string& a, const std::string& b) {
  const std::string la = Lower(a), lb = Lower(b);
  return la < lb ? -1 : (la > lb ? 1 : 0);
}

std::string FolderOf(const std::string& path) {
  std::filesystem::path p = std::filesystem::absolute(path).parent_path();
  std::string s = p.string();
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

// The depth of a clip a call made: one more than the deepest clip it was
// given (arrays included), unless it is one of them, handed back.
void SetDepth(Clip& made, const CallArgs& args) {
  int deepest = -1;
  auto visit = [&](const Value& v, auto& self) -> bool {
    if (v.is_clip()) {
      if (v.as_clip().get() == &made) return false;
      deepest = std::max(deepest, v.as_clip()->depth());
    } else if (v.is_array()) {
      for (const Value& item : v.as_array())
        if (!self(item, self)) return false;
    }
    return true;
  };
  for (std::size_t i = 0; i < args.size(); ++i)
    if (!visit(args[i], visit)) return;
  made.set_depth(std::max(made.depth(), deepest + 1));
}

}  // namespace

Environment::Impl::DepthGuard::DepthGuard(Impl& impl) : impl_(impl) {
  if (++impl_.depth_ > kMaxDepth) {
    --impl_.depth_;
    throw ScriptError("recursion too deep: more than " + std::to_string(kMaxDepth) + " nested calls");
  }
}

Environment::Impl::Impl(Environment& env) : env_(env) { scopes_.push_back(&top_); }

bool Environment::Impl::GetVar(const std::string& name, Value& out) const {
  const std::string key = Lower(name);
  const Scope& scope = *scopes_.back();
  auto it = scope.find(key);
  if (it != scope.end()) {
    out = it->second;
    return true;
  }
  auto g = globals_.find(key);
  if (g != globals_.end()) {
    out = g->second;
    return true;
  }
  return false;
}

void Environment::Impl::SetVar(const std::string& name, Value v) { (*scopes_.back())[Lower(name)] = std::move(v); }

void Environment::Impl::SetGlobal(const std::string& name, Value v) { globals_[Lower(name)] = std::move(v); }

Value Environment::Impl::Last() const {
  const Scope& scope = *scopes_.back();
  auto it = scope.find("last");
  return it == scope.end() ? Value() : it->second;
}

std::string Environment::Impl::ScriptFolder() const { return folders_.empty() ? std::string() : folders_.back(); }
std::string Environment::Impl::ScriptPath() const { return files_.empty() ? std::string() : files_.back(); }

std::string Environment::Impl::ResolvePath(const std::string& name) const {
  if (name.empty() || name[0] == '/' || folders_.empty()) return name;
  return folders_.back() + name;
}

std::string Environment::Impl::FindScriptFile(const std::string& name) const {
  const std::string beside = ::tolvana::ResolvePath(ResolvePath(name));
  if (beside != name && FileExists(beside)) return beside;
  return ::tolvana::ResolvePath(name);
}

void Environment::Impl::DefineFunctions(const Program& program) {
  for (const auto& decl : program.functions) {
    FunctionDef def;
    def.name = decl->name;
    def.script_defined = true;
    std::string text;
    for (const UserParam& p : decl->params) {
      ParamSpec spec;
      spec.type = p.type;
      spec.name = p.name;
      spec.optional = p.optional;
      def.signature.params.push_back(spec);
      text += p.optional ? "[" + p.name + "]" : std::string();
      text += p.type;
    }
    def.signature.text = text;
    def.fn = [this, decl](const CallArgs& args, Environment&) -> Value { return CallUser(decl, args); };
    registry_.Add(std::move(def));
  }
}

Value Environment::Impl::CallUser(const std::shared_ptr<const FunctionDecl>& decl, const CallArgs& args) {
  DepthGuard guard(*this);
  Scope scope;
  for (std::size_t i = 0; i < decl->params.size() && i < args.size(); ++i) scope[Lower(decl->params[i].name)] = args[i];
  scopes_.push_back(&scope);
  Flow flow;
  try {
    Exec(decl->body, decl->file, flow);
  } catch (...) {
    scopes_.pop_back();
    throw;
  }
  Value result = Finish(flow);
  scopes_.pop_back();
  return result;
}

Value Environment::Impl::Finish(Flow& flow) {
  if (flow.returned || (flow.has_value && flow.value.is_defined())) return flow.value;
  return Last();
}

Value Environment::Impl::Run(const Program& program) {
  Flow flow;
  Exec(program.statements, program.file, flow);
  return Finish(flow);
}

Value Environment::Impl::EvalText(std::string_view text, const std::string& name) {
  DepthGuard guard(*this);
  Program program = Parse(text, name);
  DefineFunctions(program);
  return Run(program);
}

Value Environment::Impl::ImportFile(const std::string& name, int* last_line) {
  DepthGuard guard(*this);
  const std::string path = ::tolvana::ResolvePath(name);  // the file's spelling on disk
  std::ifstream in(path, std::ios::binary);
  // A regular file only: a device or a pipe (/dev/zero) would be read for ever.
  std::error_code ec;
  if (!in || !std::filesystem::is_regular_file(path, ec)) throw ScriptError("Import: couldn't open \"" + name + "\"");
  std::stringstream buffer;
  buffer << in.rdbuf();
  Program program = Parse(buffer.str(), path);
  DefineFunctions(program);
  if (last_line) *last_line = program.statements.empty() ? 0 : program.statements.back().line;
  folders_.push_back(FolderOf(path));
  files_.push_back(path);
  try {
    Value v = Run(program);
    folders_.pop_back();
    files_.pop_back();
    return v;
  } catch (...) {
    folders_.pop_back();
    files_.pop_back();
    throw;
  }
}

Value Environment::Impl::ImportApart(const std::string& path, int* last_line) {
  Scope scope;
  scopes_.push_back(&scope);
  try {
    Value v = ImportFile(path, last_line);
    scopes_.pop_back();
    return v;
  } catch (...) {
    scopes_.pop_back();
    throw;
  }
}

ClipPtr Environment::Impl::ImportClip(const std::string& path, bool apart) {
  int line = 0;
  Value v = apart ? ImportApart(path, &line) : ImportFile(path, &line);
  if (line == 0) throw ScriptError("the script is empty", SourcePos{path, 1});
  if (!v.is_clip())
    throw ScriptError(std::string("the script's return value was not a video clip (it is ") +
                          (v.is_void() ? "nothing" : ValueTypeWithArticle(v.type())) + ")",
                      SourcePos{path, line});
  return v.as_clip();
}

Value Environment::Impl::EvalRuntime(const Program& program, const ClipPtr& clip, int frame) {
  scopes_.push_back(&top_);
  Value saved_last = Last();
  top_["last"] = Value(clip);
  globals_["current_frame"] = Value(frame);
  try {
    Value v = Run(program);
    top_["last"] = saved_last;
    scopes_.pop_back();
    return v;
  } catch (...) {
    top_["last"] = saved_last;
    scopes_.pop_back();
    throw;
  }
}

void Environment::Impl::Exec(const std::vector<Stmt>& statements, const std::string& file, Flow& flow) {
  for (const Stmt& s : statements) {
    try {
      switch (s.kind) {
        case Stmt::Kind::Function:
          break;
        case Stmt::Kind::Expression: {
          Value v = Eval(*s.expr, file);
          if (v.is_clip()) SetVar("last", v);
          flow.value = std::move(v);
          flow.has_value = true;
          break;
        }
        case Stmt::Kind::Assign:
          SetVar(s.name, Eval(*s.expr, file));
          flow.value = Value();
          flow.has_value = false;
          break;
        case Stmt::Kind::Global:
          SetGlobal(s.name, Eval(*s.expr, file));
          flow.value = Value();
          flow.has_value = false;
          break;
        case Stmt::Kind::Return:
          flow.value = s.expr ? Eval(*s.expr, file) : Last();
          flow.returned = true;
          return;
        case Stmt::Kind::Try: {
          try {
            Exec(s.body, file, flow);
          } catch (const ScriptError& err) {
            SetVar(s.name, Value(err.message()));
            Exec(s.handler, file, flow);
          }
          if (flow.returned) return;
          break;
        }
      }
    } catch (const ScriptError& err) {
      throw err.placed(SourcePos{file, s.line});
    }
  }
}

Value Environment::Impl::Call(const std::string& name, std::vector<Value> positional,
                              const std::vector<NamedArg>& named, bool implicit_last, const SourcePos& pos) {
  const std::vector<FunctionDef>* defs = registry_.Find(name);
  if (!defs || defs->empty()) throw ScriptError("Script error: there is no function named \"" + name + "\"", pos);
  std::vector<Value> slots;
  const FunctionDef* chosen = MatchOverload(*defs, positional, named, slots);
  if (!chosen && implicit_last) {
    Value last = Last();
    if (last.is_clip()) {
      positional.insert(positional.begin(), last);
      chosen = MatchOverload(*defs, positional, named, slots);
    }
  }
  if (!chosen) {
    std::string detail = ArgumentMismatch(*defs, positional, named);
    throw ScriptError("Script error: invalid arguments to function \"" + defs->back().name + "\"" +
                          (detail.empty() ? "" : ": " + detail),
                      pos);
  }
  CallArgs args(chosen->name, std::move(slots), pos);
  BuiltinFn fn = chosen->fn;  // the registry may change while the function runs
  try {
    Value result = fn(args, env_);
    // Every clip is made by a call: what a filter gives is checked here
    // against what a clip may hold, whatever filter it is.
    if (result.is_clip()) {
      const ClipPtr& clip = result.as_clip();
      const std::string problem = ClipLimitProblem(clip->GetVideoInfo());
      if (!problem.empty()) throw ScriptError(chosen->name + ": " + problem, pos);
      SetDepth(*clip, args);
      if (clip->depth() > kMaxClipDepth)
        throw ScriptError(
            chosen->name + ": more than " + std::to_string(kMaxClipDepth) + " clips would stand one on another", pos);
    }
    return result;
  } catch (const ScriptError& err) {
    throw err.placed(pos);
  } catch (const std::bad_alloc&) {
    throw ScriptError(chosen->name + ": out of memory", pos);
  }
}

Value Environment::Impl::Eval(const Expr& e, const std::string& file) {
  struct Nesting {
    explicit Nesting(int& d) : d_(d) {
      if (++d_ > kMaxEvalDepth) {
        --d_;
        throw ScriptError("Script error: the evaluation is nested too deeply");
      }
    }
    ~Nesting() { --d_; }
    int& d_;
  };
  if (eval_depth_ == 0) steps_ = 0;  // a statement of the top level: a budget of its own
  if (++steps_ > kMaxEvalSteps)
    throw ScriptError(
        "Script error: the statement takes more than " + std::to_string(kMaxEvalSteps) + " evaluation steps",
        SourcePos{file, e.line});
  Nesting nesting(eval_depth_);
  switch (e.kind) {
    case Expr::Kind::Literal:
      return e.literal;
    case Expr::Kind::Name: {
      Value v;
      if (GetVar(e.name, v)) return v;
      if (registry_.Exists(e.name)) return Call(e.name, {}, {}, true, SourcePos{file, e.line});
      throw ScriptError("Script error: I don't know what \"" + e.name + "\" means", SourcePos{file, e.line});
    }
    case Expr::Kind::Call: {
      std::vector<Value> positional;
      std::vector<NamedArg> named;
      for (const CallArg& a : e.args) {
        Value v = Eval(*a.value, file);
        if (a.name.empty()) {
          if (!named.empty())
            throw ScriptError("Script error: a positional argument follows a named one in " + e.name,
                              SourcePos{file, e.line});
          positional.push_back(std::move(v));
        } else {
          named.push_back(NamedArg{a.name, std::move(v)});
        }
      }
      return Call(e.name, std::move(positional), named, !e.method, SourcePos{file, e.line});
    }
    case Expr::Kind::Unary: {
      Value v = Eval(*e.a, file);
      if (e.name == "!") {
        if (!v.is_bool()) throw ScriptError("Script error: '!' needs a bool", SourcePos{file, e.line});
        return Value(!v.as_bool());
      }
      if (v.is_int()) {
        const std::int64_t r = e.name == "-" ? -static_cast<std::int64_t>(v.as_int()) : v.as_int();
        return Value(static_cast<int>(static_cast<std::uint32_t>(r)));
      }
      if (v.is_float()) return Value(e.name == "-" ? -v.as_float() : v.as_float());
      throw ScriptError("Script error: '" + e.name + "' needs a number", SourcePos{file, e.line});
    }
    case Expr::Kind::Binary:
      return EvalBinary(e, file);
    case Expr::Kind::Ternary: {
      Value cond = Eval(*e.a, file);
      if (!cond.is_bool())
        throw ScriptError(
            "Script error: the condition of '?:' must be a bool, not " + ValueTypeWithArticle(cond.type()),
            SourcePos{file, e.line});
      return cond.as_bool() ? Eval(*e.b, file) : Eval(*e.c, file);
    }
  }
  return Value();
}

bool Environment::Impl::Compare(const std::string& op, const Value& a, const Value& b, const SourcePos& pos) {
  int c = 0;
  const bool equality = op == "==" || op == "!=" || op == "<>";
  if (a.is_number() && b.is_number()) {
    if (a.is_int() && b.is_int())
      c = a.as_int() < b.as_int() ? -1 : (a.as_int() > b.as_int() ? 1 : 0);
    else
      c = a.as_float() < b.as_float() ? -1 : (a.as_float() > b.as_float() ? 1 : 0);
  } else if (a.is_string() && b.is_string()) {
    c = CompareText(a.as_string(), b.as_string());  // without regard to case, as documented
  } else if (a.is_bool() && b.is_bool() && equality) {
    c = a.as_bool() == b.as_bool() ? 0 : 1;
  } else if (a.is_clip() && b.is_clip() && equality) {
    c = a.as_clip() == b.as_clip() ? 0 : 1;
  } else {
    throw ScriptError(std::string("Script error: operator '") + op + "' cannot combine " +
                          ValueTypeWithArticle(a.type()) + " and " + ValueTypeWithArticle(b.type()),
                      pos);
  }
  if (op == "==") return c == 0;
  if (op == "!=" || op == "<>") return c != 0;
  if (op == "<") return c < 0;
  if (op == ">") return c > 0;
  if (op == "<=") return c <= 0;
  return c >= 0;
}

// A chain of comparisons, 3 <= x <= 5: each holds between neighbouring
// operands, each operand evaluated once, stopping at the first that fails.
bool Environment::Impl::EvalChain(const Expr& e, const std::string& file, Value& rightmost) {
  const SourcePos pos{file, e.line};
  Value left;
  if (e.a->kind == Expr::Kind::Binary && e.a->chained_left) {
    if (!EvalChain(*e.a, file, left)) return false;
  } else {
    left = Eval(*e.a, file);
  }
  rightmost = Eval(*e.b, file);
  return Compare(e.name, left, rightmost, pos);
}

Value Environment::Impl::EvalBinary(const Expr& e, const std::string& file) {
  const SourcePos pos{file, e.line};
  const std::string& op = e.name;
  if (op == "&&" || op == "||") {
    Value a = Eval(*e.a, file);
    if (!a.is_bool()) throw ScriptError("Script error: '" + op + "' needs bools", pos);
    if (op == "&&" && !a.as_bool()) return Value(false);
    if (op == "||" && a.as_bool()) return Value(true);
    Value b = Eval(*e.b, file);
    if (!b.is_bool()) throw ScriptError("Script error: '" + op + "' needs bools", pos);
    return b;
  }
  if (e.chained) {
    Value rightmost;
    return Value(EvalChain(e, file, rightmost));
  }
  Value a = Eval(*e.a, file);
  Value b = Eval(*e.b, file);
  auto mismatch = [&]() -> ScriptError {
    return ScriptError(std::string("Script error: operator '") + op + "' cannot combine " +
                           ValueTypeWithArticle(a.type()) + " and " + ValueTypeWithArticle(b.type()),
                       pos);
  };
  if (op == "+" || op == "++") {
    if (a.is_clip() && b.is_clip())
      return Call(op == "+" ? "UnalignedSplice" : "AlignedSplice", {a, b}, {}, false, pos);
    if (op == "++") throw mismatch();
    if (a.is_string() && b.is_string()) {
      if (a.as_string().size() + b.as_string().size() > kMaxStringLength)
        throw ScriptError(
            "Script error: the string would be longer than " + std::to_string(kMaxStringLength) + " characters", pos);
      return Value(a.as_string() + b.as_string());
    }
  }
  if (IsComparison(op)) return Value(Compare(op, a, b, pos));
  if (!a.is_number() || !b.is_number()) throw mismatch();
  if (a.is_int() && b.is_int()) {
    const std::int64_t x = a.as_int(), y = b.as_int();
    std::int64_t r = 0;
    if (op == "+")
      r = x + y;
    else if (op == "-")
      r = x - y;
    else if (op == "*")
      r = x * y;
    else {
      if (y == 0) throw ScriptError("Script error: division by zero", pos);
      r = op == "/" ? x / y : x % y;
    }
    return Value(static_cast<int>(static_cast<std::uint32_t>(r)));
  }
  const double x = a.as_float(), y = b.as_float();
  if (op == "+") return Value(F32(x + y));
  if (op == "-") return Value(F32(x - y));
  if (op == "*") return Value(F32(x * y));
  if (op == "/") return Value(F32(x / y));
  return Value(F32(std::fmod(x, y)));
}

}  // namespace tolvana::fs
