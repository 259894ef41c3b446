// Picture size: resizers, crop and borders.
#include <vector>

#include "frameserver/filters/core_functions.h"

namespace tolvana::fs {

void RegisterCropFilters(FunctionRegistry& registry);  // Crop, AddBorders
void RegisterResizers(FunctionRegistry& registry);     // BicubicResize, LanczosResize ...
void RegisterLimitedSharpen(FunctionRegistry& registry);  // LimitedSharpenFaster

FamilyTable ResizeFamily() {
  static const std::vector<FamilyEntry> entries = {
      RegisterCropFilters,
      RegisterResizers,
      RegisterLimitedSharpen,
  };
  return entries;
}

}  // namespace tolvana::fs
