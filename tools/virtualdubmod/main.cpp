// VirtualDubMod stand-in as the audio stage starts it:
//   VirtualDubMod "<script.avs>" /x
// opens the script and carries out the outputs of its Soundout lines (the
// encoders they name), then ends (/x). As the AVI mux starts it:
//   VirtualDubMod /s"<job.vcf>" /x
// runs the job script (vcf_script.h) on the AVI mux engine: the video of the
// opened AVI and the audio of the stream blocks, each with its interleave
// delay, saved as one AVI or as segments "<name>.00.avi", "<name>.01.avi",
// ... of the size given; a file that exists is never replaced. Text
// subtitle streams are not written (said on standard error). Without
// arguments it records that its first start is over ("SeenWelcome" in the
// per-user registry store, which the program's start-up reads) and ends. Any
// other argument is the script: a path may well begin with "/".
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "avi_mux.h"
#include "frameserver/audio/soundout_output.h"
#include "frameserver/capi/engine.h"
#include "platform/files/files.h"
#include "platform/system/system.h"
#include "vcf_script.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "VirtualDubMod: %s\n", message.c_str());
  return 1;
}

std::string Segment(const std::string& target, int part) {
  const std::filesystem::path path(target);
  char number[16];
  std::snprintf(number, sizeof number, ".%02d", part - 1);
  return (path.parent_path() / (path.stem().string() + number + path.extension().string())).string();
}

int RunJobScript(const std::string& vcf) {
  using namespace tolvana;
  if (!FileExists(vcf)) return Fail("no job script " + vcf);
  virtualdubmod::VcfJob script;
  std::string error;
  if (!virtualdubmod::ReadVcf(ReadTextLines(vcf), script, error)) return Fail(error);
  if (!script.saved) return 0;  // a script that saves nothing makes nothing
  avimux::AviMuxJob job;
  job.video = script.video;
  job.target = script.target;
  job.software = script.software;
  for (const auto& [number, stream] : script.streams) {
    if (stream.path.empty()) continue;
    if (stream.subtitle) {
      std::fprintf(stderr, "VirtualDubMod: the text subtitles of stream %d are not written\n", number);
      continue;
    }
    job.tracks.push_back({stream.path, "", stream.delayMs, false});
  }
  if (script.segmentMb > 0) {
    job.partBytes = script.segmentMb * 1024 * 1024;
    job.partName = Segment;
  }
  std::vector<std::string> written;
  if (!avimux::MuxAvi(job, written, error)) return Fail(error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tolvana::fs;
  std::string script;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "/x" || a == "/X") continue;
    if (a.size() >= 2 && (a.compare(0, 2, "/s") == 0 || a.compare(0, 2, "/S") == 0)) {
      if (a.size() > 2) return RunJobScript(a.substr(2));
      if (i + 1 < argc) return RunJobScript(argv[i + 1]);
      return Fail("/s wants a job script");
    }
    if (!script.empty()) return Fail("one script at a time");
    script = a;
  }
  if (script.empty()) {
    if (!tolvana::WriteRegistryStoreDword("HKEY_CURRENT_USER", "Software\\Freeware\\VirtualDubMod", "SeenWelcome", 1))
      return Fail("cannot record the first start in " + tolvana::RegistryStorePath());
    return 0;
  }
  try {
    std::unique_ptr<Environment> env = CreateScriptEnvironment();
    env->EvaluateClipFile(script);
    for (const SoundoutRequest& request : TakeSoundoutRequests()) {
      std::string error;
      if (!CarryOutSoundout(request, error)) return Fail("Soundout (" + request.output + "): " + error);
    }
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  return 0;
}
