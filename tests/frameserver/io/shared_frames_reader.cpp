// Reads every frame of a script's clip in order, once as many readers as it
// is told of are ready, and prints a hash of each frame and how many frames
// the source's decoders were asked for: one of several programs reading the
// same source at once (shared_source_frames_test.cpp).
//   shared_frames_reader <script text> <folder> <readers>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "frameserver/capi/engine.h"
#include "frameserver/sources/ffms_source.h"

using namespace tolvana::fs;

namespace {

std::uint64_t Hash(const Frame& f) {
  std::uint64_t h = 1469598103934665603ull;
  for (int p = 0; p < f.plane_count(); ++p)
    for (int y = 0; y < f.plane_height(p); ++y)
      for (int x = 0; x < f.row_size(p); ++x)
        h = (h ^ f.read_ptr(p)[std::ptrdiff_t(y) * f.pitch(p) + x]) * 1099511628211ull;
  return h;
}

int ReadyReaders(const std::string& folder) {
  int ready = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().filename().string().rfind("ready-", 0) == 0) ++ready;
  return ready;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: shared_frames_reader <script text> <folder> <readers>\n");
    return 2;
  }
  const std::string folder = argv[2];
  const int readers = std::stoi(argv[3]);
  try {
    auto env = CreateScriptEnvironment();
    ClipPtr clip = env->EvaluateText(argv[1], folder + "/reader.avs").as_clip();
    std::ofstream(folder + "/ready-" + std::to_string(getpid())) << "ready\n";
    while (ReadyReaders(folder) < readers) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int frames = clip->GetVideoInfo().num_frames;
    for (int n = 0; n < frames; ++n) std::printf("%d %016llx\n", n, (unsigned long long)Hash(*clip->GetFrame(n)));
    std::printf("asked %llu\n", (unsigned long long)FramesAskedOfDecoders(*clip));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
