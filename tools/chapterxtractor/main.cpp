// ChapterXtractor stand-in:
//   ChapterXtractor <VTS_nn_0.IFO> <chapters file> [-p5] [-pgc <n>]
// Writes the chapters of a program chain of the title set (the first, or
// the n-th with -pgc) as CHAPTERnn=HH:MM:SS.mmm and CHAPTERnnNAME=Chapter nn
// lines, from the chain's program map and the playback times of its cells.
// -p5 names that format, the only one written. Errors go to standard error
// with a non-zero exit, and then no chapters file is left.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "dvd_reports.h"
#include "dvd_title_set.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "ChapterXtractor: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tolvana::dvd;
  std::vector<std::string> files;
  int chain = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-pgc" && i + 1 < argc) {
      chain = std::atoi(argv[++i]);
      if (chain < 1) return Fail("-pgc takes a program chain's number from 1, not " + std::string(argv[i]));
    } else if (arg == "-p5") {
    } else if (arg.size() > 2 && arg.rfind("-p", 0) == 0) {
      return Fail("only the chapter format -p5 is written, not " + arg);
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2) {
    std::fprintf(stderr, "usage: ChapterXtractor <VTS_nn_0.IFO> <chapters file> [-p5] [-pgc <n>]\n");
    return 2;
  }
  std::error_code ignored;
  std::filesystem::remove(files[1], ignored);
  OpenedTitleSet titleSet;
  std::string error;
  if (!titleSet.Open(files[0], error)) return Fail(error);
  if (chain > static_cast<int>(titleSet.Facts().chains.size()))
    return Fail("the title set has " + std::to_string(titleSet.Facts().chains.size()) + " program chains, not " +
                std::to_string(chain));
  if (!WriteReport(files[1], ChapterLines(titleSet.Facts(), chain - 1), error)) return Fail(error);
  return 0;
}
