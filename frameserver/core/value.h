#pragma once
// A script value: void, clip, bool, int, float, string, array or error.
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "frameserver/core/clip.h"

namespace tolvana::fs {

enum class ValueType { Void, Clip, Bool, Int, Float, String, Array, Error };

const char* ValueTypeName(ValueType type);         // "void", "clip", "bool", "int", "float", "string", "array", "error"
std::string ValueTypeWithArticle(ValueType type);  // "a clip", "an int", ...

class Value {
 public:
  Value() = default;  // void (an argument left out)
  Value(ClipPtr clip);
  Value(bool b) : v_(b) {}
  Value(int i) : v_(i) {}
  Value(double f) : v_(f) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(const char* s) : v_(std::string(s)) {}
  static Value Array(std::vector<Value> items);
  static Value Error(std::string message);

  ValueType type() const;
  bool is_void() const { return type() == ValueType::Void; }
  bool is_defined() const { return !is_void(); }
  bool is_clip() const { return type() == ValueType::Clip; }
  bool is_bool() const { return type() == ValueType::Bool; }
  bool is_int() const { return type() == ValueType::Int; }
  bool is_float() const { return type() == ValueType::Float; }
  bool is_number() const { return is_int() || is_float(); }  // where a float is wanted, an int serves
  bool is_string() const { return type() == ValueType::String; }
  bool is_array() const { return type() == ValueType::Array; }
  bool is_error() const { return type() == ValueType::Error; }

  // Accessors throw ScriptError on the wrong type; as_float takes ints too.
  const ClipPtr& as_clip() const;
  bool as_bool() const;
  int as_int() const;
  double as_float() const;
  const std::string& as_string() const;
  const std::vector<Value>& as_array() const;
  const std::string& error_message() const;

 private:
  struct ErrorText {
    std::string message;
  };
  using Items = std::shared_ptr<const std::vector<Value>>;
  std::variant<std::monostate, ClipPtr, bool, int, double, std::string, Items, ErrorText> v_;
};

}  // namespace tolvana::fs
