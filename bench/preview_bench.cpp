// The preview's frame fetches through the program folder's frameserver, as
// the preview window makes them: a script opened in-process, then frames
// asked for by number as RGB pictures. Prints the time to show a frame
// after a seek (the mean and the worst of frames spread over the clip) and
// the frames per second of playing from the start. Not a test.
//
//   preview_bench <dist folder> <script.avs> [seeks] [played frames]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "avisynth/avisynth_bridge.h"
#include "platform/gui/gui.h"

namespace {

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  using namespace tolvana;
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <dist folder> <script.avs> [seeks] [played frames]\n", argv[0]);
    return 2;
  }
  const std::string dist = argv[1], script = argv[2];
  const int seeks = argc > 3 ? std::atoi(argv[3]) : 20;
  const int played = argc > 4 ? std::atoi(argv[4]) : 250;
  gui::InitGui(gui::BackendChoice::Headless);
  if (LoadAviSynthBridge(dist) != 0) {
    std::fprintf(stderr, "the frameserver %s/lib/libavisynth.so could not be loaded\n", dist.c_str());
    return 1;
  }
  const auto openStart = std::chrono::steady_clock::now();
  const AvsHandle environment = AvsCreateEnvironment();
  AvsVideoInformation info;
  const AvsHandle clip = environment ? AvsOpenScript(environment, "Import(\"" + script + "\")", &info) : 0;
  char error[1024] = "";
  if (clip == 0) {
    AvsGetLastError(error, sizeof error);
    std::fprintf(stderr, "the script could not be opened: %s\n", error);
    return 1;
  }
  const int frames = info.Field(AvsInfoFrameCount);
  if (AvsGetVideoFrame(environment, clip, 0) < 0) return 1;
  std::printf("open and first frame: %.3f s (%d x %d, %d frames)\n", Seconds(std::chrono::steady_clock::now() - openStart),
              info.Field(AvsInfoWidth), info.Field(AvsInfoHeight), frames);

  // Seeks to frames spread over the clip, in an order that jumps back and forth.
  std::mt19937 random(29);
  std::uniform_int_distribution<int> anywhere(0, std::max(frames - 1, 0));
  double total = 0, worst = 0;
  for (int i = 0; i < seeks; ++i) {
    const int frame = anywhere(random);
    const auto start = std::chrono::steady_clock::now();
    if (AvsGetVideoFrame(environment, clip, frame) < 0) return 1;
    const double t = Seconds(std::chrono::steady_clock::now() - start);
    total += t;
    worst = std::max(worst, t);
  }
  std::printf("seek and show: mean %.3f s, worst %.3f s over %d seeks\n", total / seeks, worst, seeks);

  // A step: the frame after one just shown.
  const int stepFrom = frames / 2;
  AvsGetVideoFrame(environment, clip, stepFrom);
  const auto stepStart = std::chrono::steady_clock::now();
  AvsGetVideoFrame(environment, clip, stepFrom + 1);
  std::printf("step to the next frame: %.3f s\n", Seconds(std::chrono::steady_clock::now() - stepStart));

  const int count = std::min(played, frames);
  const auto playStart = std::chrono::steady_clock::now();
  for (int frame = 0; frame < count; ++frame)
    if (AvsGetVideoFrame(environment, clip, frame) < 0) return 1;
  const double playSeconds = Seconds(std::chrono::steady_clock::now() - playStart);
  std::printf("play: %d frames in %.3f s, %.1f frames per second\n", count, playSeconds, count / playSeconds);
  std::printf("RESULT seek_mean=%.4f seek_worst=%.4f play_fps=%.2f\n", total / seeks, worst, count / playSeconds);
  AvsShutdown();
  return 0;
}
