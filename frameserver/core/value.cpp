#include "frameserver/core/value.h"

#include "frameserver/core/script_error.h"

namespace tolvana::fs {

const char* ValueTypeName(ValueType type) {
  switch (type) {
    case ValueType::Void:
      return "void";
    case ValueType::Clip:
      return "clip";
    case ValueType::Bool:
      return "bool";
    case ValueType::Int:
      return "int";
    case ValueType::Float:
      return "float";
    case ValueType::String:
      return "string";
    case ValueType::Array:
      return "array";
    case ValueType::Error:
      return "error";
  }
  return "";
}

std::string ValueTypeWithArticle(ValueType type) {
  const std::string name = ValueTypeName(type);
  return (name[0] == 'a' || name[0] == 'e' || name[0] == 'i' ? "an " : "a ") + name;
}

Value::Value(ClipPtr clip) {
  if (clip) v_ = std::move(clip);
}

Value Value::Array(std::vector<Value> items) {
  Value v;
  v.v_ = std::make_shared<const std::vector<Value>>(std::move(items));
  return v;
}

Value Value::Error(std::string message) {
  Value v;
  v.v_ = ErrorText{std::move(message)};
  return v;
}

ValueType Value::type() const {
  switch (v_.index()) {
    case 1:
      return ValueType::Clip;
    case 2:
      return ValueType::Bool;
    case 3:
      return ValueType::Int;
    case 4:
      return ValueType::Float;
    case 5:
      return ValueType::String;
    case 6:
      return ValueType::Array;
    case 7:
      return ValueType::Error;
    default:
      return ValueType::Void;
  }
}

namespace {
[[noreturn]] void WrongType(ValueType have, const char* want) {
  throw ScriptError(std::string("expected ") + want + ", got " + ValueTypeWithArticle(have));
}
}  // namespace

const ClipPtr& Value::as_clip() const {
  if (!is_clip()) WrongType(type(), "a clip");
  return std::get<ClipPtr>(v_);
}

bool Value::as_bool() const {
  if (!is_bool()) WrongType(type(), "a bool");
  return std::get<bool>(v_);
}

int Value::as_int() const {
  if (!is_int()) WrongType(type(), "an int");
  return std::get<int>(v_);
}

double Value::as_float() const {
  if (is_int()) return std::get<int>(v_);
  if (!is_float()) WrongType(type(), "a float");
  return std::get<double>(v_);
}

const std::string& Value::as_string() const {
  if (!is_string()) WrongType(type(), "a string");
  return std::get<std::string>(v_);
}

const std::vector<Value>& Value::as_array() const {
  if (!is_array()) WrongType(type(), "an array");
  return *std::get<Items>(v_);
}

const std::string& Value::error_message() const {
  if (!is_error()) WrongType(type(), "an error");
  return std::get<ErrorText>(v_).message;
}

}  // namespace tolvana::fs
