#include "frameserver/core/script_error.h"

namespace tolvana::fs {

std::string FormatError(const std::string& message, const SourcePos& pos) {
  if (!pos.known()) return message;
  return message + "\n(" + (pos.file.empty() ? std::string("script") : pos.file) + ", line " +
         std::to_string(pos.line) + ")";
}

ScriptError::ScriptError(const std::string& message, SourcePos pos)
    : std::runtime_error(FormatError(message, pos)), message_(message), pos_(std::move(pos)) {}

ScriptError ScriptError::placed(const SourcePos& pos) const {
  if (pos_.known()) return *this;
  return ScriptError(message_, pos);
}

}  // namespace tolvana::fs
