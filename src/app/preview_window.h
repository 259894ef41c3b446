#pragma once
// The preview window (316) of the "Preview" button: preview.avs opened in
// the program's own frameserver and played in a window of its own thread,
// with the slider, the step buttons and the frame field to move through it,
// and the crop, size, trim and Tweak tools whose values Accept writes back
// to the main window (preview_tools.h).
#include <cstdint>
#include <string>

#include "platform/gui/gui.h"

namespace tolvana {

constexpr int WindowPreview = 316;

constexpr int GadgetPreviewBuffering = 317;
constexpr int GadgetPreviewPause = 318;
constexpr int GadgetPreviewImage = 319;
constexpr int GadgetPreviewCropBottom = 326;
constexpr int GadgetPreviewCropLeft = 327;
constexpr int GadgetPreviewCropRight = 328;
constexpr int GadgetPreviewCropTop = 329;
constexpr int GadgetPreviewNext = 330;
constexpr int GadgetPreviewPrevious = 331;
constexpr int GadgetPreviewPlay = 322;
constexpr int GadgetPreviewGoTo = 323;
constexpr int GadgetPreviewGoToFrame = 324;
constexpr int GadgetPreviewSlider = 325;
constexpr int GadgetPreviewFrameLabel = 332;
constexpr int GadgetPreviewFrameNumber = 333;
constexpr int GadgetPreviewResizeLabel = 335;
constexpr int GadgetPreviewWidth = 336;
constexpr int GadgetPreviewByLabel = 337;
constexpr int GadgetPreviewHeight = 338;
constexpr int GadgetPreviewAnamorphic = 339;
constexpr int GadgetPreviewNonAnamorphic = 340;
constexpr int GadgetPreviewItu = 341;
constexpr int GadgetPreviewTopLabel = 342;
constexpr int GadgetPreviewLeftLabel = 343;
constexpr int GadgetPreviewRightLabel = 344;
constexpr int GadgetPreviewBottomLabel = 345;
constexpr int GadgetPreviewReset = 346;
constexpr int GadgetPreviewAspectError = 347;
constexpr int GadgetPreviewAspect = 348;
constexpr int GadgetPreviewAspectLabel = 349;
constexpr int GadgetPreviewAccept = 351;
constexpr int GadgetPreviewCancel = 352;
constexpr int GadgetPreviewTrimHere = 360;
constexpr int GadgetPreviewTrimFrame = 361;
constexpr int GadgetPreviewActualAspect = 377;
constexpr int GadgetPreviewModLabel = 378;
constexpr int GadgetPreviewResized = 390;
constexpr int GadgetPreviewHue = 471;
constexpr int GadgetPreviewSaturation = 472;
constexpr int GadgetPreviewBrightness = 473;
constexpr int GadgetPreviewContrast = 474;
constexpr int GadgetPreviewTweak = 475;
// The two read-only labels of the aspect texts.
constexpr int GadgetPreviewActualAspectLabel = 2100;
constexpr int GadgetPreviewAspectErrorLabel = 2101;

extern std::string previewScriptPath;     // appDir + "preview.avs"
extern std::int32_t previewFrame;         // the frame playing starts from
extern std::int32_t previewFrameCursor;   // the frame shown while playing
extern int previewFrameImage;             // picture of the frame shown, -1 none
extern int previewReduced;                // 1 when preview.avs halves the picture
extern int previewOpenCount;              // open preview windows
extern std::int32_t previewFrameCount;    // frames of the clip shown
extern int previewPictureWidth;           // size of the picture shown
extern int previewPictureHeight;

// The thread of "Preview": the bridge loaded, the window, preview.avs
// written and played once, then the window's own event loop until Accept,
// Cancel or a close; the bridge is let go when the last preview closes.
void PreviewWindowThread(int value);
// The reaction of "Preview": the thread started (its number to
// helperThread), or the open preview brought up.
void StartPreviewWindow();

void CreatePreviewWindow();
// Opens the script in the bridge, lays the window out for its picture and
// plays it from previewFrame; 0 when no environment could be made (the
// window is closed), else 1 (a script the frameserver rejects leaves the
// window without a picture).
int OpenPreviewClip(const std::string& scriptPath);

void ShowPreviousFrame(const std::string& scriptPath);
void ShowNextFrame(const std::string& scriptPath);
void GoToPreviewFrame(const std::string& scriptPath);
void PlayPreview(const std::string& scriptPath);
void SeekPreviewByTrackbar(const std::string& scriptPath);

// The halves of PreviewWindowThread, for tests: the window opened on the
// source with the clip played once (false when the bridge cannot be loaded:
// no window), its events one by one (false once the preview is done), and
// the closing.
bool OpenPreview();
bool HandlePreviewEvent(const gui::Event& event);
void ClosePreview();

// The MOD label of a width and height: "NO!" in red for an odd size, else the
// largest of MOD2, MOD4, MOD8 (light blue) and MOD16 (green) dividing both.
struct ModLabel {
  const char* text;
  int colour;
};
ModLabel ModLabelOf(int width, int height);

}  // namespace tolvana
