#include "vcf_script.h"

#include <cstdlib>

namespace tolvana::virtualdubmod {

namespace {

struct Call {
  std::string object;  // "", "video", "stream[0]"
  std::string method;
  std::vector<std::string> args;  // strings without their quotes and escapes, numbers as written
  std::vector<bool> quoted;
};

// `VirtualDub.<object>.<method>(<args>);`, the strings read with their "\" escapes.
bool ParseCall(const std::string& line, Call& call) {
  const std::string head = "VirtualDub.";
  if (line.compare(0, head.size(), head) != 0) return false;
  const std::size_t open = line.find('(');
  if (open == std::string::npos) return false;
  const std::string name = line.substr(head.size(), open - head.size());
  const std::size_t dot = name.rfind('.');
  call.object = dot == std::string::npos ? "" : name.substr(0, dot);
  call.method = dot == std::string::npos ? name : name.substr(dot + 1);
  std::string arg;
  bool inString = false, wasQuoted = false, closed = false;
  std::size_t i = open + 1;
  for (; i < line.size(); ++i) {
    const char c = line[i];
    if (inString) {
      if (c == '\\' && i + 1 < line.size()) {
        arg += line[++i];
      } else if (c == '"') {
        inString = false;
      } else {
        arg += c;
      }
    } else if (c == '"') {
      inString = wasQuoted = true;
    } else if (c == ',' || c == ')') {
      if (!arg.empty() || wasQuoted || c == ',') {
        call.args.push_back(arg);
        call.quoted.push_back(wasQuoted);
      }
      arg.clear();
      wasQuoted = false;
      if (c == ')') {
        closed = true;
        break;
      }
    } else if (c != ' ') {
      arg += c;
    }
  }
  if (!closed) return false;
  const std::string rest = line.substr(i + 1);
  return rest == ";" || rest.empty();
}

int StreamNumber(const std::string& object) {
  if (object.compare(0, 7, "stream[") != 0 || object.back() != ']') return -1;
  return std::atoi(object.c_str() + 7);
}

}  // namespace

bool ReadVcf(const std::vector<std::string>& lines, VcfJob& job, std::string& error) {
  int number = 0;
  for (const std::string& raw : lines) {
    ++number;
    std::string line = raw;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty() || line.compare(0, 2, "//") == 0) continue;
    Call call;
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(number) + " (" + line + "): " + why;
      return false;
    };
    if (!ParseCall(line, call)) return fail("no call of a job script");
    const int stream = StreamNumber(call.object);
    if (call.object.empty() && call.method == "Open") {
      if (call.args.empty() || !call.quoted[0]) return fail("Open wants a file");
      job.video = call.args[0];
    } else if (call.object.empty() && (call.method == "SaveAVI" || call.method == "SaveSegmentedAVI")) {
      if (call.args.empty() || !call.quoted[0]) return fail(call.method + " wants a file");
      job.target = call.args[0];
      job.segmentMb = call.method == "SaveSegmentedAVI" && call.args.size() >= 2 ? std::atoll(call.args[1].c_str()) : 0;
      if (call.method == "SaveSegmentedAVI" && job.segmentMb <= 0) return fail("no segment size");
      job.saved = true;
    } else if (stream >= 0 && call.method == "SetSource") {
      if (call.args.size() < 2) return fail("SetSource wants a file and its kind");
      VcfStream& s = job.streams[stream];
      s.subtitle = std::strtol(call.args[1].c_str(), nullptr, 0) == 0x301;
      s.path = call.args[0];
    } else if (stream >= 0 && call.method == "SetInterleave") {
      if (call.args.size() != 5) return fail("SetInterleave wants five numbers");
      job.streams[stream].delayMs = std::atoi(call.args[4].c_str());
    } else if (call.object == "video" && call.method == "AddComment") {
      if (call.args.size() != 3) return fail("AddComment wants a kind, a tag and a text");
      if (call.args[1] == "ISFT") job.software = call.args[2];
    } else {
      job.ignored.push_back(line);
    }
  }
  if (job.video.empty()) {
    error = "the script opens no file";
    return false;
  }
  return true;
}

}  // namespace tolvana::virtualdubmod
