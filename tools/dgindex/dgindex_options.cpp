/*
 * Turns the arguments into an Options, switch by switch, and stops at the first one it cannot use.
 * ParseOptions splits each argument at its first equals sign, rejoins a bracketed value that was
 * split at blanks, and has ReadNumber and ReadHexList check the numbers. Fields are filled as the
 * switches are read, so after a false result the Options may be half filled and must not be used.
 */
#include "tools/dgindex/dgindex_options.h"

#include <cctype>
#include <cstdlib>

namespace tolvana::dgindex {

namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The whole text must be a number from 0 to 0x1fff, the highest 13-bit PID: in base 16 "c0" gives
// 192 and "c0x" is refused.
bool ReadNumber(const std::string& text, int base, int& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long number = std::strtol(text.c_str(), &end, base);
  if (*end != '\0' || number < 0 || number > 0x1fff) return false;
  value = int(number);
  return true;
}

bool ReadHexList(const std::string& text, std::vector<int>& values) {
  std::size_t start = 0;
  // With <= a trailing comma yields an empty last item, which ReadNumber refuses: "80,c0" gives
  // 128 and 192, but "80," fails.
  while (start <= text.size()) {
    const std::size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    int value = 0;
    if (!ReadNumber(item, 16, value)) return false;
    values.push_back(value);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return !values.empty();
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
  bool haveInput = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    const std::size_t equals = arg.find('=');
    // Only the name is uppercased; the value keeps its case, which paths need.
    const std::string name = Upper(arg.substr(0, equals));
    std::string value = equals == std::string::npos ? "" : arg.substr(equals + 1);
    if (!value.empty() && value.front() == '[') {
      // The pieces "-AIF=[my" and "film.vob]" become "[my film.vob]" and then "my film.vob". Each
      // join puts back one blank.
      while (value.size() < 2 || value.back() != ']') {
        if (++i >= args.size()) {
          error = name + "=[ has no closing \"]\"";
          return false;
        }
        value += " " + args[i];
      }
      value = value.substr(1, value.size() - 2);
    }
    if (name == "-FO") {
      if (value != "0") {
        error = "only -FO=0 (the pulldown flags honoured) is available";
        return false;
      }
    } else if (name == "-OM") {
      if (!ReadNumber(value, 10, o.outputMethod) || o.outputMethod > 2) {
        error = "-OM takes 0, 1 or 2: " + arg;
        return false;
      }
    } else if (name == "-TN" || name == "-AP") {
      std::vector<int>& list = name == "-TN" ? o.tracks : o.audioPids;
      if (!ReadHexList(value, list)) {
        error = name + " takes a list of hex numbers: " + arg;
        return false;
      }
    } else if (name == "-VP") {
      int pid = 0;
      if (!ReadNumber(value, 16, pid)) {
        error = "-VP takes a hex PID: " + arg;
        return false;
      }
      o.videoPid = pid;
    } else if (name == "-YR") {
      if (!ReadNumber(value, 10, o.yuvRgbScale) || o.yuvRgbScale < 1 || o.yuvRgbScale > 2) {
        error = "-YR takes 1 or 2: " + arg;
        return false;
      }
    } else if (name == "-AIF") {
      o.input = value;
      // The last -AIF counts, so an empty one after a good one leaves the input missing.
      haveInput = !value.empty();
    } else if (name == "-OF") {
      o.outputBase = value;
    } else if (name == "-PREVIEW") {
      o.preview = true;
    } else if (name == "-EXIT" || name == "-MINIMIZE") {
      // The indexer runs without a window and always ends when done.
    } else {
      error = "unknown switch: " + arg;
      return false;
    }
  }
  if (!haveInput) {
    error = "no input: -AIF=[file] is missing";
    return false;
  }
  if (o.outputBase.empty()) {
    error = "no output: -OF=[base] is missing";
    return false;
  }
  return true;
}

}  // namespace tolvana::dgindex
