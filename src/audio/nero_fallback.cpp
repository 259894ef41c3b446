#include "app/state/gadgets.h"
#include "app/state/globals.h"
#include "audio/track_stage_calls.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"

namespace tolvana {

void ApplyNeroFallback(const AudioTrackNames& names) {
  if (gui::GetText(names.codecChoice) != "Nero AAC") return;
  if (FileExists(appDir + "exe/BeSweet/neroAacEnc.exe")) return;
  // The change shows in the window and stays for later jobs.
  gui::SetText(names.codecChoice, "Coding Tech. AAC");
  gui::SetText(names.bitrateValue, std::to_string(gui::GetState(names.bitrateSlider) * 16));
}

}  // namespace tolvana
