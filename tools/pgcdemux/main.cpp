// PgcDemux stand-in:
//   pgcdemux -pgc <n> [-nocellt] [-nolog] [-noaud] [-nosub] [-nom2v] -vob <IFO or VOB> <folder>
// Writes <folder>/VTS_01_1.VOB (that name, whatever the title set's number)
// holding the cells of program chain n of the title set in playback order,
// navigation packs and all streams kept, read through libdvdread. The input
// is the title set's IFO (VTS_nn_0.IFO) or one of its VOBs (VTS_nn_1.VOB).
// The other outputs (cell times, log, audio, subtitles, elementary video)
// are never written, so their "-no" switches are taken as they are; asking
// for one of them fails. Errors go to standard error with a non-zero exit,
// and then no VOB is left.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dvd_cells.h"
#include "dvd_title_set.h"

namespace {

namespace stdfs = std::filesystem;

int Fail(const std::string& message) {
  std::fprintf(stderr, "pgcdemux: %s\n", message.c_str());
  return 1;
}

// nn of VTS_nn_m.VOB; -1 for another name.
int TitleSetOfVob(const std::string& name) {
  if (name.size() != 12 || strncasecmp(name.c_str(), "VTS_", 4) != 0 || strcasecmp(name.c_str() + 8, ".VOB") != 0 ||
      name[6] != '_')
    return -1;
  return tolvana::dvd::TitleSetOfIfoName(name.substr(0, 7) + "0.IFO");
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tolvana::dvd;
  int chain = 0;
  bool vob = false;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (strcasecmp(arg.c_str(), "-pgc") == 0 && i + 1 < argc) {
      chain = std::atoi(argv[++i]);
    } else if (strcasecmp(arg.c_str(), "-vob") == 0) {
      vob = true;
    } else if (arg == "-nocellt" || arg == "-nolog" || arg == "-noaud" || arg == "-nosub" || arg == "-nom2v") {
    } else if (!arg.empty() && arg[0] == '-') {
      return Fail("only the VOB of a program chain is written (-vob), not " + arg);
    } else {
      paths.push_back(arg);
    }
  }
  if (chain < 1 || !vob || paths.size() != 2) {
    std::fprintf(stderr,
                 "usage: pgcdemux -pgc <n> [-nocellt] [-nolog] [-noaud] [-nosub] [-nom2v] -vob <IFO or VOB> "
                 "<folder>\n");
    return 2;
  }
  const stdfs::path input(paths[0]);
  OpenedTitleSet titleSet;
  std::string error;
  const int vobTitleSet = TitleSetOfVob(input.filename().string());
  std::error_code failure;
  if (vobTitleSet > 0 && !stdfs::is_regular_file(input, failure)) return Fail("no VOB file " + paths[0]);
  const bool opened = vobTitleSet > 0 ? titleSet.Open(input.parent_path().string(), vobTitleSet, error)
                                      : titleSet.Open(paths[0], error);
  if (!opened) return Fail(error);
  const std::vector<ProgramChain>& chains = titleSet.Facts().chains;
  if (chain > static_cast<int>(chains.size()))
    return Fail("the title set has " + std::to_string(chains.size()) + " program chains, not " + std::to_string(chain));
  if (!stdfs::is_directory(paths[1], failure)) return Fail("no folder " + paths[1] + " to write to");
  if (!CopyCells(titleSet, chains[std::size_t(chain - 1)].cells, (stdfs::path(paths[1]) / "VTS_01_1.VOB").string(),
                 error))
    return Fail(error);
  return 0;
}
