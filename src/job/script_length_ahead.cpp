#include "job/script_length_ahead.h"

#include <future>
#include <optional>
#include <vector>

#include "job/services/runs_ahead.h"
#include "platform/files/files.h"

namespace tolvana {

namespace {

struct LengthAhead {
  std::string path;
  std::vector<std::string> lines;  // the script as it was read
  std::future<std::optional<ScriptLength>> length;
};

// One job runs at a time; a reading not taken is waited for and replaced
// by the next job's.
LengthAhead ahead;

}  // namespace

void StartScriptLengthAhead(const std::string& scriptPath) {
  if (ahead.length.valid()) ahead.length.wait();
  ahead = LengthAhead{};
  if (!RunsAheadAllowed() || !FileExists(scriptPath)) return;
  ahead.path = scriptPath;
  ahead.lines = ReadTextLines(scriptPath);
  ahead.length = std::async(std::launch::async, [scriptPath]() -> std::optional<ScriptLength> {
    ScriptLength length;
    if (!ReadScriptLength(scriptPath, length)) return std::nullopt;
    return length;
  });
}

bool TakeScriptLengthAhead(const std::string& scriptPath, ScriptLength& length) {
  if (!ahead.length.valid() || ahead.path != scriptPath) return false;
  const std::optional<ScriptLength> read = ahead.length.get();
  const bool same = ReadTextLines(scriptPath) == ahead.lines;
  ahead = LengthAhead{};
  if (!read || !same) return false;
  length = *read;
  return true;
}

}  // namespace tolvana
