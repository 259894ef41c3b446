#pragma once
// "Preview Resized" of the preview window: preview.avs cropped and resized
// to the preview's spins (and with its Tweak when that box is set), written
// as preview2.avs and played in window 6 on a thread of its own until the
// window is closed; then the script is deleted.
#include <string>
#include <vector>

namespace tolvana {

constexpr int WindowResizedPreview = 6;
constexpr int GadgetResizedPreviewImage = 620;
// The picture window 6 shows (the preview keeps the bridge's own).
constexpr int ResizedPreviewPicture = 3001;

// The lines of preview2.avs from the preview window's controls.
std::vector<std::string> ResizedPreviewScriptLines();
void OpenResizedPreviewWindow();
void ResizedPreviewThread(int value);
// The reaction of "Preview Resized": the thread started (its number to
// helperThread), or the open window brought up.
void StartResizedPreview();

}  // namespace tolvana
