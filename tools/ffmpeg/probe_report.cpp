#include "probe_report.h"

#include <array>
#include <utility>

namespace tolvana::ffmpeg {

namespace {

// Audio decoder names of 5.1 and the names that the old builds printed.
constexpr std::array<std::pair<std::string_view, std::string_view>, 1> kDecoderNames = {{
    {"aac", "libfaad"},
}};

}  // namespace

std::string OldProbeLine(std::string_view line) {
  constexpr std::string_view kAudio = "Audio: ";
  size_t start = line.find(kAudio);
  if (start == std::string_view::npos) return std::string(line);
  start += kAudio.size();
  size_t end = line.find_first_of(" ,\r\n", start);
  std::string_view name = line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  for (const auto& [modern, old] : kDecoderNames) {
    if (name == modern) {
      std::string out(line.substr(0, start));
      out += old;
      out += line.substr(start + name.size());
      return out;
    }
  }
  return std::string(line);
}

}  // namespace tolvana::ffmpeg
