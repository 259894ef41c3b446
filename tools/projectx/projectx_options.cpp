#include "projectx_options.h"

#include <cstdlib>

namespace tolvana::projectx {

namespace {

// A PID of 13 bits in hex ("0x0110", "110"); -1 for anything else.
int ReadPid(std::string text) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text = text.substr(2);
  if (text.empty() || text.size() > 4) return -1;
  char* end = nullptr;
  const long pid = std::strtol(text.c_str(), &end, 16);
  return *end == '\0' && pid >= 0 && pid <= 0x1fff ? static_cast<int>(pid) : -1;
}

}  // namespace

bool ReadOptions(const std::vector<std::string>& arguments, Options& options, std::string& error) {
  std::vector<std::string> files;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    const bool valueFollows = i + 1 < arguments.size();
    if (a == "-log") {
      options.log = true;
    } else if (a == "-id" || a == "-ini" || a == "-out") {
      if (!valueFollows) return error = a + " needs a value", false;
      const std::string& value = arguments[++i];
      if (a == "-ini") options.ini = value;
      if (a == "-out") options.out = value;
      if (a == "-id") {
        std::size_t start = 0;
        while (start <= value.size()) {
          const std::size_t comma = std::min(value.find(',', start), value.size());
          const int pid = ReadPid(value.substr(start, comma - start));
          if (pid < 0) return error = "-id takes PIDs in hex separated by commas, not \"" + value + "\"", false;
          options.pids.push_back(pid);
          start = comma + 1;
        }
      }
    } else if (!a.empty() && a[0] == '-') {
      return error = "unknown switch \"" + a + "\"", false;
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 1) return error = "one stream to demux is needed", false;
  if (options.out.empty()) return error = "-out needs the folder to write to", false;
  options.source = files[0];
  return true;
}

}  // namespace tolvana::projectx
