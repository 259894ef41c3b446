// DivXMux stand-in as the AVI mux's muxing.bat starts it:
//   DivXMux -o "<movie.divx>" -v "<video.avi>" [-a "<track>"]... [-s "<subtitles>"]...
// joins the video of the AVI, the MP3 and AC3 tracks and the VobSub
// subtitles (an .idx with its .sub, as XSUB streams), in their order, into a
// DivX file (an AVI) on the AVI mux engine; a file that exists is never
// replaced. Text subtitles are not muxed by this stand-in: a command that
// names any makes nothing and says so.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "avi_mux.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "DivXMux: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tolvana;
  avimux::AviMuxJob job;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return Fail(option + " wants a file");
    const std::string file = argv[++i];
    if (option == "-o") {
      job.target = file;
    } else if (option == "-v") {
      job.video = file;
    } else if (option == "-a") {
      job.tracks.push_back({file, "", 0, false});
    } else if (option == "-s") {
      if (std::filesystem::path(file).extension() != ".idx")
        return Fail("text subtitles (" + file + ") are not muxed by this stand-in");
      job.tracks.push_back({file, "", 0, true});
    } else {
      return Fail("unknown option " + option);
    }
  }
  if (job.target.empty() || job.video.empty()) return Fail("usage: DivXMux -o <movie> -v <video> [-a <track>]...");
  std::vector<std::string> written;
  std::string error;
  if (!avimux::MuxAvi(job, written, error)) return Fail(error);
  return 0;
}
