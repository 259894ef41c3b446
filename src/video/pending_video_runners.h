#pragma once
// The encoders of the video stage other than x264, their AutoResize samples,
// and the HCenc settings window. Until each is built, its line among the
// stand-ins of src/not_built/ reports it, and a job that needs it fails; the
// VFW codecs cannot exist on this system (src/not_built/not_on_this_system.cpp).
// The HCenc settings window is built; the window's codec reactions reach it
// through this header.
#include "video/hcenc_settings_window.h"

namespace tolvana {

void RunVfwOnePass();
void RunVfwTwoPass();

// The AutoResize samples of the codecs other than x264 (HCenc's: hcenc_settings.h).
void RunVfwSamples();

}  // namespace tolvana
