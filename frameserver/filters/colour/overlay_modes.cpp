#include "frameserver/filters/colour/overlay_modes.h"

#include <strings.h>

#include <algorithm>
#include <cmath>

namespace tolvana::fs {

namespace {

int Round(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// Chroma moved towards grey by `share` (0 to 1) of its distance.
int TowardsGrey(int c, double share) { return Round(c + (128 - c) * std::clamp(share, 0.0, 1.0)); }

// Add: the lumas added and the chroma's distances from grey; luma above
// white takes the colour towards white, by how far it goes over.
YuvSample Add(YuvSample b, YuvSample o) {
  const int y = b.y + o.y, over = std::max(0, y - 255);
  return {std::min(y, 255), TowardsGrey(b.u + o.u - 128, over / 255.0), TowardsGrey(b.v + o.v - 128, over / 255.0)};
}

// Subtract: the overlay's luma and chroma taken away; luma below black
// takes the colour towards black alike.
YuvSample Subtract(YuvSample b, YuvSample o) {
  const int y = b.y - o.y, under = std::max(0, -y);
  return {std::max(y, 0), TowardsGrey(b.u - o.u + 128, under / 255.0), TowardsGrey(b.v - o.v + 128, under / 255.0)};
}

// Multiply: the base darkened by the overlay's luma, its colour with it.
int MultiplyChroma(int b, int oy) { return Round(128 + (b - 128) * oy / 255.0); }
YuvSample Multiply(YuvSample b, YuvSample o) {
  return {Round(b.y * o.y / 255.0), MultiplyChroma(b.u, o.y), MultiplyChroma(b.v, o.y)};
}

YuvSample Chroma(YuvSample b, YuvSample o) { return {b.y, o.u, o.v}; }
YuvSample Luma(YuvSample b, YuvSample o) { return {o.y, b.u, b.v}; }

// Lighten, Darken: the overlay's pixel where its luma is the brighter
// (the darker), else the base's.
YuvSample Lighten(YuvSample b, YuvSample o) { return o.y > b.y ? o : b; }
YuvSample Darken(YuvSample b, YuvSample o) { return o.y < b.y ? o : b; }

// SoftLight, HardLight: the base's luma darkened by an overlay below 128
// and lightened by one above, the colour kept. Soft light never reaches
// black or white ((1 - 2o) b^2 + 2ob); hard light does (2ob below the
// middle, 1 - 2(1 - o)(1 - b) above).
YuvSample SoftLight(YuvSample b, YuvSample o) {
  const double bn = b.y / 255.0, on = o.y / 255.0;
  return {Round(255 * ((1 - 2 * on) * bn * bn + 2 * on * bn)), b.u, b.v};
}
YuvSample HardLight(YuvSample b, YuvSample o) {
  const int y = o.y < 128 ? Round(2.0 * o.y * b.y / 255) : Round(255 - 2.0 * (255 - o.y) * (255 - b.y) / 255);
  return {y, b.u, b.v};
}

// Difference: base minus overlay about grey (128 where they are alike).
YuvSample Difference(YuvSample b, YuvSample o) { return {b.y - o.y + 128, b.u - o.u + 128, b.v - o.v + 128}; }

// Exclusion: the base inverted by the overlay's luma: white inverts it,
// black leaves it.
int ExclusionChroma(int b, int oy) { return Round(128 + (b - 128) * (1 - 2.0 * oy / 255)); }
YuvSample Exclusion(YuvSample b, YuvSample o) {
  return {Round(b.y + o.y - 2.0 * b.y * o.y / 255), ExclusionChroma(b.u, o.y), ExclusionChroma(b.v, o.y)};
}

constexpr OverlayMode kModes[] = {
    {"Blend", nullptr},        {"Add", Add},           {"Subtract", Subtract},   {"Multiply", Multiply, MultiplyChroma},
    {"Chroma", Chroma},        {"Luma", Luma},         {"Lighten", Lighten},     {"Darken", Darken},
    {"SoftLight", SoftLight},  {"HardLight", HardLight}, {"Difference", Difference}, {"Exclusion", Exclusion, ExclusionChroma},
};

}  // namespace

const OverlayMode* FindOverlayMode(const std::string& name) {
  for (const OverlayMode& m : kModes)
    if (strcasecmp(name.c_str(), m.name) == 0) return &m;
  return nullptr;
}

std::string OverlayModeNames() {
  std::string out;
  for (const OverlayMode& m : kModes) out += (out.empty() ? "" : ", ") + std::string(m.name);
  return out;
}

}  // namespace tolvana::fs
