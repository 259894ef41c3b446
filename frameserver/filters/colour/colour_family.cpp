// Format conversions and filters of pixel values.
#include <vector>

#include "frameserver/filters/core_functions.h"

namespace tolvana::fs {

void RegisterColorConversions(FunctionRegistry& registry);  // ConvertTo*, ColorMatrix
void RegisterPixelFilters(FunctionRegistry& registry);      // Greyscale, Limiter, Tweak, ReduceBy2

FamilyTable ColourFamily() {
  static const std::vector<FamilyEntry> entries = {
      RegisterColorConversions,
      RegisterPixelFilters,
  };
  return entries;
}

}  // namespace tolvana::fs
