#pragma once
// The zones of a clip: stretches of frames between scene changes, each with
// the filter level its grain asks for.
#include <vector>

#include "luma_measures.h"
#include "zone_settings.h"

namespace tolvana::hgavs {

struct Zone {
  int first = 0, last = 0;  // its frames, both included
  double grain = 0;         // the median grain estimate of its frames
  int level = 0;            // 0 to levels - 1: the index of its filter text
};

// The zones of the measured frames, in order, covering every frame once.
// A zone starts at frame 0 and at a scene change: a frame whose difference
// rises above the current zone's mean difference by more than KSTD/100 of
// its standard deviations, and by more than the largest of half that mean,
// a quarter of the frame's luma spread and 1; or whose grain estimate moves
// from the zone's mean grain by more than KSTD/100 of its standard
// deviations, and by more than a quarter of the larger of the two plus 1.
// The first frames of a zone set its means and are not tested. A zone
// shorter than MIN frames joins the zone before (the first joins the one
// after).
std::vector<Zone> ChooseZones(const std::vector<LumaMeasures>& frames, const ZoneSettings& settings);

// floor(grain * SENS / 100 * kGrainFactor), clamped to 0 .. levels - 1.
int ZoneLevel(double grain, double sens, int levels);

}  // namespace tolvana::hgavs
