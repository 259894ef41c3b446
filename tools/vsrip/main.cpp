// VSRip stand-in:  vsrip <para.lst>
// Reads the parameter list (the IFO, the output base, the program chain,
// the angle, the streams "n cc", "n m cc" or "ALL", "CLOSE"; see
// dvd_vobsub.h) and writes <base>.idx and <base>.sub: the chosen subtitle
// streams of the chain, read through libdvdread. The program also stands in
// for the VobSub library's "Configure" entry, which reads the same list.
// Errors go to standard error with a non-zero exit, and then neither file
// is left.
#include <cstdio>
#include <string>
#include <vector>

#include "dvd_title_set.h"
#include "dvd_vobsub.h"

int main(int argc, char** argv) {
  using namespace tolvana::dvd;
  if (argc != 2) {
    std::fprintf(stderr, "usage: vsrip <para.lst>\n");
    return 2;
  }
  VobSubRequest request;
  OpenedTitleSet titleSet;
  std::vector<std::size_t> streams;
  std::string error;
  bool ok = ReadParameterList(argv[1], request, error) && titleSet.Open(request.ifo, error);
  if (ok && request.chain > static_cast<int>(titleSet.Facts().chains.size())) {
    error = "the title set has " + std::to_string(titleSet.Facts().chains.size()) + " program chains, not " +
            std::to_string(request.chain);
    ok = false;
  }
  ok = ok && ChosenSubpictures(titleSet.Facts().chains[std::size_t(request.chain - 1)], request.streams, streams, error) &&
       WriteVobSub(titleSet, request.chain - 1, streams, request.base, error);
  if (!ok) {
    std::fprintf(stderr, "vsrip: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
