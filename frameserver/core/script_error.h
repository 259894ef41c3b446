#pragma once
// Errors of the frameserver: what went wrong and where in which script.
#include <stdexcept>
#include <string>

namespace tolvana::fs {

// A place in a script. An empty file and line 0 mean "not known yet": the
// evaluator fills in the statement being run when such an error passes it.
struct SourcePos {
  std::string file;
  int line = 0;
  bool known() const { return line > 0; }
};

// Thrown by the parser, the evaluator, function callbacks and clips. what()
// gives the full text: the message, then "(file, line N)" when the place is
// known. Nothing of this type crosses the C interface; it catches it there.
class ScriptError : public std::runtime_error {
 public:
  explicit ScriptError(const std::string& message, SourcePos pos = {});

  const std::string& message() const { return message_; }
  const SourcePos& pos() const { return pos_; }

  // The same error placed at `pos`, unless it already has a place.
  ScriptError placed(const SourcePos& pos) const;

 private:
  std::string message_;
  SourcePos pos_;
};

// The text of what(): "message\n(file, line 3)".
std::string FormatError(const std::string& message, const SourcePos& pos);

}  // namespace tolvana::fs
