// The per-frame plane measurements of the runtime expressions: the mean
// value of a plane (AverageLuma, AverageChromaU/V) and the mean absolute
// difference of a plane against the previous or next frame
// (Y/U/VDifferenceFromPrevious, Y/U/VDifferenceToNext). Frame 0 has no
// previous frame and the last no next one: their difference is 0.
// The functions only read frames, so several frames may be measured at once.
#include "frameserver/filters/analysis/runtime_context.h"
#include "frameserver/filters/common/plane_measures.h"
#include "frameserver/filters/core_functions.h"

namespace tolvana::fs {

namespace {

// The script sees the measurements as 32-bit floats.
Value AsScriptFloat(double v) { return Value(static_cast<double>(static_cast<float>(v))); }

void AddDifference(FunctionRegistry& r, const char* name, int plane, int step) {
  r.Add(name, "c", [plane, step](const CallArgs& a, Environment& env) -> Value {
    RequirePlane(a, plane);
    const ClipPtr& c = a.clip(0);
    const int n = CurrentFrame(env, a);
    const int other = n + step;
    if (other < 0 || other >= c->GetVideoInfo().num_frames) return Value(0.0);
    return AsScriptFloat(PlaneMeanAbsDifference(*c->GetFrame(n), *c->GetFrame(other), plane));
  });
}

void AddAverage(FunctionRegistry& r, const char* name, int plane) {
  r.Add(name, "c", [plane](const CallArgs& a, Environment& env) -> Value {
    RequirePlane(a, plane);
    return AsScriptFloat(PlaneMean(*a.clip(0)->GetFrame(CurrentFrame(env, a)), plane));
  });
}

}  // namespace

void RegisterPlaneMeasures(FunctionRegistry& r) {
  AddDifference(r, "YDifferenceFromPrevious", 0, -1);
  AddDifference(r, "UDifferenceFromPrevious", 1, -1);
  AddDifference(r, "VDifferenceFromPrevious", 2, -1);
  AddDifference(r, "YDifferenceToNext", 0, 1);
  AddDifference(r, "UDifferenceToNext", 1, 1);
  AddDifference(r, "VDifferenceToNext", 2, 1);
  AddAverage(r, "AverageLuma", 0);
  AddAverage(r, "AverageChromaU", 1);
  AddAverage(r, "AverageChromaV", 2);
}

}  // namespace tolvana::fs
