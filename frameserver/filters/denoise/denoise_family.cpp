// Smoothing and denoising: RemoveGrain, Blur and Sharpen, and the denoisers
// of the filter list.
#include <vector>

#include "frameserver/filters/core_functions.h"

namespace tolvana::fs {

void RegisterBlurFilters(FunctionRegistry& registry);  // Blur, Sharpen
void RegisterRemoveGrain(FunctionRegistry& registry);  // RemoveGrain
void RegisterLavfiDenoisers(FunctionRegistry& registry);  // Hqdn3d, FFT3DFilter, Gradfun2db, TBilateral

FamilyTable DenoiseFamily() {
  static const std::vector<FamilyEntry> entries = {
      RegisterBlurFilters,
      RegisterRemoveGrain,
      RegisterLavfiDenoisers,
  };
  return entries;
}

}  // namespace tolvana::fs
