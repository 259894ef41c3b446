#pragma once
// Built-in and script functions by name, with their parameter signatures.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "frameserver/core/script_error.h"
#include "frameserver/core/value.h"

namespace tolvana::fs {

class Environment;

// One parameter of a signature.
//   type: 'c' clip, 'b' bool, 'i' int, 'f' float (an int is accepted),
//         's' string, '.' any value.
//   name: empty for a required positional parameter; set for an optional
//         one ("[name]x" in the signature text), which can be given by
//         position or as name=value.
//   repeat: "x*" takes zero or more values, "x+" one or more; the argument
//         then arrives as an Array.
struct ParamSpec {
  enum class Repeat { One, ZeroOrMore, OneOrMore };
  char type = '.';
  std::string name;
  bool optional = false;
  Repeat repeat = Repeat::One;
};

// A signature in the C interface's notation, e.g. Crop's
// "ciiii[align]b" or WriteFile's "cs.*[append]b[flush]b".
struct Signature {
  std::vector<ParamSpec> params;
  std::string text;
  // Throws ScriptError on a malformed text.
  static Signature Parse(std::string_view text);
  bool first_is_clip() const { return !params.empty() && params[0].type == 'c'; }
};

// The arguments of one call, one slot per parameter of the matched
// signature: Void where an optional parameter was left out, an Array for a
// repeated parameter.
class CallArgs {
 public:
  CallArgs(std::string function_name, std::vector<Value> slots, SourcePos pos = {});

  std::size_t size() const { return slots_.size(); }
  const Value& operator[](std::size_t i) const { return slots_.at(i); }
  bool defined(std::size_t i) const { return i < slots_.size() && slots_[i].is_defined(); }

  // Typed access; the defaults serve for a parameter left out. Wrong types
  // cannot arrive (the call was matched against the signature).
  const ClipPtr& clip(std::size_t i) const;
  bool get_bool(std::size_t i, bool dflt) const;
  int get_int(std::size_t i, int dflt) const;
  double get_float(std::size_t i, double dflt) const;
  std::string get_string(std::size_t i, const std::string& dflt) const;

  const std::string& function_name() const { return name_; }
  const SourcePos& pos() const { return pos_; }  // where the call stands
  // Throws ScriptError "<Function>: <message>".
  [[noreturn]] void fail(const std::string& message) const;

 private:
  std::string name_;
  std::vector<Value> slots_;
  SourcePos pos_;
};

using BuiltinFn = std::function<Value(const CallArgs& args, Environment& env)>;

struct FunctionDef {
  std::string name;  // as registered (for messages)
  Signature signature;
  BuiltinFn fn;
  bool script_defined = false;  // a "function" of a script
};

// Names are compared without regard to case. A name may have several
// overloads; a call takes the most recently added one whose signature fits
// the arguments, so a later definition of the same name replaces an earlier
// one wherever both fit (a script redefining a function, a module replacing a
// built-in).
class FunctionRegistry {
 public:
  void Add(std::string_view name, std::string_view signature, BuiltinFn fn);
  void Add(FunctionDef def);
  bool Exists(std::string_view name) const;
  // Overloads in the order added; nullptr when there is none.
  const std::vector<FunctionDef>* Find(std::string_view name) const;
  std::vector<std::string> Names() const;

 private:
  std::map<std::string, std::vector<FunctionDef>> by_name_;  // key: lower case
};

// Modules of built-in functions. Every Environment created afterwards runs
// every registered module's function on its registry (the core functions
// first, then the modules in the order registered). Registering the same
// function twice has no further effect. Call before Environment::Create.
using ModuleInit = void (*)(FunctionRegistry& registry);
void RegisterModule(ModuleInit init);

}  // namespace tolvana::fs
