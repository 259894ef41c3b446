// avs2avi stand-in: avs2avi <script.avs> <movie.avi> [-w] [-p <priority>] -l <codec state>
// Encodes the script (through the frameserver's renderer) into an AVI as
// the DivX codec would, from the codec state avs2avi loads with -l (the
// divx.conf the program writes): MPEG-4 ASP by Debian's libxvidcore with
// the fourcc DX50, in one pass, a constant quantizer, or the first and later
// passes whose statistics lie in the conf's -dir folder. -w and -p are taken
// without effect. A codec state of the Windows codecs' own (VFW) cannot be
// read here. A failed encode leaves no AVI and ends with exit code 1.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "divx_conf.h"
#include "xvid_encode.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "avs2avi: %s\n", message.c_str());
  return 1;
}

const char* const kUsage = "\nusage: avs2avi <script.avs> <movie.avi> [-w] [-p <priority>] -l <codec state>";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  std::string conf;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-w") continue;
    if (a == "-p" && i + 1 < argc) {
      ++i;
      continue;
    }
    if (a == "-l" && i + 1 < argc) {
      conf = argv[++i];
      continue;
    }
    if (!a.empty() && a[0] == '-') return Fail("unknown switch " + a + kUsage);
    files.push_back(a);
  }
  if (files.size() != 2 || conf.empty()) return Fail(std::string("a script, an AVI and -l are needed") + kUsage);
  std::ifstream in(conf, std::ios::binary);
  if (!in) return Fail("cannot read the codec state " + conf);
  std::ostringstream bytes;
  bytes << in.rdbuf();

  tolvana::xvid::Settings settings;
  std::string error;
  if (!tolvana::divx::ReadConf(bytes.str(), settings, error)) return Fail(conf + ": " + error);
  for (const std::string& ignored : settings.ignored)
    std::fprintf(stderr, "avs2avi: %s is taken without effect\n", ignored.c_str());
  settings.input = files[0];
  settings.inputType = 2;
  settings.output = files[1];
  settings.outputKind = tolvana::xvid::OutputKind::Avi;
  tolvana::xvid::OutputTag tag;
  tag.aviFourcc = "DX50";
  if (!tolvana::xvid::Encode(settings, tag, error)) return Fail(error);
  return 0;
}
