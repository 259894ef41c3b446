#include "muxavi_script.h"

#include <cstdlib>

namespace tolvana::avimuxgui {

namespace {

bool StartsWith(const std::string& text, const std::string& head) { return text.compare(0, head.size(), head) == 0; }

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
    const std::size_t end = text.find(' ', at);
    words.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end;
  }
  return words;
}

// One option ("OPENDML 1", "AUDIO NAME 1 english", "MAXFILESIZE ON 700").
void SetOption(MuxaviRun& run, const std::string& option) {
  const std::vector<std::string> w = Words(option);
  auto is = [&](std::size_t i, const char* word) { return w.size() > i && w[i] == word; };
  if (is(0, "OPENDML") && w.size() == 2) {
    run.openDml = w[1] == "1";
  } else if (is(0, "NUMBERING") && w.size() == 2) {
    run.numbering = w[1] == "ON";
  } else if (is(0, "MAXFILESIZE") && is(1, "ON") && w.size() == 3) {
    run.maxFileMb = std::atoll(w[2].c_str());
  } else if (is(0, "MAXFILESIZE") && is(1, "OFF")) {
    run.maxFileMb = 0;
  } else if (is(0, "ALL") && is(1, "AUDIO") && w.size() == 3) {
    run.allAudio = w[2] == "1";
  } else if (is(0, "AUDIO") && is(1, "NAME") && w.size() >= 4) {
    const int n = std::atoi(w[2].c_str());
    if (n >= 1) {
      if (static_cast<int>(run.audioNames.size()) < n) run.audioNames.resize(n);
      std::string name = w[3];
      for (std::size_t i = 4; i < w.size(); ++i) name += " " + w[i];
      run.audioNames[n - 1] = name;
    }
  } else {
    run.ignored.push_back(option);
  }
}

}  // namespace

bool ReadMuxavi(const std::vector<std::string>& lines, std::vector<MuxaviRun>& runs, std::string& error) {
  MuxaviRun run;
  int selected = -1;
  std::vector<std::string> prefixes;  // of the WITH blocks open
  int number = 0;
  for (const std::string& raw : lines) {
    ++number;
    const std::string line = Trimmed(raw);
    if (line.empty()) continue;
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(number) + " (" + line + "): " + why;
      return false;
    };
    if (!prefixes.empty() && line != "END WITH" && !StartsWith(line, "WITH ")) {
      std::string option;
      for (const std::string& p : prefixes) option += p + " ";
      SetOption(run, option.substr(std::string("SET OPTION ").size()) + line);
      continue;
    }
    if (line == "CLEAR") {
      run.files.clear();
      run.videoFile = selected = -1;
    } else if (StartsWith(line, "LOAD ")) {
      run.files.push_back(Trimmed(line.substr(5)));
    } else if (StartsWith(line, "SELECT FILE ")) {
      selected = std::atoi(line.c_str() + 12) - 1;
      if (selected < 0 || selected >= static_cast<int>(run.files.size())) return fail("no such file");
    } else if (line == "ADD VIDEOSOURCE") {
      if (selected < 0) return fail("no file selected");
      run.videoFile = selected;
    } else if (line == "SET INPUT OPTIONS" || line == "SET OUTPUT OPTIONS") {
    } else if (StartsWith(line, "SET OPTION ")) {
      SetOption(run, line.substr(11));
    } else if (StartsWith(line, "WITH ")) {
      prefixes.push_back(line.substr(5));
      if (prefixes.size() == 1 && prefixes[0] != "SET OPTION") return fail("WITH must begin with SET OPTION");
    } else if (line == "END WITH") {
      if (prefixes.empty()) return fail("END WITH without WITH");
      prefixes.pop_back();
    } else if (StartsWith(line, "START ")) {
      run.output = Trimmed(line.substr(6));
      if (run.videoFile < 0) return fail("no video source was added");
      runs.push_back(run);
    } else {
      return fail("unknown command");
    }
  }
  if (!prefixes.empty()) {
    error = "a WITH block is not ended";
    return false;
  }
  return true;
}

}  // namespace tolvana::avimuxgui
