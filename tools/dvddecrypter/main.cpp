// DVD Decrypter stand-in, in its IFO mode:
//   DVDDecrypter /MODE IFO /SRC <drive> /VTS <nn> /PGC <p> /dest <folder>
//                [/split NONE] [/OVERWRITE YES|NO] [/DIRECT *] [/start] [/CLOSE]
// Copies program chain p of title set nn of the disc mounted at <drive> (or
// a folder holding VIDEO_TS) into <folder>/VTS_nn_1.VOB, one file however
// large, its cells in playback order, read through libdvdread: a disc whose
// files can be read is copied whole; an encrypted disc is decrypted by the
// system's decryption library, and without one the copy fails and says so.
// <folder> is made when missing. /OVERWRITE NO keeps an existing VOB and
// fails. The switches are taken without regard to case; /DIRECT, /start and
// /CLOSE (how the window behaves) change nothing. Errors go to standard error
// with a non-zero exit, and then no VOB is left.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include "dvd_cells.h"
#include "dvd_title_set.h"

namespace {

namespace stdfs = std::filesystem;

int Fail(const std::string& message) {
  std::fprintf(stderr, "DVDDecrypter: %s\n", message.c_str());
  return 1;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tolvana::dvd;
  static const char* const kWithValue[] = {"/MODE", "/SRC", "/VTS", "/PGC", "/DEST", "/SPLIT", "/OVERWRITE", "/DIRECT"};
  std::map<std::string, std::string> options;
  for (int i = 1; i < argc; ++i) {
    const std::string key = Upper(argv[i]);
    bool withValue = false;
    for (const char* name : kWithValue) withValue = withValue || key == name;
    if (withValue) {
      if (i + 1 >= argc) return Fail(std::string(argv[i]) + " needs a value");
      options[key] = argv[++i];
    } else if (key == "/START" || key == "/CLOSE") {
    } else {
      return Fail("unknown switch " + std::string(argv[i]));
    }
  }
  if (Upper(options["/MODE"]) != "IFO") return Fail("only /MODE IFO is supported");
  const int titleSetNumber = std::atoi(options["/VTS"].c_str());
  const int chain = std::atoi(options["/PGC"].c_str());
  if (options["/SRC"].empty() || options["/DEST"].empty() || titleSetNumber < 1 || titleSetNumber > 99 || chain < 1) {
    std::fprintf(stderr,
                 "usage: DVDDecrypter /MODE IFO /SRC <drive> /VTS <nn> /PGC <p> /dest <folder> [/split NONE] "
                 "[/OVERWRITE YES|NO]\n");
    return 2;
  }
  if (!options["/SPLIT"].empty() && Upper(options["/SPLIT"]) != "NONE")
    std::fprintf(stderr, "DVDDecrypter: /split %s is not supported: the VOB is written unsplit\n",
                 options["/SPLIT"].c_str());
  OpenedTitleSet titleSet;
  std::string error;
  if (!titleSet.Open(options["/SRC"], titleSetNumber, error)) return Fail(error);
  const std::vector<ProgramChain>& chains = titleSet.Facts().chains;
  if (chain > static_cast<int>(chains.size()))
    return Fail("title set " + std::to_string(titleSetNumber) + " has " + std::to_string(chains.size()) +
                " program chains, not " + std::to_string(chain));
  std::error_code failure;
  const stdfs::path dest(options["/DEST"]);
  stdfs::create_directories(dest, failure);
  if (!stdfs::is_directory(dest, failure)) return Fail("cannot make the folder " + dest.string());
  char name[16];
  std::snprintf(name, sizeof name, "VTS_%02d_1.VOB", titleSetNumber);
  const stdfs::path vob = dest / name;
  if (Upper(options["/OVERWRITE"]) == "NO" && stdfs::exists(vob, failure))
    return Fail(vob.string() + " exists and /OVERWRITE NO keeps it");
  if (!CopyCells(titleSet, chains[std::size_t(chain - 1)].cells, vob.string(), error)) return Fail(error);
  return 0;
}
