#pragma once
// The renderer's command line.
#include <string>
#include <vector>

namespace tolvana::fs {

enum class RenderFormat { Unknown, Y4m, Wav, Nut, Null };

struct RenderOptions {
  RenderFormat format = RenderFormat::Unknown;
  std::string output = "-";  // "-" standard output
  std::string script;
  bool help = false;
};

// False with a message in `error` for a command line that does not say what to do.
bool ParseRenderOptions(const std::vector<std::string>& args, RenderOptions& options, std::string& error);

extern const char* const kRenderUsage;

}  // namespace tolvana::fs
