// QMtrim stand-in: QMtrim -i <statfile> [-u <frames>] [-c <percent>] <s1,...,s7> -o|
// Reads the frame statistics QMwritefile wrote, gives each scene a filter
// level from 0 to 7 (scene_levels.h) and prints, with -o| on the console, one
// line that plays each run of frames through the clip of its level:
//   Cx=C0.Trim(0,-120)++C4.Trim(120,-80)
// The seven steps are the widths of the levels' motion bands (the bound of
// level k is the sum of the first k steps); -u joins scenes shorter than that
// many frames to the scene before; -c is how many percent beyond a bound the
// motion must lie before the level changes from the scene before.
// Errors go to standard error with a non-zero exit and nothing printed.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "scene_levels.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "QMtrim: %s\n", message.c_str());
  return 1;
}

bool ParseCount(const char* text, int limit, int& value) {
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  if (*text == '\0' || *end != '\0' || parsed < 0 || parsed > limit) return false;
  value = static_cast<int>(parsed);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tolvana::qmtrim;
  const std::string usage = "usage: QMtrim -i <statfile> [-u <frames>] [-c <percent>] <s1,...,s7> -o|";
  std::string statfile;
  LevelSettings settings;
  bool console = false, haveSteps = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    int count = 0;
    if (arg == "-i" && hasValue) {
      statfile = argv[++i];
    } else if (arg == "-u" && hasValue) {
      if (!ParseCount(argv[++i], 100000, settings.unsaw))
        return Fail(std::string("-u takes a number of frames, not \"") + argv[i] + "\"");
    } else if (arg == "-c" && hasValue) {
      if (!ParseCount(argv[++i], 1000, count)) return Fail(std::string("-c takes a percentage, not \"") + argv[i] + "\"");
      settings.change = count;
    } else if (arg == "-o|") {
      console = true;
    } else if (!arg.empty() && arg[0] != '-' && !haveSteps) {
      if (!ParseSteps(arg, settings.steps))
        return Fail("the thresholds are seven numbers separated by commas, not \"" + arg + "\"");
      haveSteps = true;
    } else {
      return Fail("unknown argument \"" + arg + "\"; " + usage);
    }
  }
  if (statfile.empty() || !haveSteps || !console) return Fail(usage);
  std::vector<FrameStats> frames;
  std::string error;
  if (!ReadStatfile(statfile, frames, error)) return Fail(error);
  std::printf("%s\n", TrimLine(SceneLevels(frames, settings)).c_str());
  return std::fflush(stdout) == 0 ? 0 : 1;
}
