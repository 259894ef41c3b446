// vstrip_ifo stand-in:  vstrip_ifo <VTS_nn_0.IFO> <report>
// Describes the title set of the IFO into the report (dvdinfo.txt): a line
// for the title set, then a block per program chain with its length and
// chapters, the audio streams it plays (id, language, codec, channels, rate)
// and its subtitle streams (see dvd_reports.h). Errors go to standard error
// with a non-zero exit, and then no report is left (an old one is removed,
// so that it cannot be taken for this disc's).
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "dvd_reports.h"
#include "dvd_title_set.h"

int main(int argc, char** argv) {
  using namespace tolvana::dvd;
  if (argc != 3) {
    std::fprintf(stderr, "usage: vstrip_ifo <VTS_nn_0.IFO> <report>\n");
    return 2;
  }
  const std::string report = argv[2];
  std::error_code ignored;
  std::filesystem::remove(report, ignored);
  OpenedTitleSet titleSet;
  std::string error;
  if (!titleSet.Open(argv[1], error) || !WriteReport(report, DvdInfoLines(titleSet.Facts()), error)) {
    std::fprintf(stderr, "vstrip_ifo: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
