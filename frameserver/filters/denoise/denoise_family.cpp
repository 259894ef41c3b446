// Spatial smoothing: RemoveGrain, Blur and Sharpen.
#include <vector>

#include "frameserver/filters/core_functions.h"

namespace tolvana::fs {

void RegisterBlurFilters(FunctionRegistry& registry);  // Blur, Sharpen
void RegisterRemoveGrain(FunctionRegistry& registry);  // RemoveGrain

FamilyTable DenoiseFamily() {
  static const std::vector<FamilyEntry> entries = {
      RegisterBlurFilters,
      RegisterRemoveGrain,
  };
  return entries;
}

}  // namespace tolvana::fs
