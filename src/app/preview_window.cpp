#include "app/preview_window.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "app/preview_tools.h"
#include "app/resized_preview.h"
#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "app/tooltips.h"
#include "app/window_thread.h"
#include "avisynth/avisynth_bridge.h"
#include "avisynth/avisynth_globals.h"
#include "avisynth/preview_script.h"
#include "job/intake/intake_source_properties.h"
#include "job/intake/source_analysis.h"
#include "job/services/job_record.h"
#include "job/services/tool_runs.h"
#include "platform/files/files.h"
#include "platform/ini/settings_values.h"
#include "platform/system/system.h"

namespace tolvana {

std::string previewScriptPath;
std::int32_t previewFrame = 0;
std::int32_t previewFrameCursor = 0;
int previewFrameImage = -1;
int previewReduced = 0;
int previewOpenCount = 0;
std::int32_t previewFrameCount = 0;
int previewPictureWidth = 0;
int previewPictureHeight = 0;

namespace {

// Set while a preview is open, so that a second "Preview" opens none.
std::atomic<bool> previewOpen{false};

// The preview's own environment and clip, besides the last handles of the
// window's record (avsEnvironment and avsClip) that it sets too; a script
// check of a job beside it keeps its handles in the job's record.
AvsHandle previewEnvironment = 0;
AvsHandle previewClip = 0;

void SetNumberText(int control, long long number) { gui::SetText(control, std::to_string(number)); }

int NumberOf(int control) { return int(std::lround(ReadDecimalNumber(gui::GetText(control)))); }

// The slider's position for a frame, in percent of the clip.
int SliderPercent(long long frame) {
  return previewFrameCount > 0 ? int(frame * 100 / previewFrameCount) : 0;
}

// Fetches frame `frame` into the picture shown; false when the bridge has
// no picture for it.
bool ShowFrame(int frame) {
  if (previewClip == 0) return false;
  const int picture = AvsGetVideoFrame(previewEnvironment, previewClip, frame);
  if (picture < 0) return false;
  previewFrameImage = picture;
  gui::SetControlPicture(GadgetPreviewImage, picture);
  return true;
}

// The frame a step or a typed number goes to: the clip's frames only.
int ClampedFrame(long long frame) {
  return int(std::clamp<long long>(frame, 0, std::max(previewFrameCount - 1, 0)));
}

// Shows `frame` with its number and the slider following it.
void StepTo(int frame) {
  frame = ClampedFrame(frame);
  if (!ShowFrame(frame)) return;
  SetNumberText(GadgetPreviewFrameNumber, frame);
  gui::SetState(GadgetPreviewSlider, std::max(SliderPercent(frame), 1));
  DrawCropOverlay(previewScriptPath);
}

// Whether an event taken while playing ends the preview: it is handed back
// to the window's loop, and playing stops.
bool EndsPreview(const gui::Event& event) {
  return event.kind == gui::EventCloseWindow ||
         (event.kind == gui::EventGadget &&
          (event.control == GadgetPreviewAccept || event.control == GadgetPreviewCancel));
}

// Plays from previewFrame to the clip's last frame (from the first when
// previewFrame is past the end), paced by the clip's rate; each shown frame
// moves previewFrame on when `advanceStart`. A press of "Pause" stops;
// Accept, Cancel and a close stop and are handled by the loop.
void Play(bool advanceStart, bool sliderAfter) {
  const int wait = int(std::lround(1000.0 / (previewFps > 0 ? previewFps : 25.0f) - 1.0));
  const int last = previewFrameCount - 1;
  if (previewFrame > last || previewFrame < 0) previewFrame = 0;
  for (previewFrameCursor = previewFrame; previewFrameCursor <= last; ++previewFrameCursor) {
    if (!gui::IsWindow(WindowPreview)) return;
    SetNumberText(GadgetPreviewFrameNumber, previewFrameCursor);
    gui::SetState(GadgetPreviewSlider, SliderPercent(previewFrameCursor + (sliderAfter ? 1 : 0)));
    const std::int64_t start = ElapsedMilliseconds();
    if (!ShowFrame(previewFrameCursor)) return;
    if (advanceStart) ++previewFrame;
    while (ElapsedMilliseconds() - start <= wait) SleepMilliseconds(10);
    const gui::Event event = gui::WaitEvent(WindowPreview, 0);
    if (event.kind == gui::EventGadget && event.control == GadgetPreviewPause) return;
    if (EndsPreview(event)) {
      gui::PostUserEvent(event);
      return;
    }
  }
}

void CreateTweakTips() {
  const std::pair<int, const char*> tips[] = {
      {GadgetPreviewTweak, "Allow use of Tweak. Only when using Preview Resized you will see the effect"},
      {GadgetPreviewHue,
       "(-180.0 to +180.0, default 0.0) is used to adjust the color hue of the image. Positive values shift the "
       "image towards red. Negative values shift it towards green"},
      {GadgetPreviewSaturation,
       "(0.0 to 10.0, default 1.0) is used to adjust the color saturation of the image. Values above 1.0 increase "
       "the saturation. Values below 1.0 reduce the saturation. Use sat=0 to convert to grayscale"},
      {GadgetPreviewBrightness,
       "(-255.0 to 255.0, default 0.0) is used to change the brightness of the image. Positive values increase the "
       "brightness. Negative values decrease the brightness"},
      {GadgetPreviewContrast,
       "(0.0 to 10.0, default 1.0) is used to change the contrast of the image. Values above 1.0 increase the "
       "contrast. Values below 1.0 reduce the contrast"}};
  for (const auto& [control, text] : tips) AddBalloonToolTip(WindowPreview, control, text, "", 1);
}

// The lowest of the tools beside the picture ("Preview Resized") and the
// last of the player's row (the trim field) end here.
constexpr int ToolsBottom = 460;
constexpr int PlayerRowEnd = 825;

// The window laid out for a picture of w x h: the player under it, the
// tools beside it (a small picture leaves the window as high as the tools
// and as wide as the player's row).
void LayOutPreviewWindow(int w, int h) {
  gui::ResizeWindow(WindowPreview, 40, 40, std::max(w + 220, PlayerRowEnd), std::max(h + 80, ToolsBottom));
  gui::ResizeControl(GadgetPreviewImage, 200, 10, w, h);
  gui::ResizeControl(GadgetPreviewSlider, 190, h + 20, w + 20, 20);
  const struct {
    int control, x, dy, w;
  } row[] = {{GadgetPreviewPlay, 200, 50, 40},      {GadgetPreviewPause, 250, 50, 40},
             {GadgetPreviewPrevious, 300, 50, 40},  {GadgetPreviewNext, 350, 50, 40},
             {GadgetPreviewFrameLabel, 410, 55, 40}, {GadgetPreviewFrameNumber, 450, 55, 60},
             {GadgetPreviewGoTo, 520, 50, 80},      {GadgetPreviewGoToFrame, 605, 50, 40},
             {GadgetPreviewTrimHere, 660, 50, 90},  {GadgetPreviewTrimFrame, 755, 50, 60}};
  for (const auto& r : row) gui::ResizeControl(r.control, r.x, h + r.dy, r.w, 20);
}

// The source's size and aspect as the preview knows them before the clip
// is open: MediaInfo's report, or a DGIndex project's own lines.
void ReadPreviewSourceProperties() {
  ReadSourcePropertiesWithMediaInfo();
  if (ThisJob().source.sourceExtension != "d2v") return;
  const ProjectPicture picture = ReadProjectPicture(ReadTextLines(ThisJob().source.sourcePath));
  if (!picture.aspect.empty()) ThisJob().source.sourceAspect = picture.aspect;
  if (!picture.width.empty()) ThisJob().source.sourceWidthText = picture.width;
  if (!picture.height.empty()) ThisJob().source.sourceHeightText = picture.height;
}

// The Accept of the window: trim and Tweak, then the crop and size.
void AcceptPreview() {
  if (gui::GetText(GadgetPreviewTrimFrame).empty()) trimEndFrame = "";
  if (gui::GetState(GadgetPreviewTweak) == 1) {
    tweakEnabled = "s";
    tweakHue = gui::GetText(GadgetPreviewHue);
    tweakSaturation = gui::GetText(GadgetPreviewSaturation);
    tweakBrightness = gui::GetText(GadgetPreviewBrightness);
    tweakContrast = gui::GetText(GadgetPreviewContrast);
  } else {
    tweakEnabled = "";
  }
  gui::SetText(GadgetTrimOrModText, trimEndFrame);
  ApplyPreviewSettings();
}

}  // namespace

ModLabel ModLabelOf(int width, int height) {
  if (width % 2 != 0 || height % 2 != 0) return {"NO!", gui::Rgb(255, 0, 0)};
  if (width % 16 == 0 && height % 16 == 0) return {"MOD16", gui::Rgb(0, 204, 51)};
  if (width % 8 == 0 && height % 8 == 0) return {"MOD8", gui::Rgb(0, 153, 255)};
  if (width % 4 == 0 && height % 4 == 0) return {"MOD4", gui::Rgb(0, 153, 255)};
  return {"MOD2", gui::Rgb(0, 153, 255)};
}

void CreatePreviewWindow() {
  const int w = WindowPreview;
  // The close box lets a preview whose script was rejected, which stays a
  // strip without its controls, be closed and opened again.
  gui::OpenWindow(w, 0, 0, 400, 40, "Tolvana Preview",
                  gui::WindowCloseBox | gui::WindowScreenCentred | gui::WindowSizeBox);
  gui::CreateImage(GadgetPreviewImage, w, 200, 10, 720, 576, -1);
  gui::CreateText(GadgetPreviewBuffering, w, 10, 10, 100, 20, "Buffering...");
  gui::CreateTrackBar(GadgetPreviewSlider, w, 190, 20, 740, 20, 1, 100);
  gui::CreateButton(GadgetPreviewPlay, w, 200, 50, 40, 20, "Play");
  gui::CreateButton(GadgetPreviewPause, w, 250, 50, 40, 20, "Pause");
  gui::CreateButton(GadgetPreviewPrevious, w, 300, 50, 40, 20, "<");
  gui::CreateButton(GadgetPreviewNext, w, 350, 50, 40, 20, ">");
  gui::CreateText(GadgetPreviewFrameLabel, w, 410, 55, 40, 20, "Frame:");
  gui::CreateText(GadgetPreviewFrameNumber, w, 450, 55, 60, 20, "");
  gui::CreateButton(GadgetPreviewGoTo, w, 520, 50, 80, 20, "Go To Frame");
  gui::CreateString(GadgetPreviewGoToFrame, w, 605, 50, 40, 20, "0");
  gui::CreateButton(GadgetPreviewTrimHere, w, 660, 50, 90, 20, "Trim from here");
  gui::CreateString(GadgetPreviewTrimFrame, w, 755, 50, 60, 20, trimEndFrame);
  CreatePreviewTools();
  CreateTweakTips();
}

int OpenPreviewClip(const std::string& scriptPath) {
  JobRecord& window = ThisJob();
  previewEnvironment = 0;
  previewClip = 0;
  previewEnvironment = window.avsEnvironment = AvsCreateEnvironment();
  if (previewEnvironment == 0) {
    ReportAviSynthError();
    gui::CloseWindow(WindowPreview);
    return 0;
  }
  window.avsImportText = "Import(\"" + scriptPath + "\")";
  AvsVideoInformation record;
  previewClip = window.avsClip = AvsOpenScript(previewEnvironment, window.avsImportText, &record);
  if (previewClip == 0) {
    ReportAviSynthError();
    return 1;
  }
  const int numerator = record.Field(AvsInfoFpsNumerator), denominator = record.Field(AvsInfoFpsDenominator);
  previewFps = denominator > 0 ? float(numerator) / float(denominator) : 25.0f;
  previewFrameCount = record.Field(AvsInfoFrameCount);
  previewPictureWidth = record.Field(AvsInfoWidth);
  previewPictureHeight = record.Field(AvsInfoHeight);

  gui::SetText(GadgetPreviewBuffering, "");
  gui::DisableControl(GadgetPreviewBuffering, true);
  LayOutPreviewWindow(previewPictureWidth, previewPictureHeight);
  LayOutPreviewTools();
  if (!trimEndFrame.empty()) gui::SetText(GadgetPreviewTrimFrame, trimEndFrame);
  SleepMilliseconds(100);
  Play(true, true);
  return 1;
}

void ShowPreviousFrame(const std::string&) { StepTo(NumberOf(GadgetPreviewFrameNumber) - 1); }

void ShowNextFrame(const std::string&) { StepTo(NumberOf(GadgetPreviewFrameNumber) + 1); }

void GoToPreviewFrame(const std::string&) {
  const int frame = ClampedFrame(NumberOf(GadgetPreviewGoToFrame));
  previewFrame = frame;
  StepTo(frame);
}

void PlayPreview(const std::string&) { Play(false, false); }

// The frame of the slider's percent, shown with its own number (the frame
// shown and the number read are the same frame, even for clips shorter
// than 100 frames).
void SeekPreviewByTrackbar(const std::string&) {
  const int position = gui::GetState(GadgetPreviewSlider);
  const int frame = ClampedFrame(static_cast<long long>(previewFrameCount) * position / 100);
  if (!ShowFrame(frame)) return;
  SetNumberText(GadgetPreviewFrameNumber, frame);
  previewFrame = frame;
  DrawCropOverlay(previewScriptPath);
}

bool OpenPreview() {
  if (LoadAviSynthBridge(appDir) != 0) {
    gui::SetText(StatusBarMain, "The preview cannot start: the frameserver " + appDir + "lib/libavisynth.so is missing");
    return false;
  }
  // The window's source is emptied while the queue runs its own jobs; a
  // script of no source would only fail in the frameserver.
  if (ThisJob().source.sourcePath.empty()) {
    gui::SetText(StatusBarMain, "The preview needs a source: choose one, or wait for the queue's end");
    return false;
  }
  ++previewOpenCount;
  previewScriptPath = appDir + "preview.avs";
  previewFrameImage = -1;
  CreatePreviewWindow();
  ReadPreviewSourceProperties();
  const int width = int(ReadDecimalNumber(ThisJob().source.sourceWidthText)),
            height = int(ReadDecimalNumber(ThisJob().source.sourceHeightText));
  previewReduced = width > gui::DesktopWidth() || height > gui::DesktopHeight() ? 1 : 0;
  if (!WritePreviewScript(previewScriptPath, previewReduced == 1)) {
    gui::MessageBox("Preview", "The preview script " + previewScriptPath + " could not be written",
                    gui::MessageOk | gui::IconError);
    return true;
  }
  OpenPreviewClip(previewScriptPath);
  return true;
}

bool HandlePreviewEvent(const gui::Event& event) {
  if (!gui::IsWindow(WindowPreview)) return false;
  if (event.kind == gui::EventCloseWindow) {
    gui::SetText(GadgetTrimOrModText, trimEndFrame);
    return false;
  }
  if (event.kind != gui::EventGadget) return true;
  const std::string& script = previewScriptPath;
  switch (event.control) {
    case GadgetPreviewCropTop:
    case GadgetPreviewCropBottom:
    case GadgetPreviewCropLeft:
    case GadgetPreviewCropRight:
      ColourCropSpinsByParity();
      DrawCropOverlay(script);
      break;
    case GadgetPreviewWidth:
      ShowModLabel();
      RecalculatePreviewHeight();
      break;
    case GadgetPreviewHeight:
      ShowModLabel();
      RecalculatePreviewWidth();
      break;
    case GadgetPreviewPlay:
      PlayPreview(script);
      break;
    case GadgetPreviewGoTo:
      GoToPreviewFrame(script);
      break;
    case GadgetPreviewSlider:
      SeekPreviewByTrackbar(script);
      break;
    case GadgetPreviewPrevious:
      ShowPreviousFrame(script);
      break;
    case GadgetPreviewNext:
      ShowNextFrame(script);
      break;
    case GadgetPreviewAnamorphic:
      SelectAnamorphicOption();
      RecalculatePreviewWidth();
      break;
    case GadgetPreviewNonAnamorphic:
      SelectNonAnamorphicOption();
      RecalculatePreviewWidth();
      break;
    case GadgetPreviewItu:
      RecalculatePreviewWidth();
      gui::SetState(GadgetForceItu, gui::GetState(GadgetPreviewItu) == 1 ? 1 : 0);
      break;
    case GadgetPreviewResized:
      StartResizedPreview();
      break;
    case GadgetPreviewReset:
      trimEndFrame = "";
      ResetPreviewCrop();
      break;
    case GadgetPreviewTrimHere:
      gui::SetText(GadgetPreviewTrimFrame, gui::GetText(GadgetPreviewFrameNumber));
      trimEndFrame = gui::GetText(GadgetPreviewTrimFrame);
      break;
    case GadgetPreviewAccept:
      AcceptPreview();
      return false;
    case GadgetPreviewCancel:
      return false;
    default:
      break;
  }
  return true;
}

void ClosePreview() {
  gui::CloseWindow(WindowPreview);
  if (previewEnvironment != 0) AvsDestroyEnvironment(previewEnvironment);
  previewEnvironment = 0;
  previewClip = 0;
  --previewOpenCount;
  // The bridge counts its loads: this one is let go whether or not others remain.
  AvsShutdown();
}

void PreviewWindowThread(int /*value*/) {
  if (OpenPreview()) {
    for (;;) {
      SleepMilliseconds(5);
      if (!HandlePreviewEvent(gui::WaitEvent(WindowPreview))) break;
    }
    ClosePreview();
  }
  previewOpen = false;
}

void StartPreviewWindow() { StartWindowThread(previewOpen, PreviewWindowThread, WindowPreview, "preview"); }

}  // namespace tolvana
