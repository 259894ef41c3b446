#include "frameserver/core/function_registry.h"

#include <algorithm>
#include <cctype>
#include <mutex>

namespace tolvana::fs {

namespace {
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool IsTypeChar(char c) { return c == 'c' || c == 'b' || c == 'i' || c == 'f' || c == 's' || c == '.'; }
}  // namespace

Signature Signature::Parse(std::string_view text) {
  Signature sig;
  sig.text = std::string(text);
  std::size_t i = 0;
  while (i < text.size()) {
    ParamSpec p;
    if (text[i] == '[') {
      const std::size_t close = text.find(']', i);
      if (close == std::string_view::npos) throw ScriptError("bad signature: " + sig.text);
      p.name = std::string(text.substr(i + 1, close - i - 1));
      p.optional = true;
      i = close + 1;
      if (i >= text.size()) throw ScriptError("bad signature: " + sig.text);
    }
    if (!IsTypeChar(text[i])) throw ScriptError("bad signature: " + sig.text);
    p.type = text[i++];
    if (i < text.size() && (text[i] == '*' || text[i] == '+')) {
      p.repeat = text[i] == '*' ? ParamSpec::Repeat::ZeroOrMore : ParamSpec::Repeat::OneOrMore;
      ++i;
    }
    sig.params.push_back(std::move(p));
  }
  return sig;
}

CallArgs::CallArgs(std::string function_name, std::vector<Value> slots, SourcePos pos)
    : name_(std::move(function_name)), slots_(std::move(slots)), pos_(std::move(pos)) {}

const ClipPtr& CallArgs::clip(std::size_t i) const {
  if (!defined(i) || !slots_[i].is_clip()) fail("a clip is required");
  return slots_[i].as_clip();
}

bool CallArgs::get_bool(std::size_t i, bool dflt) const {
  return defined(i) && slots_[i].is_bool() ? slots_[i].as_bool() : dflt;
}

int CallArgs::get_int(std::size_t i, int dflt) const {
  return defined(i) && slots_[i].is_int() ? slots_[i].as_int() : dflt;
}

double CallArgs::get_float(std::size_t i, double dflt) const {
  return defined(i) && slots_[i].is_number() ? slots_[i].as_float() : dflt;
}

std::string CallArgs::get_string(std::size_t i, const std::string& dflt) const {
  return defined(i) && slots_[i].is_string() ? slots_[i].as_string() : dflt;
}

void CallArgs::fail(const std::string& message) const { throw ScriptError(name_ + ": " + message, pos_); }

void FunctionRegistry::Add(std::string_view name, std::string_view signature, BuiltinFn fn) {
  FunctionDef def;
  def.name = std::string(name);
  def.signature = Signature::Parse(signature);
  def.fn = std::move(fn);
  Add(std::move(def));
}

void FunctionRegistry::Add(FunctionDef def) {
  auto& list = by_name_[Lower(def.name)];
  // A new definition with the same signature replaces the old one.
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const FunctionDef& d) {
                              return d.signature.text == def.signature.text && d.script_defined == def.script_defined;
                            }),
             list.end());
  list.push_back(std::move(def));
}

bool FunctionRegistry::Exists(std::string_view name) const { return by_name_.count(Lower(name)) != 0; }

const std::vector<FunctionDef>* FunctionRegistry::Find(std::string_view name) const {
  auto it = by_name_.find(Lower(name));
  return it == by_name_.end() ? nullptr : &it->second;
}

std::vector<std::string> FunctionRegistry::Names() const {
  std::vector<std::string> names;
  for (const auto& [key, defs] : by_name_)
    if (!defs.empty()) names.push_back(defs.back().name);
  return names;
}

namespace {
std::mutex modules_mutex;
std::vector<ModuleInit>& Modules() {
  static std::vector<ModuleInit> modules;
  return modules;
}
}  // namespace

void RegisterModule(ModuleInit init) {
  std::lock_guard lock(modules_mutex);
  auto& m = Modules();
  if (std::find(m.begin(), m.end(), init) == m.end()) m.push_back(init);
}

std::vector<ModuleInit> RegisteredModules() {
  std::lock_guard lock(modules_mutex);
  return Modules();
}

}  // namespace tolvana::fs
