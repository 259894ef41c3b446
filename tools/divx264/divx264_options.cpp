#include "divx264_options.h"

#include <cmath>
#include <cstdlib>

namespace tolvana::divx264 {

namespace {

bool Whole(const std::string& text, int& value) {
  char* end = nullptr;
  const long number = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || !end || *end) return false;
  value = static_cast<int>(number);
  return true;
}

}  // namespace

int KeyIntervalFrames(int seconds, int rateNum, int rateDen) {
  if (rateDen <= 0) return 250;
  return std::max(1, static_cast<int>(std::lround(static_cast<double>(seconds) * rateNum / rateDen)));
}

bool Translate(const std::vector<std::string>& arguments, Arguments& r, std::string& error) {
  int pass = 0;
  bool pyramid = false;
  int bframes = -1;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (a == "-pyramid" || a == "-bref") {
      pyramid = true;
      continue;
    }
    if (a == "-tff" || a == "-bff") {
      r.x264.push_back(a == "-tff" ? "--tff" : "--bff");
      continue;
    }
    if (i + 1 >= arguments.size()) {
      error = a + " needs a value";
      return false;
    }
    const std::string& v = arguments[++i];
    int n = 0;
    auto needsWhole = [&](int low, int high) {
      if (Whole(v, n) && n >= low && n <= high) return true;
      error = a + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high) + ", not \"" +
              v + "\"";
      return false;
    };
    if (a == "-i") r.input = v;
    else if (a == "-o") r.output = v;
    else if (a == "-threads") {
      if (!needsWhole(0, 256)) return false;
      r.x264.insert(r.x264.end(), {"--threads", n == 0 ? "auto" : v});
    } else if (a == "-br") {
      if (!needsWhole(1, 200000)) return false;
      r.x264.insert(r.x264.end(), {"--bitrate", v});
    } else if (a == "-aqo") {
      if (!needsWhole(0, 3)) return false;
      r.x264.insert(r.x264.end(), {"--aq-mode", v});
    } else if (a == "-I") {
      if (!needsWhole(1, 60)) return false;
      r.keySeconds = n;
    } else if (a == "-ref") {
      if (!needsWhole(1, 16)) return false;
      r.x264.insert(r.x264.end(), {"--ref", v});
    } else if (a == "-bf") {
      if (!needsWhole(0, 16)) return false;
      bframes = n;
      r.x264.insert(r.x264.end(), {"--bframes", v});
    } else if (a == "-fmode") {
      // Field coding goes with the field order given (-tff, -bff).
      if (!needsWhole(0, 1)) return false;
    } else if (a == "-npass") {
      if (!needsWhole(1, 2)) return false;
      pass = n;
    } else {
      error = "unknown switch " + a;
      return false;
    }
  }
  if (r.input.empty() || r.output.empty()) {
    error = "-i and -o are needed";
    return false;
  }
  if (bframes != 0) r.x264.insert(r.x264.end(), {"--b-pyramid", pyramid ? "normal" : "none"});
  if (pass > 0) {
    const std::size_t slash = r.output.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : r.output.substr(0, slash + 1);
    r.x264.insert(r.x264.end(), {"--pass", std::to_string(pass), "--stats", folder + "divx264.stats"});
  }
  return true;
}

}  // namespace tolvana::divx264
