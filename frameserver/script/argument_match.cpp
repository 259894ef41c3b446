#include "frameserver/script/argument_match.h"

#include <cctype>

namespace tolvana::fs {

namespace {

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool Fits(char type, const Value& v) {
  switch (type) {
    case 'c':
      return v.is_clip();
    case 'b':
      return v.is_bool();
    case 'i':
      return v.is_int();
    case 'f':
      return v.is_number();
    case 's':
      return v.is_string();
    default:
      return true;
  }
}

Value Converted(char type, const Value& v) {
  if (type == 'f' && v.is_int()) return Value(static_cast<double>(v.as_int()));
  return v;
}

// The type with its article: "a clip", "an int".
const char* TypeWord(char type) {
  switch (type) {
    case 'c':
      return "a clip";
    case 'b':
      return "a bool";
    case 'i':
      return "an int";
    case 'f':
      return "a float";
    case 's':
      return "a string";
    default:
      return "a value";
  }
}

// The matcher proper; `why` receives the reason of a failure.
bool Match(const Signature& sig, const std::vector<Value>& positional, const std::vector<NamedArg>& named,
           std::vector<Value>& slots, std::string* why) {
  const auto& params = sig.params;
  slots.assign(params.size(), Value());
  std::vector<bool> filled(params.size(), false);
  std::size_t a = 0;
  for (std::size_t p = 0; p < params.size() && a < positional.size(); ++p) {
    const ParamSpec& spec = params[p];
    if (spec.repeat != ParamSpec::Repeat::One) {
      std::vector<Value> items;
      while (a < positional.size() && Fits(spec.type, positional[a]) &&
             (spec.type != '.' || positional[a].is_defined()))
        items.push_back(Converted(spec.type, positional[a++]));
      if (items.empty() && spec.repeat == ParamSpec::Repeat::OneOrMore) {
        if (why) *why = std::string("argument ") + std::to_string(a + 1) + " must be " + TypeWord(spec.type);
        return false;
      }
      slots[p] = Value::Array(std::move(items));
      filled[p] = true;
      continue;
    }
    const Value& v = positional[a];
    if (v.is_void()) {
      if (!spec.optional && spec.type != '.') {
        if (why) *why = "argument " + std::to_string(a + 1) + " has no value";
        return false;
      }
    } else if (!Fits(spec.type, v)) {
      if (why)
        *why = "argument " + std::to_string(a + 1) + " must be " + TypeWord(spec.type) + ", not " +
               ValueTypeWithArticle(v.type());
      return false;
    }
    slots[p] = Converted(spec.type, v);
    filled[p] = true;
    ++a;
  }
  if (a < positional.size()) {
    if (why) *why = "too many arguments";
    return false;
  }
  for (const NamedArg& n : named) {
    std::size_t p = 0;
    while (p < params.size() && !(params[p].optional && SameName(params[p].name, n.name))) ++p;
    if (p == params.size()) {
      if (why) *why = "no parameter named \"" + n.name + "\"";
      return false;
    }
    if (filled[p]) {
      if (why) *why = "\"" + n.name + "\" is given twice";
      return false;
    }
    filled[p] = true;
    if (n.value.is_void()) continue;
    const ParamSpec& spec = params[p];
    if (spec.repeat != ParamSpec::Repeat::One) {
      if (!Fits(spec.type, n.value)) return false;
      slots[p] = Value::Array({Converted(spec.type, n.value)});
      continue;
    }
    if (!Fits(spec.type, n.value)) {
      if (why)
        *why = "\"" + n.name + "\" must be " + TypeWord(spec.type) + ", not " + ValueTypeWithArticle(n.value.type());
      return false;
    }
    slots[p] = Converted(spec.type, n.value);
  }
  for (std::size_t p = 0; p < params.size(); ++p) {
    if (filled[p] || params[p].optional) continue;
    if (params[p].repeat == ParamSpec::Repeat::ZeroOrMore) {
      slots[p] = Value::Array({});
      continue;
    }
    if (why) *why = std::string(TypeWord(params[p].type)) + " is missing (argument " + std::to_string(p + 1) + ")";
    return false;
  }
  return true;
}

}  // namespace

bool MatchSignature(const Signature& sig, const std::vector<Value>& positional, const std::vector<NamedArg>& named,
                    std::vector<Value>& slots) {
  return Match(sig, positional, named, slots, nullptr);
}

const FunctionDef* MatchOverload(const std::vector<FunctionDef>& defs, const std::vector<Value>& positional,
                                 const std::vector<NamedArg>& named, std::vector<Value>& slots) {
  for (auto it = defs.rbegin(); it != defs.rend(); ++it)
    if (Match(it->signature, positional, named, slots, nullptr)) return &*it;
  return nullptr;
}

std::string ArgumentMismatch(const std::vector<FunctionDef>& defs, const std::vector<Value>& positional,
                             const std::vector<NamedArg>& named) {
  if (defs.size() != 1) return "";
  std::vector<Value> slots;
  std::string why;
  Match(defs.back().signature, positional, named, slots, &why);
  return why;
}

}  // namespace tolvana::fs
