// Subtitle rendering onto the picture.
#include <vector>

#include "frameserver/filters/core_functions.h"

namespace tolvana::fs {

void RegisterVobSub(FunctionRegistry& registry);  // vobsub.cpp

FamilyTable SubtitlesFamily() {
  static const std::vector<FamilyEntry> entries = {
      RegisterVobSub,
  };
  return entries;
}

}  // namespace tolvana::fs
