#include "app/resized_preview.h"

#include <atomic>
#include <cmath>

#include "app/preview_window.h"
#include "app/state/globals.h"
#include "app/window_thread.h"
#include "avisynth/avisynth_bridge.h"
#include "avisynth/write_avisynth_script.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "platform/ini/settings_values.h"
#include "platform/system/system.h"

namespace tolvana {

namespace {

std::atomic<bool> resizedOpen{false};

std::string SpinText(int control) {
  return FormatWholeNumber(std::int32_t(std::lround(ReadDecimalNumber(gui::GetText(control)))));
}

// Shows frame `frame` of the clip; false when the bridge has none.
bool ShowResizedFrame(AvsHandle environment, AvsHandle clip, int frame) {
  if (AvsGetVideoFrame(environment, clip, frame, ResizedPreviewPicture) < 0) return false;
  gui::SetControlPicture(GadgetResizedPreviewImage, ResizedPreviewPicture);
  return true;
}

// Plays the clip once at its rate, then keeps its last frame, until the
// window is closed.
void PlayUntilClosed(AvsHandle environment, AvsHandle clip, const AvsVideoInformation& info) {
  const int numerator = info.Field(AvsInfoFpsNumerator), denominator = info.Field(AvsInfoFpsDenominator);
  const double frameMs = numerator > 0 && denominator > 0 ? 1000.0 * denominator / numerator : 40.0;
  const int frames = info.Field(AvsInfoFrameCount);
  int frame = 0;
  std::int64_t due = ElapsedMilliseconds();
  for (;;) {
    SleepMilliseconds(1);
    const bool playing = frame < frames;
    const int wait = playing ? int(std::max<std::int64_t>(due - ElapsedMilliseconds(), 0)) : -1;
    const gui::Event event = gui::WaitEvent(WindowResizedPreview, wait);
    if (event.kind == gui::EventCloseWindow || !gui::IsWindow(WindowResizedPreview)) return;
    if (!playing || ElapsedMilliseconds() < due) continue;
    if (!ShowResizedFrame(environment, clip, frame)) frame = frames;
    ++frame;
    due += std::int64_t(std::lround(frameMs));
  }
}

}  // namespace

std::vector<std::string> ResizedPreviewScriptLines() {
  std::vector<std::string> lines = {"Import(\"" + appDir + "preview.avs\")"};
  for (const std::string& line : FilterImportLines()) lines.push_back(line);
  lines.push_back("LanczosResize(" + SpinText(GadgetPreviewWidth) + "," + SpinText(GadgetPreviewHeight) + "," +
                  SpinText(GadgetPreviewCropLeft) + "," + SpinText(GadgetPreviewCropTop) + ",-" +
                  SpinText(GadgetPreviewCropRight) + ",-" + SpinText(GadgetPreviewCropBottom) + ")");
  if (gui::GetState(GadgetPreviewTweak) == 1)
    lines.push_back("Tweak(hue=" + gui::GetText(GadgetPreviewHue) + ",sat=" + gui::GetText(GadgetPreviewSaturation) +
                    ",bright=" + gui::GetText(GadgetPreviewBrightness) + ",cont=" +
                    gui::GetText(GadgetPreviewContrast) + ")");
  return lines;
}

void OpenResizedPreviewWindow() {
  gui::OpenWindow(WindowResizedPreview, 0, 0, 680, 520, "Resized Preview",
                  gui::WindowCloseBox | gui::WindowMinimizeBox | gui::WindowScreenCentred);
  gui::CreateImage(GadgetResizedPreviewImage, WindowResizedPreview, 0, 0, 680, 520, -1);
}

void ResizedPreviewThread(int /*value*/) {
  const std::string script = appDir + "preview2.avs";
  OpenResizedPreviewWindow();
  const bool written = WriteTextLines(script, ResizedPreviewScriptLines());
  if (written && LoadAviSynthBridge(appDir) == 0) {
    const AvsHandle environment = AvsCreateEnvironment();
    AvsVideoInformation info;
    // A script that cannot be played leaves the window empty until it is closed.
    const AvsHandle clip = environment ? AvsOpenScript(environment, "Import(\"" + script + "\")", &info) : 0;
    if (clip != 0) {
      const int w = info.Field(AvsInfoWidth), h = info.Field(AvsInfoHeight);
      gui::ResizeWindow(WindowResizedPreview, gui::WindowX(WindowResizedPreview), gui::WindowY(WindowResizedPreview),
                        w, h);
      gui::ResizeControl(GadgetResizedPreviewImage, 0, 0, w, h);
    }
    PlayUntilClosed(environment, clip, info);
    if (environment) AvsDestroyEnvironment(environment);
    AvsShutdown();
  } else {
    PlayUntilClosed(0, 0, AvsVideoInformation{});
  }
  gui::CloseWindow(WindowResizedPreview);
  gui::FreePicture(ResizedPreviewPicture);
  DeleteFile(script);
  resizedOpen = false;
}

void StartResizedPreview() {
  StartWindowThread(resizedOpen, ResizedPreviewThread, WindowResizedPreview, "resized preview");
}

}  // namespace tolvana
