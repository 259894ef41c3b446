// AVI-Mux GUI stand-in as the program starts it:
//   AVIMux_GUI "<muxavi>"
// runs the job script (muxavi_script.h): the video of the file added as the
// video source and the audio of every other loaded file into one AVI, or
// into numbered parts "<name>-01.avi", "<name>-02.avi", ... of at most
// MAXFILESIZE MB. An audio file whose name carries "DELAY <n>ms" is moved
// by that delay. Files that exist are never replaced.
#include <cstdio>
#include <filesystem>
#include <string>

#include "avi_mux.h"
#include "delay_name.h"
#include "muxavi_script.h"
#include "platform/files/files.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "AVIMux_GUI: %s\n", message.c_str());
  return 1;
}

std::string NumberedPart(const std::string& target, int part) {
  const std::filesystem::path path(target);
  char number[16];
  std::snprintf(number, sizeof number, "-%02d", part);
  return (path.parent_path() / (path.stem().string() + number + path.extension().string())).string();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tolvana;
  if (argc != 2) return Fail("usage: AVIMux_GUI <muxavi script>");
  if (!FileExists(argv[1])) return Fail(std::string("no script ") + argv[1]);
  std::vector<avimuxgui::MuxaviRun> runs;
  std::string error;
  if (!avimuxgui::ReadMuxavi(ReadTextLines(argv[1]), runs, error)) return Fail(error);
  if (runs.empty()) return Fail("the script starts no mux");
  for (const avimuxgui::MuxaviRun& run : runs) {
    for (const std::string& option : run.ignored) std::fprintf(stderr, "AVIMux_GUI: taken without effect: %s\n", option.c_str());
    avimux::AviMuxJob job;
    job.video = run.files[run.videoFile];
    for (std::size_t i = 0; run.allAudio && i < run.files.size(); ++i) {
      if (static_cast<int>(i) == run.videoFile) continue;
      avimux::AviTrack track;
      track.path = run.files[i];
      const std::size_t n = job.tracks.size();
      if (n < run.audioNames.size()) track.name = run.audioNames[n];
      if (const std::string problem = delaycut::NamedDelayProblem(track.path); !problem.empty()) return Fail(problem);
      track.delayMs = static_cast<int>(delaycut::DelayInName(track.path).value_or(0));
      job.tracks.push_back(track);
    }
    job.target = run.output;
    if (run.maxFileMb > 0) {
      if (!run.numbering) std::fprintf(stderr, "AVIMux_GUI: the parts of a split are numbered (NUMBERING ON)\n");
      job.partBytes = run.maxFileMb * 1024 * 1024;
      job.partName = NumberedPart;
    }
    std::vector<std::string> written;
    if (!avimux::MuxAvi(job, written, error)) return Fail(error);
    for (const std::string& file : written)
      if (!run.openDml && FileSize(file) > (1LL << 30))
        std::fprintf(stderr, "AVIMux_GUI: %s is larger than 1 GB and was written as OpenDML (OPENDML 0 asked)\n",
                     file.c_str());
  }
  return 0;
}
