#include "frameserver/filters/functions/value_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "frameserver/core/script_error.h"

namespace tolvana::fs {

std::string ValueToText(const Value& v) {
  char buf[64];
  switch (v.type()) {
    case ValueType::Int:
      std::snprintf(buf, sizeof buf, "%d", v.as_int());
      return buf;
    case ValueType::Float:
      std::snprintf(buf, sizeof buf, "%f", v.as_float());
      return buf;
    case ValueType::Bool:
      return v.as_bool() ? "true" : "false";
    case ValueType::String:
      return v.as_string();
    default:
      throw ScriptError(ValueTypeWithArticle(v.type()) + " cannot be written as text");
  }
}

std::string FormatNumber(double v, const std::string& format) {
  std::string prefix, suffix, spec;
  char conv = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c != '%') {
      (conv ? suffix : prefix) += c;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      (conv ? suffix : prefix) += "%%";
      ++i;
      continue;
    }
    if (conv) throw ScriptError("String: the format may hold only one conversion: \"" + format + "\"");
    std::size_t j = i + 1;
    while (j < format.size() && std::strchr("-+ #0", format[j])) ++j;
    int digits = 0;
    while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) ++j, ++digits;
    if (j < format.size() && format[j] == '.') {
      ++j;
      while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) ++j, ++digits;
    }
    if (j >= format.size() || !std::strchr("diouxXeEfFgGaA", format[j]) || digits > 6)
      throw ScriptError("String: bad format \"" + format + "\"");
    conv = format[j];
    spec = format.substr(i, j - i + 1);
    i = j;
  }
  std::string pattern = prefix + spec + suffix;
  char buf[512];
  if (!conv) {
    // No conversion: "%%" pairs stand for "%".
    std::string out;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
      out += prefix[i];
      if (prefix[i] == '%' && i + 1 < prefix.size() && prefix[i + 1] == '%') ++i;
    }
    return out;
  }
  if (std::strchr("diouxX", conv)) {
    const double c = std::isnan(v) ? 0 : std::fmax(-2147483648.0, std::fmin(2147483647.0, v));
    std::snprintf(buf, sizeof buf, pattern.c_str(), static_cast<int>(c));
  } else {
    std::snprintf(buf, sizeof buf, pattern.c_str(), v);
  }
  return buf;
}

}  // namespace tolvana::fs
