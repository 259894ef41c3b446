#pragma once
// Overlay's modes: how one pixel of the base and one of the overlay make
// the pixel that is blended in, by opacity and mask, in place of the
// overlay's. Values are 8-bit Y, U, V; results are clamped to 0 to 255.
#include <string>

namespace tolvana::fs {

struct YuvSample {
  int y = 0, u = 128, v = 128;
};

using OverlayModeFn = YuvSample (*)(YuvSample base, YuvSample overlay);
// For a mode whose U and V each depend on the base's own U or V and the
// overlay's luma alone: that chroma value, which a table can hold.
using OverlayChromaFn = int (*)(int base_chroma, int overlay_luma);

struct OverlayMode {
  const char* name;
  OverlayModeFn fn;                // null: Blend, the overlay as it is
  OverlayChromaFn chroma = nullptr;  // the chroma of fn, where it takes that form
};

// The mode of that name (any case), or null.
const OverlayMode* FindOverlayMode(const std::string& name);

// The names of the modes, for an error text: "Blend, Add, ...".
std::string OverlayModeNames();

}  // namespace tolvana::fs
