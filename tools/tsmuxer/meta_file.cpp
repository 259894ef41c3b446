#include "meta_file.h"

#include <cstdlib>

namespace tolvana::tsmuxer {

namespace {

const char* const knownCodecs[] = {"V_MPEG4/ISO/AVC", "V_MPEG-2", "A_AC3", "A_AAC", "A_DTS", "A_MP3"};

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "4479MB", "700KB", "4GB" in bytes; 0 when it is no size.
long long SizeBytes(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  const std::string unit = end ? std::string(end) : "";
  double factor = 0;
  if (unit == "KB")
    factor = 1024.0;
  else if (unit == "MB")
    factor = 1024.0 * 1024;
  else if (unit == "GB")
    factor = 1024.0 * 1024 * 1024;
  return value > 0 ? (long long)(value * factor) : 0;
}

}  // namespace

bool ReadMeta(const std::vector<std::string>& lines, Meta& meta, std::string& error) {
  for (const std::string& raw : lines) {
    const std::string line = Trimmed(raw);
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("MUXOPT", 0) == 0) {
      std::size_t at = 6;
      while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(' ', at);
        if (start == std::string::npos) break;
        const std::size_t end = line.find(' ', start);
        const std::string option = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
        at = end == std::string::npos ? line.size() : end;
        if (option.rfind("--split-size=", 0) == 0) {
          meta.splitBytes = SizeBytes(option.substr(13));
          if (meta.splitBytes <= 0) {
            error = "bad split size: " + option;
            return false;
          }
        } else {
          meta.notes.push_back("option " + option + " is accepted and ignored");
        }
      }
      continue;
    }
    // <codec>, "<file>", params...
    const std::size_t comma = line.find(',');
    const std::size_t open = line.find('"', comma == std::string::npos ? 0 : comma);
    const std::size_t close = open == std::string::npos ? std::string::npos : line.find('"', open + 1);
    if (comma == std::string::npos || close == std::string::npos) {
      error = "no file in the line: " + line;
      return false;
    }
    Track track;
    track.codec = Trimmed(line.substr(0, comma));
    track.file = line.substr(open + 1, close - open - 1);
    bool known = false;
    for (const char* codec : knownCodecs) known = known || track.codec == codec;
    if (!known) {
      error = "the codec " + track.codec + " is not muxed";
      return false;
    }
    std::string rest = line.substr(close + 1);
    while (!rest.empty()) {
      const std::size_t next = rest.find(',');
      const std::string parameter = Trimmed(rest.substr(0, next));
      rest = next == std::string::npos ? "" : rest.substr(next + 1);
      if (parameter.empty()) continue;
      const std::size_t equals = parameter.find('=');
      const std::string key = Trimmed(parameter.substr(0, equals));
      const std::string value = equals == std::string::npos ? "" : Trimmed(parameter.substr(equals + 1));
      if (key == "fps")
        track.fps = value;
      else if (key == "lang")
        track.language = value;
      else if (key == "timeshift")
        track.timeshiftMs = value.substr(0, value.find("ms"));
      else
        meta.notes.push_back("track parameter " + parameter + " of " + track.file + " is accepted and ignored");
    }
    meta.tracks.push_back(track);
  }
  if (meta.tracks.empty()) {
    error = "no tracks in the job file";
    return false;
  }
  return true;
}

}  // namespace tolvana::tsmuxer
