#include "frameserver/filters/core_functions.h"

namespace tolvana::fs {

namespace {

// A call takes the latest registered overload that fits (FunctionRegistry),
// so a family that replaces another's function comes after it.
constexpr FamilyTable (*kFamilies[])() = {
    FunctionsFamily, AnalysisFamily, SourceFamily,  EditFamily,   FieldFamily,
    ColourFamily,    ResizeFamily,   DenoiseFamily, MotionFamily, SubtitlesFamily,
};

}  // namespace

void RegisterCoreFunctions(FunctionRegistry& registry) {
  RegisterLanguageFunctions(registry);
  for (auto family : kFamilies)
    for (FamilyEntry entry : family()) entry(registry);
}

}  // namespace tolvana::fs
